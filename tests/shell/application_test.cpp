#include "shell/application.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "appfile/application_file.h"
#include "platform/keys.h"
#include "screen/failure.h"
#include "shell/settings.h"
#include "shell/shell_rig.h"
#include "support/fake_platform.h"
#include "support/host_files.h"

namespace nodeapp {
namespace {

using testing_support::frame_before;
using testing_support::frame_cell;
using testing_support::frame_text;
using testing_support::read_host_file;
using testing_support::shown_at;

using Script = std::vector<std::pair<double, std::string>>;

// Start-up's two notices, answered well after each prompt has appeared; the form is open and
// waiting from about 21 s on.
const Script kPassStartNotices = {{10.0, "c"}, {20.0, "C"}};
// The closing notices, for a quit confirmed before 40 s.
const Script kPassClosingNotices = {{40.0, "C"}, {50.0, "c"}};

void play(FakePlatform& pc, const Script& script) {
  for (const auto& [at, key] : script) pc.type_at(at, key);
}

std::vector<std::string> app_files(const FakePlatform& pc) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(pc.drive_c()))
    if (e.path().extension() == ".APP") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Line `n` (1-based) of a CR LF file.
std::string file_line(const std::string& bytes, int n) {
  std::size_t pos = 0;
  for (int i = 1; i < n; ++i) pos = bytes.find("\r\n", pos) + 2;
  return bytes.substr(pos, bytes.find("\r\n", pos) - pos);
}

bool screen_shows(const FakePlatform& pc, const std::string& text) {
  for (int row = 1; row <= kScreenRows; ++row)
    if (pc.row_text(row).find(text) != std::string::npos) return true;
  return false;
}

TEST(Application, WholeRunWithoutSaving) {
  FakePlatform pc;
  play(pc, kPassStartNotices);
  play(pc, {{30.0, keys::kCtrlF10}, {31.0, "n"}, {32.0, "y"}});
  play(pc, kPassClosingNotices);

  RunEnd end;
  EXPECT_EQ(run_application(pc, end), 0);
  EXPECT_EQ(end.failure_text, "");
  EXPECT_EQ(pc.keys_left(), 0u);
  EXPECT_TRUE(app_files(pc).empty());

  // The screen is left cleared in 7 on 0, and that picture was presented.
  for (int i = 0; i < kScreenCells; ++i) ASSERT_EQ(pc.video[static_cast<std::size_t>(i)], 0x0720) << "cell " << i;
  ASSERT_FALSE(pc.frames.empty());
  EXPECT_EQ(pc.frames.back().video, pc.video);
  // Credits for three seconds after the last C.
  EXPECT_GE(pc.now(), 53.0);
  EXPECT_LT(pc.now(), 55.0);

  // Each notice at start-up and again at exit; the credits once, at the end.
  // (The instruction notice's prompt shows again while the payment notice closes over it.)
  const auto instruction = shown_at(pc, 5, 11, "Please complete the entire form");
  const auto payment = shown_at(pc, 21, 40, "(C)ontinue");
  ASSERT_EQ(instruction.size(), 2u);
  ASSERT_EQ(payment.size(), 2u);
  EXPECT_LT(instruction[0], 10.0);
  EXPECT_LT(payment[0], 20.0);
  EXPECT_GT(instruction[1], 32.0);
  EXPECT_LT(instruction[1], 40.0);
  EXPECT_GT(payment[1], 40.0);
  const auto credits = shown_at(pc, 11, 17, "Coding by:");
  ASSERT_EQ(credits.size(), 1u);
  EXPECT_GT(credits[0], 50.0);
  EXPECT_EQ(shown_at(pc, 10, 21, "SAVE Application:").size(), 1u);
  EXPECT_EQ(shown_at(pc, 14, 25, "QUIT Application:").size(), 1u);

  // While the editor waits: the form window over the blue screen, the form drawn in it.
  const auto& form = frame_before(pc, 30.0);
  EXPECT_EQ(frame_cell(form, 2, 3), make_cell(0xC9, 3));
  EXPECT_EQ(frame_cell(form, 23, 77), make_cell(0xBC, 3));
  EXPECT_EQ(frame_cell(form, 1, 1), make_cell(' ', 0x10));
  EXPECT_EQ(frame_text(form, 2, 26, 28), "Tarvex Node Application Form");
  EXPECT_NE(frame_text(form, 4, 1, 80).find("Your Name:"), std::string::npos);

  // With the form window closed, the title animation's last picture is back under the notices.
  const auto& closing = frame_before(pc, 40.0);
  EXPECT_EQ(frame_text(closing, 3, 7, 10), "Vardenholm");
  EXPECT_EQ(frame_text(closing, 23, 47, 10), "Vardenholm");
  EXPECT_EQ(testing_support::frame_attr(closing, 23, 47), 0x10);
  EXPECT_EQ(frame_text(closing, 16, 30, 10), "(C)ontinue");
}

TEST(Application, StartUpClearsToBlueBeforeTheTitles) {
  FakePlatform pc;
  play(pc, kPassStartNotices);
  // No key for the editor: the run stops where it waits for one.
  RunEnd end;
  EXPECT_THROW(run_application(pc, end), ScriptExhausted);
  ASSERT_FALSE(pc.frames.empty());
  const auto& first = pc.frames.front();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      if (row == 3 && col >= 7 && col <= 16) continue;  // the first title
      ASSERT_EQ(frame_cell(first, row, col), make_cell(' ', 0x10)) << row << "," << col;
    }
  }
  EXPECT_EQ(frame_text(first, 3, 7, 10), "Vardenholm");
}

