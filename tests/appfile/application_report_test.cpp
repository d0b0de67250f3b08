/*
 * Pins down, byte for byte, what the reports on saved application files write to standard output
 * and standard error, and their exit status. The long constants hold the expected text, JSON, CSV
 * and check lines for JOHN1993.APP, ODD.APP and QUOTE.APP, and later tests join or cut them, so a
 * change of wording, key order or line ends shows in several tests at once. Tests on the shared
 * fixture call its run() with a report kind and operands relative to its root folder, after adding
 * the files they need. Others call the JSON and CSV formatters on a hand-made record, and the last
 * one sends random typing through the form editor, the file writer and the text report.
 */
#include "appfile/application_report.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "appfile/application_file.h"
#include "appfile/appfile_support.h"
#include "appfile/report_fixture.h"
#include "form/editor_rig.h"
#include "platform/dos.h"
#include "platform/keys.h"
#include "platform/shell_quote.h"
#include "support/host_files.h"

namespace nodeapp {
namespace {

using namespace testing_support;

// The words of a text, lower case, split at everything but letters and digits.
std::vector<std::string> words(std::string_view text) {
  // Starts with one empty word so that out.back() is valid from the first character on. "Approx.
  // Number" gives "approx", "number": the full stop opens a new word, and the blank after it finds
  // that word still empty and adds none.
  std::vector<std::string> out(1);
  for (char c : text) {
    // The cast matters: isalnum and tolower are undefined for a negative char, which a byte above
    // 127 is where char is signed.
    if (std::isalnum(static_cast<unsigned char>(c))) {
      out.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!out.back().empty()) {
      out.emplace_back();
    }
  }
  // A text that ends in a separator, as the labels do with their colon, leaves an empty word open;
  // it goes here. An empty text thus gives no words at all.
  if (out.back().empty()) out.pop_back();
  return out;
}

// The keys name the columns of the CSV and the members of the JSON, so a script depends on their
// spelling; the list is written out here and not worked out from the labels, and a changed label
// cannot quietly change a key.
TEST(FieldKeys, ComeFromTheLabelsAndAreStable) {
  const std::vector<std::string> expected = {
      "name", "age", "birth_date", "voice_phone_number", "address_1", "address_2", "bbs_name",
      "bbs_phone_number", "current_bbs_software", "mailer", "crash_mail_support", "modem_brand",
      "max_baud_rate", "mnp_support", "hours_of_operation", "system_has_been_running",
      "number_of_users", "applying_to_be_a_hub", "hub_tarvex_address", "other_network_address"};
  for (int k = 1; k <= kFieldCount; ++k) {
    const std::string key(field_key(k));
    SCOPED_TRACE(key);
    // Fields count from 1 and the vector from 0, hence k - 1.
    EXPECT_EQ(key, expected[static_cast<std::size_t>(k - 1)]);
    // Each word of the key is a word of the label, in the label's order; the address lines
    // add their line number.
    std::vector<std::string> key_words = words(key);
    // Fields 5 and 6 share the label "Address:", so their keys end in a number the label lacks: k
    // - 4 is 1 for address_1 and 2 for address_2. It is checked and taken off before the words are
    // compared.
    if (k == 5 || k == 6) {
      ASSERT_EQ(key_words.back(), std::to_string(k - 4));
      key_words.pop_back();
    }
    const std::vector<std::string> label_words = words(report_label(k));
    // The position is kept from one word to the next, which is what makes the order count. For
    // hub_tarvex_address the label splits into if, no, what, is, your, hub, s, tarvex, address:
    // "hub" is found at 5, the search goes on from 6, and "tarvex" and "address" follow at 7 and
    // 8.
    std::size_t at = 0;
    for (const std::string& w : key_words) {
      while (at < label_words.size() && label_words[at] != w) ++at;
      // A missing word leaves the position at the end, and the step after it goes past the end.
      // The loop tests the bound before it indexes, so the remaining words fail too without
      // reading outside the vector.
      EXPECT_LT(at, label_words.size()) << "'" << w << "' is not in '" << report_label(k) << "'";
      ++at;
    }
  }
  // The loop compares labels with keys only, ignoring case and punctuation; these three fix the
  // exact spelling at the first field, a repeated label and the last field.
  EXPECT_EQ(report_label(1), "Your Name:");
  EXPECT_EQ(report_label(6), "Address:");
  EXPECT_EQ(report_label(20), "Other Network Address:");
}

// One line for each field in field order, without the "==>" heading: that depends on the name a
// file is given by, so the same text serves for JOHN1993.APP, LF.APP and the copies in folders.
const std::string kSavedText =
    "Your Name: JOHN SMITH\n"
    "Your Age: 42\n"
    "Birth Date: 12/31/60\n"
    "Voice Phone Number: 1-222-333-1993\n"
    "Address: 12 Main Street\n"
    "Address: Springfield\n"
    "BBS Name: The Hub BBS\n"
    "BBS Phone Number: 1-222-333-4444\n"
    "Current BBS Software: Wildcat! 3.0\n"
    "Mailer: FrontDoor\n"
    "Crash Mail Support: YES\n"
    "Modem Brand: USRobotics\n"
    "MAX Baud Rate: 9600\n"
    "MNP Support: NO\n"
    "Hours Of Operation: 24 hours\n"
    "System Has Been Running: 02/06\n"
    "Approx. Number of Users: 150\n"
    "Are you applying to be a HUB: NO\n"
    "If NO, What is your HUB's Tarvex Address: 1:234/5\n"
    "Other Network Address: FidoNet 1:234/6\n";

// Every answer is a string, numbers such as the age included, since a field may hold anything. The
// closing "  }\n]\n" is 6 characters long and the opening "[\n" is 2; SeveralFilesOneReport cuts
// at exactly these places.
const std::string kSavedJson = R"([
  {
    "file": "JOHN1993.APP",
    "name": "JOHN SMITH",
    "age": "42",
    "birth_date": "12/31/60",
    "voice_phone_number": "1-222-333-1993",
    "address_1": "12 Main Street",
    "address_2": "Springfield",
    "bbs_name": "The Hub BBS",
    "bbs_phone_number": "1-222-333-4444",
    "current_bbs_software": "Wildcat! 3.0",
    "mailer": "FrontDoor",
    "crash_mail_support": "YES",
    "modem_brand": "USRobotics",
    "max_baud_rate": "9600",
    "mnp_support": "NO",
    "hours_of_operation": "24 hours",
    "system_has_been_running": "02/06",
    "number_of_users": "150",
    "applying_to_be_a_hub": "NO",
    "hub_tarvex_address": "1:234/5",
    "other_network_address": "FidoNet 1:234/6"
  }
]
)";

