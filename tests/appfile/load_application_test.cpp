/*
 * Puts application files on a fake drive C, asks for a load with scripted keys, and checks which
 * values the form ends up with. A single file loads at once, several go through a picker, and a
 * failure shows a message and leaves the form as it was. In each outcome the load request is
 * cleared and the form window is the one left open. The form starts out filled in, so both a
 * replacement and an untouched form can be told apart from an empty one.
 */
#include "appfile/load_application.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "appfile/application_file.h"
#include "appfile/appfile_support.h"
#include "appfile/run_files.h"
#include "platform/keys.h"
#include "screen/screen.h"
#include "screen/window_stack.h"
#include "support/as_unprivileged.h"

namespace nodeapp {
namespace {

using namespace testing_support;

class LoadApplicationTest : public ::testing::Test {
 protected:
  LoadApplicationTest() { open_form_window(s); }

  // The values include leading blanks, a comma, quotes, colons and slashes, so a load that trimmed
  // or split a line would show up in the comparison.
  static FieldTable saved_form() {
    return form_with({{1, "JOHN SMITH"},
                      {2, "42"},
                      {3, "12/31/60"},
                      {4, "1-222-333-1993"},
                      {5, "  12 Main St., \"Upper\""},
                      {19, "1:2/3"}});
  }