struct LoopCase {
  const char* name;
  Script keys;  // from 30 s on, ending in a confirmed quit before 40 s
  std::vector<std::string> files;
  std::vector<std::pair<std::string, std::string>> first_values;  // file, its value of field 1
  int save_dialogues;
};

const std::vector<LoopCase> kLoopCases = {
    {"save, then quit",
     {{30.0, "J"}, {30.0, "O"}, {30.0, "H"}, {30.0, "N"}, {31.0, keys::kCtrlF10}, {32.0, "y"}, {33.0, "y"}},
     {"JOHN9999.APP"},
     {{"JOHN9999.APP", "JOHN"}},
     1},
    {"Ctrl F8 loses the typed values",
     {{30.0, "J"}, {30.0, "O"}, {30.0, "H"}, {30.0, "N"}, {31.0, keys::kCtrlF8}, {32.0, keys::kCtrlF10},
      {33.0, "Y"}, {34.0, "Y"}},
     {"9999.APP"},
     {{"9999.APP", ""}},
     1},
    {"No to quit goes back to the editor with the values kept",
     {{30.0, "J"}, {30.0, "O"}, {30.0, "H"}, {30.0, "N"}, {31.0, keys::kCtrlF10}, {32.0, "n"}, {33.0, "n"},
      {34.0, keys::kCtrlF10}, {35.0, "y"}, {36.0, "y"}},
     {"JOHN9999.APP"},
     {{"JOHN9999.APP", "JOHN"}},
     2},
    {"a save resets the form for the next round",
     {{30.0, "J"}, {30.0, "O"}, {30.0, "H"}, {30.0, "N"}, {31.0, keys::kCtrlF10}, {32.0, "y"}, {33.0, "n"},
      {34.0, keys::kCtrlF10}, {35.0, "y"}, {36.0, "y"}},
     {"9999.APP", "JOHN9999.APP"},
     {{"JOHN9999.APP", "JOHN"}, {"9999.APP", ""}},
     2},
};

TEST(Application, MainLoopActsOnEachRequest) {
  for (const auto& c : kLoopCases) {
    SCOPED_TRACE(c.name);
    FakePlatform pc;
    play(pc, kPassStartNotices);
    play(pc, c.keys);
    play(pc, kPassClosingNotices);
    RunEnd end;
    ASSERT_EQ(run_application(pc, end), 0) << end.failure_text;
    EXPECT_EQ(pc.keys_left(), 0u);
    EXPECT_EQ(app_files(pc), c.files);
    for (const auto& [file, value] : c.first_values) {
      const std::string bytes = read_host_file(pc.drive_c() / file);
      EXPECT_EQ(file_line(bytes, 2), value) << file;
    }
    EXPECT_EQ(shown_at(pc, 10, 21, "SAVE Application:").size(), static_cast<std::size_t>(c.save_dialogues));
  }
}

TEST(Application, CtrlF5LoadsTheApplicationFileIntoTheForm) {
  FakePlatform pc;
  FieldTable saved = create_field_table();
  init_field_table(saved);
  saved.value[1] = "MARY ANN";
  saved.value[7] = "Lakeside BBS";
  write_application_file(pc.dos(), saved, "MARY.APP");
  play(pc, kPassStartNotices);
  // The only file loads at once; saving it again gives the loaded values.
  play(pc, {{30.0, keys::kCtrlF5}, {31.0, keys::kCtrlF10}, {32.0, "y"}, {33.0, "y"}});
  play(pc, kPassClosingNotices);
  RunEnd end;
  ASSERT_EQ(run_application(pc, end), 0) << end.failure_text;
  ASSERT_EQ(app_files(pc), (std::vector<std::string>{"MARY.APP", "MARY9999.APP"}));
  const std::string bytes = read_host_file(pc.drive_c() / "MARY9999.APP");
  EXPECT_EQ(file_line(bytes, 2), "MARY ANN");
  EXPECT_EQ(file_line(bytes, 13), "Lakeside BBS");
}