// One column for the file and one for each of the 20 fields, under the same keys as the JSON.
// Records end in CR LF, unlike the lines of the other reports.
const std::string kCsvHeader =
    "file,name,age,birth_date,voice_phone_number,address_1,address_2,bbs_name,bbs_phone_number,"
    "current_bbs_software,mailer,crash_mail_support,modem_brand,max_baud_rate,mnp_support,"
    "hours_of_operation,system_has_been_running,number_of_users,applying_to_be_a_hub,"
    "hub_tarvex_address,other_network_address\r\n";

// Blanks, slashes and colons inside a value call for no quotes; kQuoteCsvRow shows what does.
const std::string kSavedCsvRow =
    "JOHN1993.APP,JOHN SMITH,42,12/31/60,1-222-333-1993,12 Main Street,Springfield,The Hub BBS,"
    "1-222-333-4444,Wildcat! 3.0,FrontDoor,YES,USRobotics,9600,NO,24 hours,02/06,150,NO,1:234/5,"
    "FidoNet 1:234/6\r\n";

// Control characters print as glyphs, so an answer that holds a line feed (code 10, shown as
// U+25D9) still takes one line. An empty answer ends right at the colon, with no blank after it.
const std::string kOddText =
    "Your Name: Jos\u00e9 M\u00fcller\n"
    "Your Age: 4\u2022\n"
    "Birth Date:\n"
    "Voice Phone Number:\n"
    "Address: \u2554\u2550\u2557\n"
    "Address: a\u25d9b\u25d9\u266ac\n"
    "BBS Name: X\u25cbY\n"
    "BBS Phone Number:\n"
    "Current BBS Software:\n"
    "Mailer: \u2302\n"
    "Crash Mail Support:\n"
    "Modem Brand: AB\n"
    "MAX Baud Rate:\n"
    "MNP Support:\n"
    "Hours Of Operation:\n"
    "System Has Been Running:\n"
    "Approx. Number of Users:\n"
    "Are you applying to be a HUB:\n"
    "If NO, What is your HUB's Tarvex Address:\n"
    "Other Network Address:\n";

// Each glyph of kOddText becomes a single ASCII character, so the values keep their width: the
// three box characters turn into "+=+", the bullet into a full stop.
const std::string kOddAsciiText =
    "Your Name: Jose Muller\n"
    "Your Age: 4.\n"
    "Birth Date:\n"
    "Voice Phone Number:\n"
    "Address: +=+\n"
    "Address: a#b#*c\n"
    "BBS Name: XoY\n"
    "BBS Phone Number:\n"
    "Current BBS Software:\n"
    "Mailer: ^\n"
    "Crash Mail Support:\n"
    "Modem Brand: AB\n"
    "MAX Baud Rate:\n"
    "MNP Support:\n"
    "Hours Of Operation:\n"
    "System Has Been Running:\n"
    "Approx. Number of Users:\n"
    "Are you applying to be a HUB:\n"
    "If NO, What is your HUB's Tarvex Address:\n"
    "Other Network Address:\n";

// Here the values themselves are kept and not their glyphs: what the text report shows as U+25D9
// is an escaped line feed, so a script gets the real character back. Code 127 is escaped as well,
// while accented letters and line glyphs stand as plain UTF-8.
const std::string kOddJson =
    "[\n"
    "  {\n"
    "    \"file\": \"ODD.APP\",\n"
    "    \"name\": \"Jos\u00e9 M\u00fcller\",\n"
    "    \"age\": \"4\\u0007\",\n"
    "    \"birth_date\": \"\",\n"
    "    \"voice_phone_number\": \"\",\n"
    "    \"address_1\": \"\u2554\u2550\u2557\",\n"
    "    \"address_2\": \"a\\nb\\n\\rc\",\n"
    "    \"bbs_name\": \"X\\tY\",\n"
    "    \"bbs_phone_number\": \"\",\n"
    "    \"current_bbs_software\": \"\",\n"
    "    \"mailer\": \"\\u007f\",\n"
    "    \"crash_mail_support\": \"\",\n"
    "    \"modem_brand\": \"AB\",\n"
    "    \"max_baud_rate\": \"\",\n"
    "    \"mnp_support\": \"\",\n"
    "    \"hours_of_operation\": \"\",\n"
    "    \"system_has_been_running\": \"\",\n"
    "    \"number_of_users\": \"\",\n"
    "    \"applying_to_be_a_hub\": \"\",\n"
    "    \"hub_tarvex_address\": \"\",\n"
    "    \"other_network_address\": \"\"\n"
    "  }\n"
    "]\n";

// Control characters as their glyphs, as --print shows them: none reaches a terminal.
const std::string kOddCsvRow =
    "ODD.APP,Jos\u00e9 M\u00fcller,4\u2022,,,\u2554\u2550\u2557,a\u25d9b\u25d9\u266ac,X\u25cbY,,,\u2302,,AB,,,,,,,,\r\n";

const std::vector<std::string> kOddProblems = {
    "ODD.APP: Your Name: \"Jos\u00e9 M\u00fcller\": \"\u00e9\" (code 130) at position 4 is not a "
    "printable ASCII character [character]",
    "ODD.APP: Your Age: \"4\u2022\": \"\u2022\" (code 7) at position 2 is not a blank or a digit [character]",
    "ODD.APP: Voice Phone Number: required answer missing [missing]",
    "ODD.APP: Address: \"\u2554\u2550\u2557\": \"\u2554\" (code 201) at position 1 is not a "
    "printable ASCII character [character]",
    "ODD.APP: Address: \"a\u25d9b\u25d9\u266ac\": \"\u25d9\" (code 10) at position 2 is not a "
    "printable ASCII character [character]",
    "ODD.APP: BBS Name: \"X\u25cbY\": \"\u25cb\" (code 9) at position 2 is not a printable ASCII "
    "character [character]",
    "ODD.APP: BBS Phone Number: required answer missing [missing]",
    "ODD.APP: Current BBS Software: required answer missing [missing]",
    "ODD.APP: Mailer: \"\u2302\": \"\u2302\" (code 127) at position 1 is not a printable ASCII "
    "character [character]",
    "ODD.APP: Crash Mail Support: required answer missing [missing]",
    "ODD.APP: MNP Support: required answer missing [missing]",
    "ODD.APP: Are you applying to be a HUB: required answer missing [missing]",
};

