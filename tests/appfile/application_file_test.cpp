/*
 * Checks how the form is saved to and loaded from a 39-line text file, and how that file's name is
 * made from the name and phone fields. Forms start from the shared helpers, go through
 * derive_file_name, write_application_file or read_application_file on a fake DOS drive, and the
 * result is compared with the raw bytes or names in the host folder behind that drive. One test
 * feeds read_application_lines from memory instead, with no drive at all. Failures arrive as
 * thrown Failure objects, and the tests then check that the old file or the old values are still
 * there.
 */
#include "appfile/application_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "appfile/appfile_support.h"
#include "platform/dos.h"
#include "screen/failure.h"
#include "support/as_unprivileged.h"

namespace nodeapp {
namespace {

using namespace testing_support;

struct NameCase {
  std::string name;
  std::string phone;
  std::string expected;
};

// The stem is the name's first four characters up to a blank, in capitals; the tail is the phone's
// last four. "1-222-333-1 3" has the tail "-1 3", which loses its blank and gives "-13".
// "1-2-3-4/56" shows the order: cutting first gives "4/56" and then 456, while dropping the slash
// first would give "-456". 9999 has two sources: a tail from blank phone groups, "   -", becomes
// 9999 after any stem, and a name with nothing left at all becomes 9999 too. An empty phone adds
// no tail, so JOHN stays JOHN.
TEST(DeriveFileName, StemAndTail) {
  const NameCase cases[] = {
      {"JOHN SMITH", "1-222-333-1993", "JOHN1993.APP"},
      {"john smith", "1-222-333-1993", "JOHN1993.APP"},
      {"JONATHAN", "1-222-333-1993", "JONA1993.APP"},
      {"AL", "1-222-333-1993", "AL1993.APP"},
      {"JO ANN", "1-222-333-1993", "JO1993.APP"},
      {"", "1-222-333-1993", "1993.APP"},
      {" JOHN", "1-222-333-1993", "1993.APP"},
      {"JOHN SMITH", " -   -   -", "JOHN9999.APP"},
      {"JOHN", "1-222-   -", "JOHN9999.APP"},  // last two groups blank
      {"JOHN", "", "JOHN.APP"},                 // phone emptied with Ctrl Backspace
      {"JOHN", "12", "JOHN12.APP"},
      {"", "", "9999.APP"},
      {"", " -   -   -", "9999.APP"},  // the untouched form
      {"Bob", "1-222-333-1 3", "BOB-13.APP"},
      // Characters a DOS name cannot hold are dropped after the stem and tail are taken.
      {"J.R. SMITH", "1-222-333-1993", "JR1993.APP"},
      {"A/B", "", "AB.APP"},
      {"A\\B", "", "AB.APP"},
      {"C:", "", "C.APP"},
      {"*?", "", "9999.APP"},
      {"..", "", "9999.APP"},
      {"../X", "", "X.APP"},
      {"..", "1-2-3-4/56", "456.APP"},
      {"A+B=", "1;2,", "AB12.APP"},
      {"[a]", "|<>\"", "A.APP"},
      {std::string("\x01\x7f\x1b", 3), "", "9999.APP"},
      {"\x80\x81X", "", "X.APP"},
      {"  ", "    ", "9999.APP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("name '" + c.name + "' phone '" + c.phone + "'");
    const FieldTable fields = form_with({{1, c.name}, {4, c.phone}});
    EXPECT_EQ(derive_file_name(fields), c.expected);
  }
}

// Whatever the two fields hold, the name is 1 to 8 characters that DOS accepts, plus ".APP".
TEST(DeriveFileName, AlwaysALegalNameInTheCurrentDirectory) {
  // Small letters, the blank and the dot are absent from this set, so a letter left in lower case
  // or a second dot in the name fails the check below.
  const std::string legal = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&'()-@^_`{}~";
  // The counter is an int because a char type could not reach 256 to end the loop; the cast
  // further down turns it into the byte.
  for (int c = 0; c < 256; ++c) {
    for (int place = 0; place < 2; ++place) {
      SCOPED_TRACE("byte " + std::to_string(c) + (place == 0 ? " in the name" : " in the phone"));
      FieldTable fields = untouched_form();
      // The byte stands both first and last around a letter, so it is tried at either edge of the
      // part taken. Building from a count and a char keeps byte 0, which a C string would lose.
      // Three bytes fit within the four taken from either field, so none is cut away before it is
      // judged.
      const std::string odd = std::string(1, static_cast<char>(c)) + "a" + std::string(1, static_cast<char>(c));
      fields.value[place == 0 ? 1 : 4] = odd;
      const std::string name = derive_file_name(fields);
      // At least five characters means at least one before ".APP". It has to be an ASSERT: for a
      // name shorter than four, size() - 4 would wrap round and substr would throw.
      ASSERT_GE(name.size(), 5u);
      ASSERT_EQ(name.substr(name.size() - 4), ".APP");
      const std::string base = name.substr(0, name.size() - 4);
      EXPECT_LE(base.size(), 8u);
      EXPECT_EQ(base.find_first_not_of(legal), std::string::npos) << name;
    }
  }
}

// The exact lines of an untouched form: 19 headers and 20 values, as fields 5 and 6 share the
// address header. Only fields 3, 4, 8 and 16 hold text at the start. Tests that change a line
// count from 0, so field 1 is index 1, field 7 is index 12 and field 9 is index 16.
const std::vector<std::string> kUntouchedFile = {
    "***** NAME: *****",
    "",
    "***** AGE: *****",
    "",
    "***** BIRTH DATA: *****",
    "MM/DD/YY",
    "***** VOICE PHONE: *****",
    " -   -   -",
    "***** ADDRESS: *****",
    "",
    "",
    "***** BBS NAME: *****",
    "",
    "***** BBS PHONE: *****",
    " -   -   -",
    "***** BBS SOFTWARE: *****",
    "",
    "***** MAILER: *****",
    "",
    "***** CRASH MAIL SUPPORT: *****",
    "",
    "***** MODEM BRAND: *****",
    "",
    "***** MAX BAUD: *****",
    "",
    "***** MNP SUPPORT: *****",
    "",
    "***** HOURS: *****",
    "",
    "***** SYSTEM RUNNING: *****",
    "YY/MM",
    "***** USERS: *****",
    "",
    "***** APPLY FOR HUB: *****",
    "",
    "***** HUB TARVEX ADDRESS: *****",
    "",
    "***** OTHER ADDRESS: *****",
    "",
};

// A new fixture is built for each test, so no file of one test is seen by the next.
class ApplicationFileTest : public ::testing::Test {
 protected:
  // Must stay the first member: the two below are initialised from it, in the order of
  // declaration.
  FakePlatform pc;
  Dos& dos = pc.dos();
  std::filesystem::path root = pc.drive_c();
};

TEST_F(ApplicationFileTest, UntouchedFormSavesAs9999ByteForByte) {
  // Guards the table itself, so a line lost from it is reported here and not as a puzzling
  // difference in the bytes.
  ASSERT_EQ(kUntouchedFile.size(), 39u);
  const FieldTable fields = untouched_form();
  const std::string name = derive_file_name(fields);
  ASSERT_EQ(name, "9999.APP");
  write_application_file(dos, fields, name);
  // The whole folder is listed, so a working file left behind by the save would show up as a
  // second name.
  EXPECT_EQ(directory_names(root), std::vector<std::string>{"9999.APP"});
  EXPECT_EQ(read_host_file(root / "9999.APP"), crlf_lines(kUntouchedFile));
}

TEST_F(ApplicationFileTest, EachValueFollowsItsHeader) {
  FieldTable fields = untouched_form();
  // Every field gets a value of its own, so two values swapped in the file cannot go unnoticed.
  for (int k = 1; k <= kFieldCount; ++k) fields.value[static_cast<std::size_t>(k)] = numbered("v", k);
  write_application_file(dos, fields, "ORDER.APP");
  std::vector<std::string> expected = kUntouchedFile;
  // Value lines sit after their headers; the two address lines share one header.
  const int value_line[kFieldCount + 1] = {0, 2, 4, 6, 8, 10, 11, 13, 15, 17, 19,
                                           21, 23, 25, 27, 29, 31, 33, 35, 37, 39};
  for (int k = 1; k <= kFieldCount; ++k) expected[static_cast<std::size_t>(value_line[k] - 1)] = numbered("v", k);
  EXPECT_EQ(read_host_file(root / "ORDER.APP"), crlf_lines(expected));
}

TEST_F(ApplicationFileTest, WrittenValuesReadBackCharacterForCharacter) {
  // Quotes, commas and leading blanks would be changed by a reader that splits or unquotes its
  // input; here they have to come back as plain data. No value ends in a blank or a LF, the two
  // endings that other rules touch.
  const FieldTable saved = form_with({{1, "  Smith, \"Bob\""},
                                      {2, "42"},
                                      {3, "12/31/60"},
                                      {4, "1-222-333-1993"},
                                      {5, ",,,"},
                                      {6, "\""},
                                      {7, "   leading"},
                                      {9, "'single' \"double\", comma"},
                                      {20, std::string("\x01\x1b[2J\xff", 6)}});
  write_application_file(dos, saved, "RT.APP");

  // Loading goes into a fresh form, so equal values can only have come from the file. Mask and
  // length are no part of the file and have to stay as the fresh form has them.
  FieldTable loaded = untouched_form();
  read_application_file(dos, loaded, "RT.APP");
  EXPECT_EQ(loaded.value, saved.value);
  EXPECT_EQ(loaded.mask, saved.mask);
  EXPECT_EQ(loaded.length, saved.length);
}

TEST_F(ApplicationFileTest, HeaderLinesAreNotChecked) {
  std::vector<std::string> lines = numbered_lines();
  // Indexes 0, 2, 8 and 37 are the headers of fields 1, 2, 5 and 20, the shared address header
  // among them.
  for (std::size_t i : {0u, 2u, 8u, 37u}) lines[i] = "anything at all";
  write_host_file(root / "H.APP", crlf_lines(lines));
  FieldTable fields = untouched_form();
  read_application_file(dos, fields, "H.APP");
  for (int k = 1; k <= kFieldCount; ++k) EXPECT_EQ(fields.value[static_cast<std::size_t>(k)], numbered("v", k));
}

TEST_F(ApplicationFileTest, NamesMatchWithoutRegardToCase) {
  FieldTable fields = untouched_form();
  fields.value[1] = "first";
  write_host_file(root / "john1993.app", "old contents\r\n");
  write_application_file(dos, fields, "JOHN1993.APP");
  // One entry with the old spelling means the existing file was reused; a save that made its own
  // entry would leave two names, or the new spelling.
  EXPECT_EQ(directory_names(root), std::vector<std::string>{"john1993.app"});

  FieldTable loaded = untouched_form();
  read_application_file(dos, loaded, "John1993.App");
  EXPECT_EQ(loaded.value[1], "first");
}

TEST_F(ApplicationFileTest, SavingTwiceReplacesTheFile) {
  // Field 9 goes from 40 characters to 5, so the second file is 35 bytes shorter, and a save that
  // did not cut the old contents would leave a tail for the byte comparison to find.
  FieldTable fields = form_with({{1, "JOHN SMITH"}, {9, std::string(40, 'x')}});
  write_application_file(dos, fields, "JOHN.APP");
  fields.value[9] = "short";
  write_application_file(dos, fields, "JOHN.APP");

  EXPECT_EQ(directory_names(root), std::vector<std::string>{"JOHN.APP"});
  FieldTable loaded = untouched_form();
  read_application_file(dos, loaded, "JOHN.APP");
  EXPECT_EQ(loaded.value, fields.value);
  std::vector<std::string> expected = kUntouchedFile;
  expected[1] = "JOHN SMITH";
  expected[16] = "short";
  EXPECT_EQ(read_host_file(root / "JOHN.APP"), crlf_lines(expected));
}

#ifndef _WIN32  // a file-size limit (RLIMIT_FSIZE)
// A disk that fills up during the save: the old file stays whole and nothing else is left.
TEST_F(ApplicationFileTest, FailedSaveLeavesTheOldFileIntact) {
  // These lines come to 292 bytes, so the limit below is 146. The 200 characters in field 9 alone
  // pass it, and the save must run out of room partway.
  const std::string old_bytes = crlf_lines(numbered_lines());
  write_host_file(root / "JOHN1993.APP", old_bytes);
  FieldTable fields = form_with({{1, "JOHN SMITH"}, {9, std::string(200, 'y')}});
  const FieldTable before = fields;

  // Starts as a different code, so disk_full below can only come from the caught failure.
  FailureCode code = FailureCode::illegal_function_call;
  bool failed = false;
  {
    // The limit holds for every file the process writes, so it lives in its own block and is
    // lifted before the checks. The outcome is carried out in the two variables above.
    FileSizeLimit limit(old_bytes.size() / 2);
    try {
      write_application_file(dos, fields, "JOHN1993.APP");
    } catch (const Failure& f) {
      failed = true;
      code = f.code();
    }
  }
  ASSERT_TRUE(failed);
  EXPECT_EQ(code, FailureCode::disk_full);
  EXPECT_EQ(read_host_file(root / "JOHN1993.APP"), old_bytes);
  EXPECT_EQ(directory_names(root), std::vector<std::string>{"JOHN1993.APP"});
  EXPECT_EQ(fields.value, before.value);
}
#endif

#ifndef _WIN32  // permission bits
// Only the folder is read-only: the old file is writable to whoever saves, so it is rewritten in
// place, and the save goes through.
TEST_F(ApplicationFileTest, SaveInAReadOnlyDirectoryRewritesTheWritableFile) {
  namespace fs = std::filesystem;
  // The tail makes the old file 792 bytes against 544 for the new one. Without it the old file
  // would have only 292, and a rewrite in place that forgot to shorten the file would pass.
  const std::string old_bytes = crlf_lines(numbered_lines()) + std::string(500, 'x');
  write_host_file(root / "9999.APP", old_bytes);
  // The folder can still be entered by the unprivileged user that root switches to.
  fs::permissions(root / "9999.APP", fs::perms(0666));
  // No entry can be added, renamed or removed in a folder without write permission, so a save that
  // goes through a second file there cannot work and has to fall back on the old file itself.
  fs::permissions(root, fs::perms(0555));
  const FieldTable fields = untouched_form();

  // The save's outcome as an exit code: 0 saved, 1 the old file was out of reach, else 10 + the
  // failure code.
  constexpr int kSaved = 0;
  constexpr int kUnreachable = 1;
  // Failure codes are moved up by 10 so that none of them can be taken for 0 or 1.
  constexpr int kFailedBase = 10;
  // The work inside reports only through its int; the assertions wait until the outcome is back.
  // An empty result means the switch of user was not possible.
  const std::optional<int> outcome = as_unprivileged([&] {
    // Asked first, so that a file the user cannot reach at all is told apart from a save that
    // failed.
    if (access((root / "9999.APP").c_str(), R_OK | W_OK) != 0) return kUnreachable;
    try {
      write_application_file(dos, fields, "9999.APP");
      return kSaved;
    } catch (const Failure& f) {
      return kFailedBase + static_cast<int>(f.code());
    }
  });
  // Has to come before the skip and the assertions, which can leave the test early and would
  // otherwise leave the folder read-only.
  fs::permissions(root, fs::perms::owner_all);
  if (!outcome) GTEST_SKIP() << "running as root and cannot switch to user 65534, so permission bits do not hold";

  // Comes before the check for success, which would otherwise print an unreachable file as failure
  // code 1 - 10 = -9.
  ASSERT_NE(*outcome, kUnreachable) << "the saver could not reach the old file";
  ASSERT_EQ(*outcome, kSaved) << "failure code " << *outcome - kFailedBase;
  EXPECT_EQ(read_host_file(root / "9999.APP"), crlf_lines(kUntouchedFile));
  EXPECT_EQ(directory_names(root), std::vector<std::string>{"9999.APP"});
}
#endif

// The name given is a directory: the save fails whoever runs it.
TEST_F(ApplicationFileTest, FailedSaveOverADirectory) {
  std::filesystem::create_directory(root / "9999.APP");
  const FieldTable fields = untouched_form();
  EXPECT_THROW(write_application_file(dos, fields, "9999.APP"), Failure);
  // The directory must be neither replaced nor removed by the failed save, and the listing below
  // shows that nothing was left beside it.
  EXPECT_TRUE(std::filesystem::is_directory(root / "9999.APP"));
  EXPECT_EQ(directory_names(root), std::vector<std::string>{"9999.APP"});
}

// ---- The reading rule ------------------------------------------------------------------------

// The first two lines are given; the rest is the well-formed numbered file from line 3 on, so
// each case also shows that the next value is still found.
struct LineCase {
  const char* what;
  std::string first_lines;
  std::string field1;
};

TEST_F(ApplicationFileTest, ReadingRule) {
  std::string rest;
  {
    const std::vector<std::string> lines = numbered_lines();
    // Skips the first header and value, so the rest begins with the header of field 2.
    rest = crlf_lines(std::vector<std::string>(lines.begin() + 2, lines.end()));
  }
  // A CR ends a line and takes one following LF with it, unless the byte before it was a LF that
  // is data. In "a LF CR CR LF" the first CR follows such a LF and is data; the second follows a
  // CR, so it ends the line and the value is "a LF CR". NULs vanish before the rule applies, so CR
  // NUL LF still counts as one line end. In the cut case "y" takes the last place within the
  // bound, and "z" with the 70000 bytes after it is read and thrown away.
  const LineCase cases[] = {
      {"CR LF ends a line", "H\r\nabc\r\n", "abc"},
      {"CR alone ends a line", "H\rabc\r", "abc"},
      {"CR CR gives an empty line", "H\r\r\n", ""},
      {"a lone LF is data", "H\r\na\nb\r\n", "a\nb"},
      {"a LF at the start of a line is data", "H\r\n\nb\r\n", "\nb"},
      {"a CR right after a data LF is data", "H\r\na\n\rb\r\n", "a\n\rb"},
      {"LF LF CR", "H\r\na\n\n\rb\r\n", "a\n\n\rb"},
      {"only the first CR after a LF is data", "H\r\na\n\r\r\n", "a\n\r"},
      {"NUL is dropped", std::string("H\r\na\0b\0\r\n", 10), "ab"},
      {"NUL between CR and LF", std::string("H\r\0\nabc\r\n", 10), "abc"},
      {"leading and trailing blanks, commas, quotes", "H\r\n  a, \"b\"  \r\n", "  a, \"b\"  "},
      {"other control bytes and code page 437 are kept", "H\r\n\x01\x1b\x7f\xb3\xff\r\n", "\x01\x1b\x7f\xb3\xff"},
      {"a value of 256 bytes is kept whole", "H\r\n" + std::string(256, 'x') + "\r\n", std::string(256, 'x')},
      {"a value of the bound is kept whole", "H\r\n" + std::string(kMaxValueBytes, 'x') + "\r\n",
       std::string(kMaxValueBytes, 'x')},
      {"a longer line is cut at the bound",
       "H\r\n" + std::string(kMaxValueBytes - 1, 'x') + "yz" + std::string(70000, 'q') + "\r\n",
       std::string(kMaxValueBytes - 1, 'x') + "y"},
      {"an overlong header is skipped too", std::string(100000, 'h') + "\r\nabc\r\n", "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_host_file(root / "CASE.APP", c.first_lines + rest);
    FieldTable fields = untouched_form();
    ASSERT_NO_THROW(read_application_file(dos, fields, "CASE.APP"));
    EXPECT_EQ(fields.value[1], c.field1);
    // Fields 2 and 20 show that reading was still in step after the odd line and stayed so to the
    // end.
    EXPECT_EQ(fields.value[2], "v2");
    EXPECT_EQ(fields.value[20], "v20");
  }
}

// Whole files: which ones load, and what field 20 then holds.
struct FileCase {
  const char* what;
  std::string bytes;
  bool loads;
  // Compared only when the file loads; the failing cases leave it empty.
  std::string field20;
};

// A value that ends in LF, which only a loaded file can give: by the reading rule the CR of its
// line end would be data, so it is written with a blank after it, which the form trims. Whatever
// was loaded then saves and loads back to the same values once trimmed, and a second save writes
// the same bytes.
TEST_F(ApplicationFileTest, ValuesEndingInLfSaveAndLoadBack) {
  const std::vector<std::string> lines = numbered_lines();
  const std::string rest = crlf_lines(std::vector<std::string>(lines.begin() + 2, lines.end()));
  struct Case {
    const char* what;
    std::string file;
    std::string field1;  // as loaded and trimmed by the form
  } cases[] = {
      {"JOHN, LF, blank", "H\r\nJOHN\n \r\n" + rest, "JOHN\n"},
      {"the cut at the bound right after a LF", "H\r\n" + std::string(kMaxValueBytes - 1, 'x') + "\nyz\r\n" + rest,
       std::string(kMaxValueBytes - 1, 'x') + "\n"},
      {"two LFs", "H\r\nA\n\n \r\n" + rest, "A\n\n"},
      {"LF, CR as data, LF", "H\r\nA\n\r\n \r\n" + rest, "A\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_host_file(root / "CASE.APP", c.file);
    FieldTable fields = untouched_form();
    ASSERT_NO_THROW(read_application_file(dos, fields, "CASE.APP"));
    // Takes off the blank that guards the LF: "JOHN", LF, blank becomes "JOHN", LF, which is the
    // form a save has to cope with.
    trim_values(fields);
    ASSERT_EQ(fields.value[1], c.field1);
    const FieldTable shown = fields;

    // Without the added blank the file would hold LF CR LF; the CR would be data, the line would
    // run on into the next header, and every later value would shift. In the case at the bound,
    // the saved value is one byte over it, so the blank is cut again on loading. The CR must then
    // be judged by the last byte read, the blank, and not by the last byte kept, the LF.
    ASSERT_NO_THROW(write_application_file(dos, fields, "SAVED.APP"));
    const std::string saved = read_host_file(root / "SAVED.APP");
    FieldTable again = untouched_form();
    ASSERT_NO_THROW(read_application_file(dos, again, "SAVED.APP"));
    trim_values(again);
    EXPECT_EQ(again.value, shown.value);
    // Equal bytes show that the guarding blank does not pile up from one save to the next.
    ASSERT_NO_THROW(write_application_file(dos, again, "SAVED.APP"));
    EXPECT_EQ(read_host_file(root / "SAVED.APP"), saved);
  }
}

// The blank goes only after a value that ends in LF: every other value is written as it is.
TEST_F(ApplicationFileTest, OnlyAValueEndingInLfGetsABlank) {
  // Field 1 ends in LF and gets the blank. Field 2 only starts with one. Field 7 ends in CR, and
  // is written as LF CR CR LF: the first CR is data and the second ends the line, so it needs no
  // help.
  const FieldTable fields = form_with({{1, "JOHN\n"}, {2, "\n4"}, {7, "a\n\r"}});
  write_application_file(dos, fields, "X.APP");
  std::vector<std::string> expected = kUntouchedFile;
  expected[1] = "JOHN\n ";
  expected[3] = "\n4";
  expected[12] = "a\n\r";
  EXPECT_EQ(read_host_file(root / "X.APP"), crlf_lines(expected));
}

TEST_F(ApplicationFileTest, EndOfTheFile) {
  const std::vector<std::string> lines = numbered_lines();
  // Ends with the complete header of field 20, so each case differs only in what follows. Nothing
  // at all is a missing line and fails, while a bare CR LF is an empty value and loads.
  const std::string first38 = crlf_lines(std::vector<std::string>(lines.begin(), lines.begin() + 38));
  std::string lf_only;
  for (const auto& l : lines) lf_only += l + "\n";
  const std::string upto20 = crlf_lines(std::vector<std::string>(lines.begin(), lines.begin() + 20));

  // In the LF cases, taking 4 characters off lf_only removes "v20" and its LF, which leaves 38
  // lines. A CR decides the rule even when it is data: "H LF CR" turns the whole file into DOS
  // lines, far too few of them. A CR behind Ctrl Z does not count, since the file has ended by
  // then.
  const FileCase cases[] = {
      {"39 lines", first38 + "v20\r\n", true, "v20"},
      {"last line without CR LF", first38 + "v20", true, "v20"},
      {"last line ends in CR only", first38 + "v20\r", true, "v20"},
      {"last line empty", first38 + "\r\n", true, ""},
      {"lines after line 39 are ignored", first38 + "v20\r\nmore\r\nlines\r\n", true, "v20"},
      {"Ctrl Z ends the file", first38 + "v20\r\n\x1a" + "garbage\r\n", true, "v20"},
      {"Ctrl Z in the last line ends it", first38 + "v2\x1a" + "0\r\n", true, "v2"},
      {"NUL bytes after the last line", first38 + "v20\r\n" + std::string(3, '\0'), true, "v20"},
      {"empty file", "", false, ""},
      {"38 lines and nothing after", first38, false, ""},
      {"38 lines and a Ctrl Z", first38 + "\x1a", false, ""},
      {"38 lines and NUL bytes only", first38 + std::string(2, '\0'), false, ""},
      {"Ctrl Z halfway", upto20 + "\x1a" + crlf_lines(std::vector<std::string>(lines.begin() + 20, lines.end())), false, ""},
      // With no CR anywhere the DOS rule gives one single line; its LF lines are read instead.
      {"LF line ends", lf_only, true, "v20"},
      {"LF line ends, the last line without one", lf_only.substr(0, lf_only.size() - 1), true, "v20"},
      {"LF line ends, NULs, more lines and a Ctrl Z", std::string("\0", 1) + lf_only + "more\n\x1a\r\n", true, "v20"},
      {"LF line ends, an empty last line", lf_only.substr(0, lf_only.size() - 4) + "\n", true, ""},
      {"LF line ends, 38 lines", lf_only.substr(0, lf_only.size() - 4), false, ""},
      {"LF line ends, a Ctrl Z before line 39", lf_only.substr(0, lf_only.size() - 4) + "\x1a" + "v20\n", false, ""},
      // One CR anywhere, data or line end, and the file is read by the DOS rule alone.
      {"LF line ends and one CR LF", lf_only + "\r\n", false, ""},
      {"LF line ends and a CR as data", "H\n\r" + lf_only, false, ""},
      {"LF line ends and a CR in the last value", lf_only.substr(0, lf_only.size() - 1) + "\r", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_host_file(root / "END.APP", c.bytes);
    FieldTable fields = untouched_form();
    // A marker in the first field read: a good file must replace it with "v1", and a short one
    // must leave it, even though 38 of its lines were in order. This catches a reader that stores
    // values before it knows the file is complete.
    fields.value[1] = "kept";
    const FieldTable before = fields;
    if (c.loads) {
      ASSERT_NO_THROW(read_application_file(dos, fields, "END.APP"));
      EXPECT_EQ(fields.value[1], "v1");
      EXPECT_EQ(fields.value[19], "v19");
      EXPECT_EQ(fields.value[20], c.field20);
    } else {
      try {
        read_application_file(dos, fields, "END.APP");
        // Reached only when nothing was thrown; without it a short file that loads would pass the
        // code and text checks unseen.
        ADD_FAILURE() << "the short file was accepted";
      } catch (const Failure& f) {
        EXPECT_EQ(f.code(), FailureCode::input_past_end);
        EXPECT_STREQ(f.what(), "Input past end of file");
      }
      EXPECT_EQ(fields.value, before.value);
    }
  }
}

// What the reader tells besides the values: LF line ends, and the true length of a value it cut.
TEST(ReadApplicationLines, TellsOfLfLineEndsAndCutValues) {
  // Serves the bytes of a string one at a time, so the reader runs without a drive or a file.
  class StringInput final : public ByteInput {
   public:
    explicit StringInput(std::string bytes) : bytes_(std::move(bytes)) {}
    // The cast keeps byte 0xff as 255; as a signed char it would be -1, which here means the end
    // of the input.
    int get() override { return at_ < bytes_.size() ? static_cast<unsigned char>(bytes_[at_++]) : -1; }

   private:
    std::string bytes_;
    std::size_t at_ = 0;
  };
  const std::vector<std::string> lines = numbered_lines();
  std::string crlf = crlf_lines(lines);
  std::string lf;
  for (const auto& l : lines) lf += l + "\n";
  // Lies 1000 bytes beyond the bound, so the length told and the length kept must differ.
  const std::string huge(kMaxValueBytes + 1000, 'h');
  struct Case {
    const char* what;
    std::string bytes;
    bool lf_line_ends;
    std::size_t field7_length;
  } cases[] = {
      {"CR LF", crlf, false, 2},
      {"LF", lf, true, 2},
      {"CR LF, a huge value", crlf.replace(crlf.find("v7"), 2, huge), false, huge.size()},
      {"LF, a huge value", lf.replace(lf.find("v7"), 2, huge), true, huge.size()},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    StringInput input(c.bytes);
    ApplicationLines read;
    ASSERT_TRUE(read_application_lines(input, read));
    EXPECT_EQ(read.lf_line_ends, c.lf_line_ends);
    // The length counts the whole value as it stood in the file, while the value holds at most
    // kMaxValueBytes: the huge one reports 1000 more than it keeps, and "v7" gives 2 for both.
    EXPECT_EQ(read.length[7], c.field7_length);
    EXPECT_EQ(read.value[7].size(), std::min(c.field7_length, kMaxValueBytes));
    // The neighbours of the cut value and the last field show that the surplus did not spill into
    // other fields.
    EXPECT_EQ(read.value[6], "v6");
    EXPECT_EQ(read.length[6], 2u);
    EXPECT_EQ(read.value[20], "v20");
  }
}

TEST_F(ApplicationFileTest, MissingFileLeavesTheValues) {
  FieldTable fields = untouched_form();
  // Differs from the untouched form, so a reader that clears the fields before it opens the file
  // would be caught.
  fields.value[1] = "kept";
  const FieldTable before = fields;
  try {
    read_application_file(dos, fields, "NOSUCH.APP");
    ADD_FAILURE() << "a missing file was read";
  } catch (const Failure& f) {
    EXPECT_STREQ(f.what(), "File not found");
  }
  EXPECT_EQ(fields.value, before.value);
}

}  // namespace
}  // namespace nodeapp