// Saving the file the run loaded asks nothing more: it is the applicant's own.
TEST(Application, TheLoadedFileIsSavedOverWithoutAQuestion) {
  FakePlatform pc;
  FieldTable mary = create_field_table();
  init_field_table(mary);
  mary.value[1] = "MARY ANN";
  mary.value[4] = "1-222-333-4444";
  write_application_file(pc.dos(), mary, "MARY4444.APP");
  play(pc, kPassStartNotices);
  play(pc, {{30.0, keys::kCtrlF5}, {31.0, keys::kCtrlF10}, {32.0, "y"}, {33.0, "y"}});
  play(pc, kPassClosingNotices);
  RunEnd end;
  ASSERT_EQ(run_application(pc, end), 0) << end.failure_text;
  EXPECT_TRUE(shown_at(pc, 12, 23, "REPLACE File:").empty());
  EXPECT_EQ(end.files.loaded, (std::vector<std::filesystem::path>{pc.drive_c() / "MARY4444.APP"}));
  EXPECT_EQ(end.files.saved, end.files.loaded);
  EXPECT_EQ(app_files(pc), std::vector<std::string>{"MARY4444.APP"});
  EXPECT_EQ(file_line(read_host_file(pc.drive_c() / "MARY4444.APP"), 2), "MARY ANN");
}

// Once the run is over, each file it saved is named once, in the order first saved.
TEST(Application, TheEndNamesEachSavedFileOnce) {
  FakePlatform pc;
  play(pc, kPassStartNotices);
  play(pc, {{30.0, "J"}, {30.0, "O"}, {31.0, keys::kCtrlF10}, {32.0, "y"}, {33.0, "n"},
            {34.0, keys::kCtrlF10}, {35.0, "y"}, {36.0, "n"},
            {37.0, "J"}, {37.0, "O"}, {38.0, keys::kCtrlF10}, {39.0, "y"}, {40.0, "y"}});
  play(pc, {{45.0, "C"}, {50.0, "c"}});
  RunEnd end;
  ASSERT_EQ(run_application(pc, end), 0) << end.failure_text;
  EXPECT_EQ(pc.keys_left(), 0u);
  EXPECT_EQ(app_files(pc), (std::vector<std::string>{"9999.APP", "JO9999.APP"}));
  const std::filesystem::path root = pc.drive_c();
  EXPECT_EQ(end_report(end, Charset::utf8), "nodeapp: saved " + (root / "JO9999.APP").string() + "\n" +
                                 "nodeapp: saved " + (root / "9999.APP").string() + "\n");
}

// A PC whose keyboard raises a failure when it delivers one particular key, so a failure can
// be made to happen at any point of a run.
class FailingPlatform : public FakePlatform {
 public:
  static inline const std::string kTrigger = keys::extended(0xFE);
  std::string read_key() override {
    std::string key = FakePlatform::read_key();
    if (key == kTrigger) raise_failure(FailureCode::disk_not_ready, "test");
    return key;
  }
};

struct FailureCase {
  const char* name;
  Script keys;  // the trigger comes at 45 s at the latest; "Hit any key" is answered at 60 s
  int window_row, window_col;  // a frame corner still on the screen afterwards
  std::uint8_t corner;
};

const std::vector<FailureCase> kFailureCases = {
    {"during the first notice", {{10.0, FailingPlatform::kTrigger}}, 4, 10, 0xDA},
    {"in the editor", {{10.0, "c"}, {20.0, "c"}, {30.0, FailingPlatform::kTrigger}}, 2, 3, 0xC9},
    {"at the save confirmation",
     {{10.0, "c"}, {20.0, "c"}, {30.0, keys::kCtrlF10}, {31.0, FailingPlatform::kTrigger}},
     10, 20, 0xD6},
    {"at the closing notices",
     {{10.0, "c"}, {20.0, "c"}, {30.0, keys::kCtrlF10}, {31.0, "n"}, {32.0, "y"}, {40.0, "c"},
      {45.0, FailingPlatform::kTrigger}},
     11, 20, 0xDA},
};