// Blanks belong to the value: after "Address:" stand the separating blank and two of the value's
// own, and "x  " keeps both at its end. Trimming in the report or in an editor of this file breaks
// the comparison.
const std::string kQuoteText =
    "Your Name: Smith, \"Bo\"\n"
    "Your Age:\n"
    "Birth Date: 12/DD/YY\n"
    "Voice Phone Number:\n"
    "Address:   12 Main St.\n"
    "Address:\n"
    "BBS Name: a\"b\n"
    "BBS Phone Number:\n"
    "Current BBS Software: x  \n"
    "Mailer:\n"
    "Crash Mail Support:\n"
    "Modem Brand:\n"
    "MAX Baud Rate:\n"
    "MNP Support:\n"
    "Hours Of Operation:\n"
    "System Has Been Running:\n"
    "Approx. Number of Users:\n"
    "Are you applying to be a HUB:\n"
    "If NO, What is your HUB's Tarvex Address:\n"
    "Other Network Address:\n";

// Quotes within a value are escaped with a backslash, and the blanks at either end are kept.
const std::string kQuoteJson = R"([
  {
    "file": "QUOTE.APP",
    "name": "Smith, \"Bo\"",
    "age": "",
    "birth_date": "12/DD/YY",
    "voice_phone_number": "",
    "address_1": "  12 Main St.",
    "address_2": "",
    "bbs_name": "a\"b",
    "bbs_phone_number": "",
    "current_bbs_software": "x  ",
    "mailer": "",
    "crash_mail_support": "",
    "modem_brand": "",
    "max_baud_rate": "",
    "mnp_support": "",
    "hours_of_operation": "",
    "system_has_been_running": "",
    "number_of_users": "",
    "applying_to_be_a_hub": "",
    "hub_tarvex_address": "",
    "other_network_address": ""
  }
]
)";

// A comma or a quote puts the whole value in quotes, with each inner quote doubled: a"b has no
// comma and is still quoted. Blanks at the ends do not call for quotes.
const std::string kQuoteCsvRow =
    "QUOTE.APP,\"Smith, \"\"Bo\"\"\",,12/DD/YY,,  12 Main St.,,\"a\"\"b\",,x  ,,,,,,,,,,,\r\n";

// A half-filled mask counts as an answer, so "12/DD/YY" breaks the date rule, while the empty
// birth date of ODD.APP is no problem. Quotes, commas and outer blanks are accepted in the other
// answers.
const std::vector<std::string> kQuoteProblems = {
    "QUOTE.APP: Birth Date: \"12/DD/YY\" is no date (MM/DD/YY: month 1-12, a day of that month) [date]",
    "QUOTE.APP: Voice Phone Number: required answer missing [missing]",
    "QUOTE.APP: BBS Phone Number: required answer missing [missing]",
    "QUOTE.APP: Crash Mail Support: required answer missing [missing]",
    "QUOTE.APP: MNP Support: required answer missing [missing]",
    "QUOTE.APP: Are you applying to be a HUB: required answer missing [missing]",
};

// The text, JSON and CSV reports end with 0 even for a file full of problems, as long as it can be
// read; it is the check that turns problems into status 1.
TEST_F(ApplicationReportTest, FixturesGiveTheExactTextJsonCsvAndCheck) {
  struct Fixture {
    std::string file;
    // Without the heading line, which the test puts in front.
    std::string text;
    std::string json;
    // Without the header line, so that rows can be joined under a single header.
    std::string csv_row;
    // One entry for each line of the check; empty where the file has nothing to report.
    std::vector<std::string> problems;
  };
  const Fixture fixtures[] = {
      {"JOHN1993.APP", kSavedText, kSavedJson, kSavedCsvRow, {}},
      {"ODD.APP", kOddText, kOddJson, kOddCsvRow, kOddProblems},
      {"QUOTE.APP", kQuoteText, kQuoteJson, kQuoteCsvRow, kQuoteProblems},
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.file);
    const Run text = run(ReportKind::text, {f.file});
    EXPECT_EQ(text.out, heading(f.file) + f.text);
    EXPECT_EQ(text.err, "");
    EXPECT_EQ(text.status, 0);

    const Run json = run(ReportKind::json, {f.file});
    EXPECT_EQ(json.out, f.json);
    EXPECT_EQ(json.status, 0);

    const Run csv = run(ReportKind::csv, {f.file});
    EXPECT_EQ(csv.out, kCsvHeader + f.csv_row);
    EXPECT_EQ(csv.status, 0);

    const Run check = run(ReportKind::check, {f.file});
    EXPECT_EQ(check.out, lines_of(f.problems));
    // summary() takes the files with problems and then the files looked at. The 12 problem lines
    // of ODD.APP still make it one file, hence 1 and 1.
    EXPECT_EQ(check.err, summary(f.problems.empty() ? 0 : 1, 1));
    EXPECT_EQ(check.status, f.problems.empty() ? 0 : 1);
  }
}