  FakePlatform pc;
  Screen s{pc};
  FieldTable fields = form_with({{1, "ALREADY HERE"}, {4, "1-555-555-5555"}});
  bool load_requested = true;
  RunFiles files;
};

TEST_F(LoadApplicationTest, TheOnlyFileLoadsAtOnce) {
  const FieldTable saved = saved_form();
  // No keys are scripted here, so the load has to finish without asking anything.
  write_application_file(pc.dos(), saved, derive_file_name(saved));
  load_application(s, fields, load_requested, files);
  EXPECT_EQ(fields.value, saved.value);
  EXPECT_FALSE(load_requested);
  EXPECT_EQ(open_window_count(s), 1);
}

TEST_F(LoadApplicationTest, ChosenFileLoads) {
  const FieldTable saved = saved_form();
  // The blank form is listed first and Right moves on to JOHN1993.APP. Taking the wrong entry
  // would load blank values and fail the comparison.
  write_application_file(pc.dos(), untouched_form(), "AAAA.APP");
  write_application_file(pc.dos(), saved, "JOHN1993.APP");
  pc.type_at(1.0, keys::kRight);
  pc.type_at(2.0, keys::kEnter);
  load_application(s, fields, load_requested, files);
  EXPECT_EQ(fields.value, saved.value);
  EXPECT_FALSE(load_requested);
  EXPECT_EQ(open_window_count(s), 1);
}

// A file whose lines end in LF alone, as a text-mode transfer leaves it, loads all the same.
TEST_F(LoadApplicationTest, FileWithLfLineEndsLoads) {
  const FieldTable saved = saved_form();
  write_application_file(pc.dos(), saved, "JOHN1993.APP");
  std::string bytes = read_host_file(pc.drive_c() / "JOHN1993.APP");
  // Turns each CR LF into LF and leaves the rest of the bytes alone.
  std::erase(bytes, '\r');
  write_host_file(pc.drive_c() / "JOHN1993.APP", bytes);
  load_application(s, fields, load_requested, files);
  EXPECT_EQ(fields.value, saved.value);
  EXPECT_EQ(pc.bells, 0);
}

TEST_F(LoadApplicationTest, EscapeChangesNothing) {
  write_application_file(pc.dos(), saved_form(), "JOHN1993.APP");
  // A second file is needed for the picker to open; with one file the load would happen before Esc
  // could count.
  write_application_file(pc.dos(), untouched_form(), "9999.APP");
  const FieldTable before = fields;
  const auto screen_before = pc.video;
  pc.type_at(1.0, keys::kEsc);
  load_application(s, fields, load_requested, files);
  EXPECT_EQ(fields.value, before.value);
  // Cancelling also uses up the request, otherwise the load would still be pending after the
  // picker closed.
  EXPECT_FALSE(load_requested);
  EXPECT_TRUE(pc.video == screen_before);
}

// Each failure shows its message in the dialogue (row 11 from column 20) and keeps the form.
struct FailureCase {
  const char* what;
  const char* message;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*prepare)(const std::filesystem::path& root);
};

TEST_F(LoadApplicationTest, FailuresKeepTheForm) {
  const FailureCase cases[] = {
      {"no application file", "No match found!", [](const std::filesystem::path&) {}},
      {"a short file", "Input past end of file",
       [](const std::filesystem::path& root) {
         const std::vector<std::string> lines = numbered_lines();
         write_host_file(root / "SHORT.APP", crlf_lines(std::vector<std::string>(lines.begin(), lines.begin() + 38)));
       }},
      {"LF line ends, 38 lines", "Input past end of file",
       [](const std::filesystem::path& root) {
         std::string bytes;
         const std::vector<std::string> lines = numbered_lines();
         // Stops before the last line, so the file is one line short. Its line ends alone are not
         // the fault, as a complete file with LF ends loads.
         for (std::size_t i = 0; i + 1 < lines.size(); ++i) bytes += lines[i] + "\n";
         write_host_file(root / "UNIX.APP", bytes);
       }},
      {"an empty file", "Input past end of file",
       [](const std::filesystem::path& root) { write_host_file(root / "EMPTY.APP", ""); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform p;
    Screen sc{p};
    open_window(sc, 2, 3, 22, 75, 3, 2, 2, -1);
    c.prepare(p.drive_c());
    FieldTable f = fields;
    bool requested = true;
    RunFiles rf;
    const auto screen_before = p.video;
    // Closes the message. The screen can then be compared with the one before the load, while the
    // message itself is looked up in the recorded frames.
    p.type_at(5.0, keys::kEnter);
    load_application(sc, f, requested, rf);
    EXPECT_EQ(f.value, fields.value);
    EXPECT_FALSE(requested);
    EXPECT_NE(first_frame_showing(p, 11, 20, c.message), nullptr);
    EXPECT_EQ(p.bells, 1);
    EXPECT_TRUE(p.video == screen_before);
    EXPECT_EQ(open_window_count(sc), 1);
  }
}

#ifndef _WIN32  // permission bits
// A file the picker lists but that cannot be read: the form stays as it was, with the message.
// Root reads through permission bits, so as root the load runs as user 65534.
TEST_F(LoadApplicationTest, UnreadableFileKeepsTheForm) {
  const FieldTable before = fields;
  write_host_file(pc.drive_c() / "LOCKED.APP", crlf_lines(numbered_lines()));
  std::filesystem::permissions(pc.drive_c() / "LOCKED.APP", std::filesystem::perms::none);
  std::filesystem::permissions(pc.drive_c(), std::filesystem::perms(0755));  // that user reaches it
  pc.type_at(5.0, keys::kEnter);
  // Each bit a fault, as the child can only give back a number.
  const std::optional<int> faults = as_unprivileged([&] {
    load_application(s, fields, load_requested, files);
    const auto* shown = first_frame_showing(pc, 10, 20, "Error");
    // The null test comes first, so the frame is read only when the error window was found.
    return (fields.value != before.value ? 1 : 0) | (load_requested ? 2 : 0) | (pc.bells != 1 ? 4 : 0) |
           (shown == nullptr || frame_text(*shown, 11, 20, 22) != "Path/File access error" ? 8 : 0);
  });
  // An empty result means the user could not be switched; the test is then skipped, since root
  // would read the file and nothing would be proved.
  if (!faults) GTEST_SKIP() << "running as root and cannot switch to user 65534, so permission bits do not hold";
  EXPECT_EQ(*faults, 0) << "1: the form changed, 2: a load asked for, 4: not one bell, 8: no access error shown";
}

// A regular file whose reads fail after it was opened stops the load the same way.
TEST_F(LoadApplicationTest, FileWhoseReadsFailKeepsTheForm) {
  const FieldTable before = fields;
  // Linux presents this as a regular file that opens normally, but reading from its start asks for
  // memory at address 0, which is not mapped, so the read itself fails.
  std::filesystem::create_symlink("/proc/self/mem", pc.drive_c() / "LOCKED.APP");
  pc.type_at(5.0, keys::kEnter);
  load_application(s, fields, load_requested, files);
  EXPECT_EQ(fields.value, before.value);
  EXPECT_FALSE(load_requested);
  EXPECT_EQ(pc.bells, 1);
  const auto* shown = first_frame_showing(pc, 10, 20, "Error");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(frame_text(*shown, 11, 20, 22), "Path/File access error");
}
#endif

}  // namespace
}  // namespace nodeapp