TEST(Application, AFailureAnywhereEndsTheRunThroughTheFailurePath) {
  for (const auto& c : kFailureCases) {
    SCOPED_TRACE(c.name);
    FailingPlatform pc;
    play(pc, c.keys);
    pc.type_at(60.0, "x");
    RunEnd end;
    EXPECT_EQ(run_application(pc, end), 1);
    EXPECT_EQ(end.failure_text, "Disk not ready in test");
    EXPECT_EQ(pc.keys_left(), 0u);  // the key that answered "Hit any key"
    EXPECT_TRUE(screen_shows(pc, "Disk not ready in test"));
    EXPECT_TRUE(screen_shows(pc, "Hit any key to return to system"));
    // No window was closed on the way out.
    EXPECT_EQ(pc.char_at(c.window_row, c.window_col), c.corner);
    EXPECT_EQ(pc.frames.back().video, pc.video);
  }
}

// A PC on which delivering one particular key exhausts memory.
class ExhaustedPlatform : public FakePlatform {
 public:
  std::string read_key() override {
    std::string key = FakePlatform::read_key();
    if (key == FailingPlatform::kTrigger) throw std::bad_alloc();
    return key;
  }
};

TEST(Application, RunningOutOfMemoryEndsTheRunThroughTheFailurePath) {
  ExhaustedPlatform pc;
  play(pc, {{10.0, "c"}, {20.0, "c"}, {30.0, FailingPlatform::kTrigger}, {60.0, "x"}});
  RunEnd end;
  EXPECT_EQ(run_application(pc, end), 1);
  EXPECT_EQ(end.failure_text.rfind("Out of memory", 0), 0u) << end.failure_text;
  EXPECT_EQ(pc.keys_left(), 0u);
  EXPECT_TRUE(screen_shows(pc, "Out of memory"));
  EXPECT_TRUE(screen_shows(pc, "Hit any key to return to system"));
  EXPECT_EQ(pc.char_at(2, 3), 0xC9) << "the form window stays on the screen";
}

// A PC that is ended from behind its size notice when it delivers the trigger key.
class EndedPlatform : public FakePlatform {
 public:
  int status = kCtrlCStatus;
  std::string read_key() override {
    std::string key = FakePlatform::read_key();
    if (key == FailingPlatform::kTrigger) throw EndRequest{status};
    return key;
  }
};

TEST(Application, AnEndRequestEndsTheRunAtOnceWithItsStatus) {
  for (const int status : {kCtrlCStatus, kEscStatus}) {
    SCOPED_TRACE(status);
    EndedPlatform pc;
    pc.status = status;
    play(pc, {{10.0, "c"}, {20.0, "c"}, {30.0, FailingPlatform::kTrigger}, {60.0, "x"}});
    RunEnd end;
    EXPECT_EQ(run_application(pc, end), status);
    EXPECT_EQ(end.failure_text, "");
    EXPECT_EQ(pc.keys_left(), 1u);  // nothing waits for a key afterwards
    EXPECT_FALSE(screen_shows(pc, "Hit any key"));
    EXPECT_EQ(pc.char_at(2, 3), 0xC9) << "no closing sequence";
  }
}

// A run that ends through a failure or from behind the size notice still names what it saved.
TEST(Application, AnEndThroughAFailureOrTheNoticeStillNamesTheSavedFiles) {
  const Script keys = {{10.0, "c"}, {20.0, "c"}, {30.0, keys::kCtrlF10}, {31.0, "y"}, {32.0, "n"},
                       {40.0, FailingPlatform::kTrigger}, {60.0, "x"}};
  {
    FailingPlatform pc;
    play(pc, keys);
    RunEnd end;
    EXPECT_EQ(run_application(pc, end), 1);
    EXPECT_EQ(end_report(end, Charset::utf8), "nodeapp: saved " + (pc.drive_c() / "9999.APP").string() +
                                   "\nnodeapp: Disk not ready in test\n");
  }
  {
    EndedPlatform pc;
    play(pc, keys);
    RunEnd end;
    EXPECT_EQ(run_application(pc, end), kCtrlCStatus);
    EXPECT_EQ(end_report(end, Charset::utf8), "nodeapp: saved " + (pc.drive_c() / "9999.APP").string() + "\n");
  }
}

TEST(Application, FailureWithRedirectedStreamsDoesNotWaitForAKey) {
  FailingPlatform pc;
  pc.redirected = true;
  play(pc, {{10.0, "c"}, {20.0, "c"}, {30.0, FailingPlatform::kTrigger}});
  RunEnd end;
  EXPECT_EQ(run_application(pc, end), 1);
  EXPECT_EQ(end.failure_text, "Disk not ready in test");
  EXPECT_TRUE(screen_shows(pc, "Disk not ready in test"));
  EXPECT_FALSE(screen_shows(pc, "Hit any key"));
}

}  // namespace
}  // namespace nodeapp