// The character set changes what people read, the text report and the check, and leaves the data
// formats alone.
TEST_F(ApplicationReportTest, AnotherCharsetGetsItsOwnCharactersOrAsciiLookAlikes) {
  const Run text = run(ReportKind::text, {"ODD.APP"}, Charset::ascii);
  EXPECT_EQ(text.out, heading("ODD.APP") + kOddAsciiText);
  // Latin-1 has the letters, not the lines.
  const Run latin1 = run(ReportKind::text, {"ODD.APP"}, Charset::latin1);
  // Cutting at "Birth" leaves the heading and two answers. The accented letters come out as single
  // Latin-1 bytes, while the bullet, which Latin-1 lacks, falls back to the full stop of the ASCII
  // report.
  EXPECT_EQ(latin1.out.substr(0, latin1.out.find("Birth")),
            heading("ODD.APP") + "Your Name: Jos\xe9 M\xfcller\nYour Age: 4.\n");
  // The line feeds on both sides make this match a whole line and not part of one.
  EXPECT_NE(latin1.out.find("\nAddress: +=+\n"), std::string::npos);
  const Run check = run(ReportKind::check, {"ODD.APP"}, Charset::ascii);
  // The quoted character is the look-alike, but the code stays that of the stored one, so the
  // message can call an "e" unprintable and still be traced by its 130.
  EXPECT_EQ(check.out.substr(0, check.out.find('\n')),
            "ODD.APP: Your Name: \"Jose Muller\": \"e\" (code 130) at position 4 is not a printable "
            "ASCII character [character]");
  // JSON and CSV are UTF-8 whatever the locale.
  EXPECT_EQ(run(ReportKind::json, {"ODD.APP"}, Charset::ascii).out, kOddJson);
}

TEST_F(ApplicationReportTest, SeveralFilesOneReport) {
  const Run text = run(ReportKind::text, {"JOHN1993.APP", "ODD.APP", "QUOTE.APP"});
  // A blank line stands between two files, with none before the first or after the last.
  EXPECT_EQ(text.out, heading("JOHN1993.APP") + kSavedText + "\n" + heading("ODD.APP") + kOddText + "\n" +
                          heading("QUOTE.APP") + kQuoteText);

  const Run json = run(ReportKind::json, {"JOHN1993.APP", "QUOTE.APP"});
  // Builds one array out of two: the first loses its last 6 characters, "  }\n]\n", and gets "
  // },\n" instead, and the second loses its opening "[\n".
  EXPECT_EQ(json.out, kSavedJson.substr(0, kSavedJson.size() - 6) + "  },\n" + kQuoteJson.substr(2));

  // The header comes once, and the rows follow the order of the operands, not that of the names.
  const Run csv = run(ReportKind::csv, {"QUOTE.APP", "ODD.APP", "JOHN1993.APP"});
  EXPECT_EQ(csv.out, kCsvHeader + kQuoteCsvRow + kOddCsvRow + kSavedCsvRow);
}

// One bad operand never stops the run: its reason goes to standard error, the readable files are
// reported as usual, and the status becomes 1.
TEST_F(ApplicationReportTest, FilesThatCannotBeReadAreNamedAndTheOthersStillReported) {
  struct Case {
    ReportKind kind;
    std::vector<std::string> files;
    int status;
    std::string out;
    std::string err;
  };
  // The same line is expected from every kind of report, so the reading error does not depend on
  // the format.
  const std::string short_err = "nodeapp: SHORT.APP: Input past end of file\n";
  const std::string john = heading("JOHN1993.APP") + kSavedText;
  const std::string quote = heading("QUOTE.APP") + kQuoteText;
  // An unreadable file leaves no trace in the text report, not even a second blank line where
  // NONE.APP stood between two good files. With nothing to report, JSON is still "[]" and CSV
  // still has its header. The check counts an unreadable file among those with problems, and
  // check_json lists it with a null field, as no single field is to blame. LF.APP reads without
  // error, so its line ends matter to the check alone; its duplicate is reported once, on the
  // later file.
  const Case cases[] = {
      {ReportKind::text, {"JOHN1993.APP", "QUOTE.APP"}, 0, john + "\n" + quote, ""},
      {ReportKind::text, {"SHORT.APP", "JOHN1993.APP", "NONE.APP", "QUOTE.APP"}, 1, john + "\n" + quote,
       short_err + "nodeapp: NONE.APP: No such file or directory\n"},
      // Host paths: no DOS rules for case, drives or backslashes.
#ifndef _WIN32  // Windows' file systems ignore the case of names
      {ReportKind::text, {"quote.app"}, 1, "", "nodeapp: quote.app: No such file or directory\n"},
#endif
      {ReportKind::text, {"LF.APP"}, 0, heading("LF.APP") + kSavedText, ""},
      {ReportKind::text, {"DIR.APP"}, 1, "", "nodeapp: DIR.APP: no *.APP file in this folder\n"},
      {ReportKind::text, {"NOWHERE/X.APP"}, 1, "", "nodeapp: NOWHERE/X.APP: No such file or directory\n"},
#ifndef _WIN32  // Windows calls that "No such file or directory"
      {ReportKind::text, {"JOHN1993.APP/X.APP"}, 1, "", "nodeapp: JOHN1993.APP/X.APP: Not a directory\n"},
#endif
      {ReportKind::json, {"SHORT.APP"}, 1, "[]\n", short_err},
      {ReportKind::json, {"JOHN1993.APP", "SHORT.APP"}, 1, kSavedJson, short_err},
      {ReportKind::csv, {"SHORT.APP", "JOHN1993.APP"}, 1, kCsvHeader + kSavedCsvRow, short_err},
      {ReportKind::csv, {}, 0, kCsvHeader, ""},
      {ReportKind::check, {"JOHN1993.APP", "LF.APP"}, 1,
       "LF.APP: lines end in LF alone; read as the lines they are [lf_line_ends]\n"
       "LF.APP: the same applicant as JOHN1993.APP (same name and voice phone, same BBS phone) [duplicate]\n",
       summary(1, 2)},
      {ReportKind::check, {"SHORT.APP", "JOHN1993.APP"}, 1, "", short_err + summary(1, 2)},
      {ReportKind::check, {"JOHN1993.APP", "ODD.APP"}, 1, lines_of(kOddProblems), summary(1, 2)},
      {ReportKind::check, {}, 0, "", summary(0, 0)},
      {ReportKind::check_json, {"JOHN1993.APP"}, 0, "[]\n", summary(0, 1)},
      {ReportKind::check_json, {"SHORT.APP", "QUOTE.APP"}, 1,
       "[\n"
       "  {\"file\": \"SHORT.APP\", \"field\": null, \"rule\": \"unreadable\", \"message\": \"Input past end of "
       "file\"},\n"
       "  {\"file\": \"QUOTE.APP\", \"field\": \"birth_date\", \"rule\": \"date\", \"message\": "
       "\"\\\"12/DD/YY\\\" is no date (MM/DD/YY: month 1-12, a day of that month)\"},\n"
       "  {\"file\": \"QUOTE.APP\", \"field\": \"voice_phone_number\", \"rule\": \"missing\", \"message\": "
       "\"required answer missing\"},\n"
       "  {\"file\": \"QUOTE.APP\", \"field\": \"bbs_phone_number\", \"rule\": \"missing\", \"message\": "
       "\"required answer missing\"},\n"
       "  {\"file\": \"QUOTE.APP\", \"field\": \"crash_mail_support\", \"rule\": \"missing\", \"message\": "
       "\"required answer missing\"},\n"
       "  {\"file\": \"QUOTE.APP\", \"field\": \"mnp_support\", \"rule\": \"missing\", \"message\": "
       "\"required answer missing\"},\n"
       "  {\"file\": \"QUOTE.APP\", \"field\": \"applying_to_be_a_hub\", \"rule\": \"missing\", \"message\": "
       "\"required answer missing\"}\n"
       "]\n",
       short_err + summary(2, 2)},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const auto& f : c.files) trace += f + " ";
    // The kind shows as its enum number; with the operands it tells which row of the table failed.
    SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + ": " + trace);
    const Run r = run(c.kind, c.files);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

// A value past what the reader keeps is cut there, named on standard error by every report and
// flagged by the check; one the form cannot hold but the reader keeps is reported whole.
TEST_F(ApplicationReportTest, LongValuesAreReportedWholeOrNamedAsCut) {
  // Far more than the 15 characters the mailer field holds, yet within what the reader keeps, so
  // only the check objects.
  const std::string long_value(300, 'L');
  // Five bytes over the limit, so the reader has to cut it.
  const std::string huge(kMaxValueBytes + 5, 'H');
  write_host_file(root / "LONG.APP", file_of(values_with({{10, long_value}})));
  write_host_file(root / "HUGE.APP", file_of(values_with({{10, huge}})));
  const Run json = run(ReportKind::json, {"LONG.APP"});
  // The delimiters around the value are part of each search: a value cut short or run on would not
  // match.
  EXPECT_NE(json.out.find("\"mailer\": \"" + long_value + "\""), std::string::npos);
  EXPECT_NE(run(ReportKind::csv, {"LONG.APP"}).out.find("," + long_value + ","), std::string::npos);
  EXPECT_NE(run(ReportKind::text, {"LONG.APP"}).out.find("Mailer: " + long_value + "\n"), std::string::npos);
  EXPECT_NE(run(ReportKind::check, {"LONG.APP"}).out.find("is 300 characters long; the field holds 15 [too_long]"),
            std::string::npos);

  // The message names the full length, so the reader has to count the bytes it drops, not just
  // stop at the limit.
  const std::string cut = "a value of " + std::to_string(huge.size()) + " bytes, cut to " +
                          std::to_string(kMaxValueBytes);
  // A cut value makes the status 1 even in reports that do not judge answers, because their output
  // is no longer all that the file holds; the part that was kept is still printed.
  for (ReportKind kind : {ReportKind::text, ReportKind::json, ReportKind::csv}) {
    const Run r = run(kind, {"HUGE.APP"});
    EXPECT_EQ(r.err, "nodeapp: HUGE.APP: Mailer: " + cut + "\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(huge.substr(0, kMaxValueBytes)), std::string::npos);
  }
  const Run check = run(ReportKind::check, {"HUGE.APP"});
  EXPECT_NE(check.out.find("HUGE.APP: Mailer: " + cut + " [cut]\n"), std::string::npos);
  // The cut is told twice, on standard error as in the other reports and as a [cut] line of the
  // check itself, but the summary counts the file once.
  EXPECT_EQ(check.err, "nodeapp: HUGE.APP: Mailer: " + cut + "\n" + summary(1, 1));
}

// No file is read past the most an application takes: the largest one the form can save is
// read whole, and a file a byte longer is named as too long, with nothing reported from it.
TEST_F(ApplicationReportTest, NoFileIsReadPastTheLargestApplication) {
  // The values are set straight in the table, past the widths the editor would allow. Each is
  // exactly kMaxValueBytes long, the last byte being a line feed, and the saved file must then
  // come to largest_application_bytes().
  FieldTable largest = untouched_form();
  for (int k = 1; k <= kFieldCount; ++k) largest.value[static_cast<std::size_t>(k)] = std::string(kMaxValueBytes - 1, 'x') + "\n";
  write_application_file(dos, largest, "LARGEST.APP");
  // Stops here on a mismatch: what follows says something about the limit only if this file sits
  // exactly on it.
  ASSERT_EQ(std::filesystem::file_size(root / "LARGEST.APP"), largest_application_bytes());
  const Run whole = run(ReportKind::json, {"LARGEST.APP"});
  EXPECT_EQ(whole.err.find("too long"), std::string::npos) << whole.err;
  // This is the last field, so finding it whole, with its line feed escaped, shows that reading
  // went on to the end of the file.
  EXPECT_NE(whole.out.find("\"other_network_address\": \"" + std::string(kMaxValueBytes - 1, 'x') + "\\n\""),
            std::string::npos);

  // The last value makes the file as long as the largest application, or a byte longer.
  const std::size_t rest = file_of(values_with({})).size();
  // The limit is part of the message, so the text is built from the same function the reader's
  // bound is compared with.
  const std::string why =
      "too long for an application (more than " + std::to_string(largest_application_bytes()) + " bytes)";
  const std::string too_long = "nodeapp: LONGER.APP: " + why + "\n";
  // With L for the limit, the file without values takes rest bytes, so a last value of L - rest
  // makes it exactly L long, and the next file, with one more, L + 1. All the padding is in one
  // value, which may bring messages of its own; for this file only "too long" is ruled out.
  write_host_file(root / "AT.APP", file_of(values_with({{20, std::string(largest_application_bytes() - rest, 'L')}})));
  write_host_file(root / "LONGER.APP", file_of(values_with({{20, std::string(largest_application_bytes() - rest + 1, 'L')}})));
  ASSERT_EQ(std::filesystem::file_size(root / "AT.APP"), largest_application_bytes());
  const Run at = run(ReportKind::csv, {"AT.APP"});
  // Position 0 means the output starts this way; the two commas show an empty first answer after
  // the name.
  EXPECT_EQ(at.out.find(kCsvHeader + "AT.APP,,"), 0u);
  EXPECT_EQ(at.err.find("too long"), std::string::npos) << at.err;
  struct Case {
    ReportKind kind;
    std::string out;
    std::string err;
  };
  // Each kind gives its empty form, as for a file cut off too early: no text, an empty array or
  // the bare header. In check_json the message is the same reason as on standard error, without
  // the program and file names.
  const Case cases[] = {
      {ReportKind::text, "", too_long},
      {ReportKind::json, "[]\n", too_long},
      {ReportKind::csv, kCsvHeader, too_long},
      {ReportKind::check, "", too_long + summary(1, 1)},
      {ReportKind::check_json,
       "[\n  {\"file\": \"LONGER.APP\", \"field\": null, \"rule\": \"unreadable\", \"message\": \"" +
           why + "\"}\n]\n",
       too_long + summary(1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    const Run r = run(c.kind, {"LONGER.APP"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

#ifndef _WIN32  // names with control bytes and blanks: Windows refuses them
// A folder stands for its application files, whatever the case of ".APP", in name order; file
// names that hold controls are quoted in messages and lines as the shell would take them.
TEST_F(ApplicationReportTest, FoldersAndNamesThatNeedQuoting) {
  // SUB.APP has a fitting name but is a folder, and NOTES.TXT has fitting contents but the wrong
  // name; neither may show up.
  const std::filesystem::path in = root / "IN";
  std::filesystem::create_directory(in);
  std::filesystem::create_directory(in / "SUB.APP");
  write_host_file(in / "b.app", saved_bytes);
  write_host_file(in / "A.APP", saved_bytes);
  write_host_file(in / "C.App", saved_bytes);
  write_host_file(in / "NOTES.TXT", saved_bytes);
  // Only the first 50 bytes of a good file, so that reading fails and the name with its escape
  // character has to appear in a message.
  write_host_file(in / "\x1b[31m.APP", saved_bytes.substr(0, 50));
  const Run text = run(ReportKind::text, {"IN"});
  // Name order here goes by character code, with capitals before small letters: A.APP, C.App,
  // b.app.
  EXPECT_EQ(text.out, heading("IN/A.APP") + kSavedText + "\n" + heading("IN/C.App") + kSavedText + "\n" +
                          heading("IN/b.app") + kSavedText);
  // A folder in the folder is not an application: it is passed over.
  EXPECT_EQ(text.err, "nodeapp: 'IN/'$'\\033''[31m.APP': Input past end of file\n");
  EXPECT_EQ(text.status, 1);
  // The operand ends in a slash already, so the name is IN/A.APP and not IN//A.APP.
  const Run json = run(ReportKind::json, {"IN/"});
  EXPECT_NE(json.out.find("\"file\": \"IN/A.APP\""), std::string::npos);
  // The escape character itself must not reach standard error, where a terminal would act on it.
  EXPECT_EQ(json.err.find('\x1b'), std::string::npos);

  // The same contents as JOHN1993.APP under another name, so the check has a duplicate to report,
  // and its line begins with this name.
  write_host_file(root / "a b\x07.APP", saved_bytes);
  const Run check = run(ReportKind::check, {"JOHN1993.APP", "a b\x07.APP"});
  // The quoted name is three pieces the shell joins into one word: a plain quoted part, the
  // control character in $'...' form, and the rest.
  EXPECT_EQ(check.out.substr(0, check.out.find(':')), "'a b'$'\\a''.APP'");
}
#endif

// A folder's files are named after the folder as given, with the host's separator (none added
// after one it ends in), so that the name can be pasted back; a file named both through its
// folder and by itself is one applicant.
TEST_F(ApplicationReportTest, FolderFilesAreNamedWithTheHostsSeparator) {
  // The names on disk are made from u8 literals, which a path takes as UTF-8 on every platform;
  // plain literals would go through the local code page on Windows.
  const std::filesystem::path folder = root / std::filesystem::path(u8"M\u00fcller dir");
  std::filesystem::create_directory(folder);
  write_host_file(folder / std::filesystem::path(u8"M\u00dcLL1993.APP"), saved_bytes);
  // The same two names as UTF-8 bytes, the form in which operands are passed and names are
  // printed.
  const std::string dir = "M\xc3\xbcller dir";
  const std::string file = "M\xc3\x9cLL1993.APP";
  struct Case {
    // What is passed, and the name expected in the heading. The blank in the folder's name makes
    // the quotes necessary.
    std::string operand;
    std::string heading;
  };
#ifdef _WIN32
  const std::vector<std::string> spellings = {dir + "/" + file, dir + "\\" + file};
  // A separator that was given is kept as typed, even the forward slash; only the bare folder name
  // gets the host's own backslash.
  const Case cases[] = {
      {dir, "\"" + dir + "\\" + file + "\""},
      {dir + "\\", "\"" + dir + "\\" + file + "\""},
      {dir + "/", "\"" + dir + "/" + file + "\""},
  };
#else
  // A doubled slash names the same file on POSIX systems, so the two spellings differ as strings
  // and still mean one file.
  const std::vector<std::string> spellings = {dir + "/" + file, dir + "//" + file};
  const Case cases[] = {
      {dir, "'" + dir + "/" + file + "'"},
      {dir + "/", "'" + dir + "/" + file + "'"},
  };
#endif
  for (const Case& c : cases) {
    const Run text = run(ReportKind::text, {c.operand});
    EXPECT_EQ(text.out, heading(c.heading) + kSavedText) << c.operand;
    EXPECT_EQ(text.status, 0) << c.operand;
    std::vector<std::string> operands = spellings;
    // The check now gets the same file three times: through its folder and under two spellings.
    // Comparing the names as text would report duplicates.
    operands.insert(operands.begin(), c.operand);
    const Run check = run(ReportKind::check, operands);
    EXPECT_EQ(check.out, "") << c.operand;
    // All three operands count as files looked at, although there is one file behind them.
    EXPECT_EQ(check.err, summary(0, static_cast<int>(operands.size()))) << c.operand;
  }
}

#ifndef _WIN32  // devices and links to them
// A device given as an operand is read up to the most an application takes and named as too
// long. In a folder a device, or a link to one, is passed over as a folder is; a link that
// leads nowhere is still named with its reason.
TEST_F(ApplicationReportTest, DevicesAreNotReadForEver) {
  const std::string why =
      "too long for an application (more than " + std::to_string(largest_application_bytes()) + " bytes)";
  // /dev/zero never comes to an end, so this run finishes only because reading stops at the limit.
  // The file after it must still be reported.
  const Run zero = run(ReportKind::json, {"/dev/zero", "JOHN1993.APP"});
  EXPECT_EQ(zero.out, kSavedJson);
  EXPECT_EQ(zero.err, "nodeapp: /dev/zero: " + why + "\n");
  EXPECT_EQ(zero.status, 1);

  const std::filesystem::path in = root / "IN";
  std::filesystem::create_directory(in);
  // One real file among four links. LINK.APP leads to a device through ZERO.APP, so the whole
  // chain has to be followed, not just its first step. Relative targets are resolved from the
  // folder the link is in.
  write_host_file(in / "A.APP", saved_bytes);
  std::filesystem::create_symlink("/dev/zero", in / "ZERO.APP");
  std::filesystem::create_symlink("/dev/null", in / "NULL.APP");
  std::filesystem::create_symlink("ZERO.APP", in / "LINK.APP");
  std::filesystem::create_symlink("nowhere", in / "GONE.APP");
  for (ReportKind kind : {ReportKind::text, ReportKind::json, ReportKind::csv, ReportKind::check}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const Run folder = run(kind, {"IN"});
    // The folder must give just what its one real file gives when named by itself.
    EXPECT_EQ(folder.out, run(kind, {"IN/A.APP"}).out);
    // Only the first line is compared, because the check adds its summary after it. The dangling
    // link is also what makes the status 1.
    EXPECT_EQ(folder.err.substr(0, folder.err.find('\n') + 1), "nodeapp: IN/GONE.APP: No such file or directory\n");
    EXPECT_EQ(folder.status, 1);
  }
  std::filesystem::remove(in / "GONE.APP");
  // With the dangling link gone nothing is said at all: the devices are passed over in silence.
  EXPECT_EQ(run(ReportKind::json, {"IN"}).err, "");
  std::filesystem::remove(in / "A.APP");
  // A folder with nothing but devices left is treated as one without any application file.
  EXPECT_EQ(run(ReportKind::json, {"IN"}).err, "nodeapp: IN: no *.APP file in this folder\n");
}
#endif

#ifndef _WIN32  // names in bytes that are not UTF-8: Windows names are UTF-16
// Both JSON reports give a name that is not UTF-8 its exact bytes, an operand's and a folder's
// alike, so that a script finds the file; the CSV keeps only what is UTF-8.
TEST_F(ApplicationReportTest, ANameThatIsNotUtf8CanBeFoundFromEitherJson) {
  write_host_file(root / "Jos\x82.APP", kQuoteBytes);
  const std::string check_keys =
      "[\n  {\"file\": \"Jos\xef\xbf\xbd.APP\", \"file_bytes\": \"Sm9zgi5BUFA=\", \"field\": \"birth_date\",";
  const Run check = run(ReportKind::check_json, {"Jos\x82.APP"});
  // Comparing the start of the output fixes the order of the keys: the exact bytes come right
  // after the name they belong to.
  EXPECT_EQ(check.out.substr(0, check_keys.size()), check_keys);
  // No entry may go straight from the name to the field, so the later problems carry the bytes
  // too, not just the first.
  EXPECT_EQ(check.out.find("\"file\": \"Jos\xef\xbf\xbd.APP\", \"field\""), std::string::npos);
  const std::string json_keys =
      "[\n  {\n    \"file\": \"Jos\xef\xbf\xbd.APP\",\n    \"file_bytes\": \"Sm9zgi5BUFA=\",\n    \"name\": ";
  const Run json = run(ReportKind::json, {"Jos\x82.APP"});
  EXPECT_EQ(json.out.substr(0, json_keys.size()), json_keys);
  // The CSV has no column for the bytes: the replacement character is all that remains of the odd
  // one.
  EXPECT_EQ(run(ReportKind::csv, {"Jos\x82.APP"}).out.find(kCsvHeader + "Jos\xef\xbf\xbd.APP,"), 0u);

  std::filesystem::create_directory(root / "IN");
  write_host_file(root / "IN" / "M\xfcller.APP", saved_bytes);
  EXPECT_NE(run(ReportKind::json, {"IN"}).out.find("\"file\": \"IN/M\xef\xbf\xbdller.APP\",\n"
                                                  "    \"file_bytes\": \"SU4vTfxsbGVyLkFQUA==\",\n"),
            std::string::npos);
}
#endif

// A name that is not UTF-8 shows in "file" with U+FFFD for what is not, and "file_bytes" right
// after it holds its exact bytes in base64; a UTF-8 name has no such key.
TEST(ApplicationReport, FileNamesThatAreNotUtf8StillGiveValidJsonAndCsv) {
  struct Case {
    std::string file;
    // The name as it must stand between the JSON quotes, so with its escapes already in place.
    std::string utf8;
    std::string bytes;  // "file_bytes", or empty for none
  };
  // One U+FFFD stands for each byte that is not part of valid UTF-8, not one for each broken
  // sequence: the two bytes of a glyph cut short give two, and the three of an encoded surrogate
  // give three. A name that needs only JSON escapes has no file_bytes, since it can be recovered
  // from "file".
  const Case cases[] = {
      {"A.APP", "A.APP", ""},
      {"Jos\xc3\xa9.APP", "Jos\xc3\xa9.APP", ""},                       // UTF-8 stays
      {"Jos\xef\xbf\xbd.APP", "Jos\xef\xbf\xbd.APP", ""},               // U+FFFD itself is UTF-8
      {"Jos\x82.APP", "Jos\xef\xbf\xbd.APP", "Sm9zgi5BUFA="},             // a code page 437 name
      {"\xe2\x94", "\xef\xbf\xbd\xef\xbf\xbd", "4pQ="},                  // cut short
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd", "wK8="},                  // an overlong "/"
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd", "7aCA"},    // a surrogate
      {"\xff", "\xef\xbf\xbd", "/w=="},
      {"a\"b\\c", "a\\\"b\\\\c", ""},                                 // escaped as JSON
      {"a\x1b[31m\xc2\x9b.APP", "a\\u001b[31m\\u009b.APP", ""},          // controls, C1 too, escaped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ApplicationRecord app;
    app.file = c.file;
    const std::string json = application_json(app);
    std::string keys = "  {\n    \"file\": \"" + c.utf8 + "\",\n    ";
    if (!c.bytes.empty()) keys += "\"file_bytes\": \"" + c.bytes + "\",\n    ";
    // The 8 more characters are "name": with its quotes, colon and blank. Requiring them right
    // after the file keys makes an unwanted file_bytes fail the comparison.
    EXPECT_EQ(json.substr(0, keys.size() + 8), keys + "\"name\": ");
  }
  ApplicationRecord app;
  app.file = "Jos\x82, \"x\".APP";
  // Bad bytes are replaced and the name is still quoted for its comma and quotes. The 20 commas
  // are those before the 20 empty answers.
  EXPECT_EQ(application_csv(app), "\"Jos\xef\xbf\xbd, \"\"x\"\".APP\"" + std::string(20, ',') + "\r\n");
  // Controls in a name are glyphs in the CSV too, C1 controls U+FFFD.
  app.file = "a\x1b[31m\xc2\x9b.APP";
  EXPECT_EQ(application_csv(app), "a\u2190[31m\ufffd.APP" + std::string(20, ',') + "\r\n");
}

// Keys that type into the current field without moving separators: characters the field
// takes, in overtype mode, mixed with moves and erasing keys.
std::vector<std::string> random_keys_for(int type, std::mt19937& rng) {
  // Up to 45 keys, possibly none. One in ten on average is a move or an erasing key, the rest
  // printable ASCII.
  std::vector<std::string> keys;
  std::uniform_int_distribution<int> count(0, 45);
  std::uniform_int_distribution<int> code(32, 126);
  std::uniform_int_distribution<int> pick(0, 9);
  const std::string moves[] = {keys::kLeft, keys::kRight, keys::kHome, keys::kEnd,
                               keys::kBackspace, keys::kDel};
  for (int n = count(rng); n > 0; --n) {
    if (pick(rng) == 0) {
      // The remainder keeps the index within the six keys. A draw of 0 to 9 reaches the first four
      // twice (0 and 6 both give Left), so moves come up more often than Backspace and Del.
      keys.push_back(moves[static_cast<std::size_t>(pick(rng)) % std::size(moves)]);
      continue;
    }
    // Draws again until the field takes the character. This ends only if the field's type accepts
    // at least one code from 32 to 126, so a new type that accepts none would hang the test.
    int c = code(rng);
    while (!field_accepts(type, static_cast<unsigned char>(c))) c = code(rng);
    keys.emplace_back(1, static_cast<char>(c));
  }
  return keys;
}

// Compares what the editor holds with what the text report prints after a save, so a change in the
// editor, the file format or the reader that loses or alters an answer shows here.
TEST(ApplicationReportRoundTrip, EveryFormTypedAndSavedReportsItsValuesAndChecksClean) {
  // The seed is fixed, so a failing form comes back on the next run of the same build. Another
  // standard library may draw other keys from it, because it may map the numbers to a range in its
  // own way.
  std::mt19937 rng(20261223);
  for (int form = 0; form < 60; ++form) {
    SCOPED_TRACE("form " + std::to_string(form));
    // A new rig for each form, so no answer or file of an earlier form can take part.
    testing_support::EditorRig rig;
    FakePlatform& pc = rig.pc;
    const FieldTable& fields = rig.fields;
    std::vector<std::string> keys;
    for (int k = 1; k <= kFieldCount; ++k) {
      // The first form is left untouched.
      if (form > 0) {
        const std::vector<std::string> typed = random_keys_for(fields.type[static_cast<std::size_t>(k)], rng);
        keys.insert(keys.end(), typed.begin(), typed.end());
      }
      // Down leaves each field for the next, so the keys of one field cannot land in another.
      keys.push_back(keys::kDown);
    }
    rig.run(keys);
    // The name is derived from the typed answers, so it changes from form to form.
    const std::string name = derive_file_name(fields);
    write_application_file(pc.dos(), fields, name);

    // Random keys give random answers, which the answer rules may well find wanting; what the
    // editor enforces (width, characters, mask) always holds.
    ApplicationRecord app;
    // The record is filled from the editor's table and not from the saved file; this makes it an
    // independent expectation for the report below.
    app.file = name;
    app.value = fields.value;
    for (int k = 1; k <= kFieldCount; ++k) app.length[static_cast<std::size_t>(k)] = fields.value[static_cast<std::size_t>(k)].size();
    EXPECT_FALSE(format_problem_in(application_problems(app, Charset::utf8), 0));

    std::ostringstream text;
    std::ostringstream err;
    const std::vector<std::string> files = {name};
    const std::string dir = pc.drive_c().string();
    // Status 0 shows that the file was found in the folder of the fake drive where it was just
    // written, and read without complaint.
    EXPECT_EQ(report_applications(ReportKind::text, dir, files, Charset::utf8, text, err), 0);
    std::istringstream lines(text.str());
    std::string line;
    // Stops the test if the line is missing; comparing the old contents of the string would only
    // mislead.
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "==> " + shell_quoted(name, Charset::utf8) + " <==");
    for (int k = 1; k <= kFieldCount; ++k) {
      ASSERT_TRUE(std::getline(lines, line));
      const std::string_view v = answer_of(app, k);
      // An empty answer has no blank after the label. Only codes 32 to 126 were typed, so the
      // values should print as they are, without look-alikes or glyphs.
      EXPECT_EQ(line, std::string(report_label(k)) + (v.empty() ? "" : " " + std::string(v)));
    }
    // After the heading and the 20 answers the report must be at its end, so a line too many fails
    // as well.
    EXPECT_FALSE(std::getline(lines, line));
    EXPECT_EQ(err.str(), "");
  }
}

}  // namespace
}  // namespace nodeapp
