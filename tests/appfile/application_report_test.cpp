#include "appfile/application_report.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "appfile/application_file.h"
#include "appfile/appfile_support.h"
#include "form/editor_rig.h"
#include "platform/dos.h"
#include "platform/keys.h"

namespace nodeapp {
namespace {

using namespace testing_support;

std::string file_of(const std::vector<std::string>& values) { return crlf_lines(file_lines(values)); }

// The words of a text, lower case, split at everything but letters and digits.
std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      out.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!out.back().empty()) {
      out.emplace_back();
    }
  }
  if (out.back().empty()) out.pop_back();
  return out;
}

TEST(FieldKeys, ComeFromTheLabelsAndAreStable) {
  const std::vector<std::string> expected = {
      "name", "age", "birth_date", "voice_phone_number", "address_1", "address_2", "bbs_name",
      "bbs_phone_number", "current_bbs_software", "mailer", "crash_mail_support", "modem_brand",
      "max_baud_rate", "mnp_support", "hours_of_operation", "system_has_been_running",
      "number_of_users", "applying_to_be_a_hub", "hub_tarvex_address", "other_network_address"};
  for (int k = 1; k <= kFieldCount; ++k) {
    const std::string key(field_key(k));
    SCOPED_TRACE(key);
    EXPECT_EQ(key, expected[static_cast<std::size_t>(k - 1)]);
    // Each word of the key is a word of the label, in the label's order; the address lines
    // add their line number.
    std::vector<std::string> key_words = words(key);
    if (k == 5 || k == 6) {
      ASSERT_EQ(key_words.back(), std::to_string(k - 4));
      key_words.pop_back();
    }
    const std::vector<std::string> label_words = words(report_label(k));
    std::size_t at = 0;
    for (const std::string& w : key_words) {
      while (at < label_words.size() && label_words[at] != w) ++at;
      EXPECT_LT(at, label_words.size()) << "'" << w << "' is not in '" << report_label(k) << "'";
      ++at;
    }
  }
  EXPECT_EQ(report_label(1), "Your Name:");
  EXPECT_EQ(report_label(6), "Address:");
  EXPECT_EQ(report_label(20), "Other Network Address:");
}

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

const std::string kCsvHeader =
    "file,name,age,birth_date,voice_phone_number,address_1,address_2,bbs_name,bbs_phone_number,"
    "current_bbs_software,mailer,crash_mail_support,modem_brand,max_baud_rate,mnp_support,"
    "hours_of_operation,system_has_been_running,number_of_users,applying_to_be_a_hub,"
    "hub_tarvex_address,other_network_address\r\n";

const std::string kSavedCsvRow =
    "JOHN1993.APP,JOHN SMITH,42,12/31/60,1-222-333-1993,12 Main Street,Springfield,The Hub BBS,"
    "1-222-333-4444,Wildcat! 3.0,FrontDoor,YES,USRobotics,9600,NO,24 hours,02/06,150,NO,1:234/5,"
    "FidoNet 1:234/6\r\n";

// Code page 437 letters and box lines, control bytes (a bell, a tab, LF inside a line and a CR
// right after one, DEL) and a NUL the reader drops.
const std::string kOddBytes = file_of(values_with({{1, "Jos\x82 M\x81ller"},
                                                   {2, "4\x07"},
                                                   {5, "\xC9\xCD\xBB"},
                                                   {6, "a\nb\n\rc"},
                                                   {7, "X\tY"},
                                                   {10, "\x7f"},
                                                   {12, std::string("A\0B", 3)}}));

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

const std::string kOddCsvRow =
    "ODD.APP,Jos\u00e9 M\u00fcller,4\x07,,,\u2554\u2550\u2557,\"a\nb\n\rc\",X\tY,,,\x7f,,AB,,,,,,,,\r\n";

const std::vector<std::string> kOddProblems = {
    "ODD.APP: Your Name: \"Jos\u00e9 M\u00fcller\": \"\u00e9\" (code 130) at position 4 is not a "
    "printable ASCII character",
    "ODD.APP: Your Age: \"4\u2022\": \"\u2022\" (code 7) at position 2 is not a blank or a digit",
    "ODD.APP: Address: \"\u2554\u2550\u2557\": \"\u2554\" (code 201) at position 1 is not a "
    "printable ASCII character",
    "ODD.APP: Address: \"a\u25d9b\u25d9\u266ac\": \"\u25d9\" (code 10) at position 2 is not a "
    "printable ASCII character",
    "ODD.APP: BBS Name: \"X\u25cbY\": \"\u25cb\" (code 9) at position 2 is not a printable ASCII "
    "character",
    "ODD.APP: Mailer: \"\u2302\": \"\u2302\" (code 127) at position 1 is not a printable ASCII "
    "character",
};

// Commas, quotation marks, leading and trailing blanks, and a date typed only in part.
const std::string kQuoteBytes = file_of(values_with({{1, "Smith, \"Bo\""},
                                                     {3, "12/DD/YY"},
                                                     {4, " -   -   -"},
                                                     {5, "  12 Main St."},
                                                     {7, "a\"b"},
                                                     {9, "x  "}}));

const std::string kQuoteText =
    "Your Name: Smith, \"Bo\"\n"
    "Your Age:\n"
    "Birth Date: 12/DD/YY\n"
    "Voice Phone Number:  -   -   -\n"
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

const std::string kQuoteJson = R"([
  {
    "file": "QUOTE.APP",
    "name": "Smith, \"Bo\"",
    "age": "",
    "birth_date": "12/DD/YY",
    "voice_phone_number": " -   -   -",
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

const std::string kQuoteCsvRow =
    "QUOTE.APP,\"Smith, \"\"Bo\"\"\",,12/DD/YY, -   -   -,  12 Main St.,,\"a\"\"b\",,x  ,,,,,,,,,,,\r\n";

class ApplicationReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const FieldTable saved = form_with({{1, "JOHN SMITH"},       {2, "42"},
                                        {3, "12/31/60"},         {4, "1-222-333-1993"},
                                        {5, "12 Main Street"},   {6, "Springfield"},
                                        {7, "The Hub BBS"},      {8, "1-222-333-4444"},
                                        {9, "Wildcat! 3.0"},     {10, "FrontDoor"},
                                        {11, "YES"},             {12, "USRobotics"},
                                        {13, "9600"},            {14, "NO"},
                                        {15, "24 hours"},        {16, "02/06"},
                                        {17, "150"},             {18, "NO"},
                                        {19, "1:234/5"},         {20, "FidoNet 1:234/6"}});
    write_application_file(dos, saved, derive_file_name(saved));
    saved_bytes = read_host_file(root / "JOHN1993.APP");
    write_host_file(root / "ODD.APP", kOddBytes);
    write_host_file(root / "QUOTE.APP", kQuoteBytes);
    // Cut inside line 31, and a file whose lines end in LF alone, which is read all the same.
    write_host_file(root / "SHORT.APP", saved_bytes.substr(0, saved_bytes.find("02/06")));
    std::string lf_only = saved_bytes;
    for (std::size_t at; (at = lf_only.find('\r')) != std::string::npos;) lf_only.erase(at, 1);
    write_host_file(root / "LF.APP", lf_only);
    std::filesystem::create_directory(root / "DIR.APP");
  }

  struct Run {
    int status;
    std::string out;
    std::string err;
  };

  Run run(ReportKind kind, std::vector<std::string> files, Charset charset = Charset::utf8) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = report_applications(kind, dos, files, charset, out, err);
    return {status, out.str(), err.str()};
  }

  FakePlatform pc;
  Dos& dos = pc.dos();
  std::filesystem::path root = pc.drive_c();
  std::string saved_bytes;
};

std::string lines_of(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

TEST_F(ApplicationReportTest, FixturesGiveTheExactTextJsonCsvAndCheck) {
  struct Fixture {
    std::string file;
    std::string text;
    std::string json;
    std::string csv_row;
    std::vector<std::string> problems;
  };
  const Fixture fixtures[] = {
      {"JOHN1993.APP", kSavedText, kSavedJson, kSavedCsvRow, {}},
      {"ODD.APP", kOddText, kOddJson, kOddCsvRow, kOddProblems},
      {"QUOTE.APP", kQuoteText, kQuoteJson, kQuoteCsvRow, {}},
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.file);
    const Run text = run(ReportKind::text, {f.file});
    EXPECT_EQ(text.out, f.text);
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
    EXPECT_EQ(check.err, "");
    EXPECT_EQ(check.status, f.problems.empty() ? 0 : 1);
  }
}

TEST_F(ApplicationReportTest, AnotherCharsetGetsItsOwnCharactersOrAsciiLookAlikes) {
  const Run text = run(ReportKind::text, {"ODD.APP"}, Charset::ascii);
  EXPECT_EQ(text.out, kOddAsciiText);
  // Latin-1 has the letters, not the lines.
  const Run latin1 = run(ReportKind::text, {"ODD.APP"}, Charset::latin1);
  EXPECT_EQ(latin1.out.substr(0, latin1.out.find("Birth")), "Your Name: Jos\xe9 M\xfcller\nYour Age: 4.\n");
  EXPECT_NE(latin1.out.find("\nAddress: +=+\n"), std::string::npos);
  const Run check = run(ReportKind::check, {"ODD.APP"}, Charset::ascii);
  EXPECT_EQ(check.out.substr(0, check.out.find('\n')),
            "ODD.APP: Your Name: \"Jose Muller\": \"e\" (code 130) at position 4 is not a printable "
            "ASCII character");
  // JSON and CSV are UTF-8 whatever the locale.
  EXPECT_EQ(run(ReportKind::json, {"ODD.APP"}, Charset::ascii).out, kOddJson);
}

TEST_F(ApplicationReportTest, SeveralFilesOneReport) {
  const Run text = run(ReportKind::text, {"JOHN1993.APP", "ODD.APP", "quote.app"});
  EXPECT_EQ(text.out, kSavedText + "\n" + kOddText + "\n" + kQuoteText);

  const Run json = run(ReportKind::json, {"JOHN1993.APP", "QUOTE.APP"});
  EXPECT_EQ(json.out, kSavedJson.substr(0, kSavedJson.size() - 6) + "  },\n" + kQuoteJson.substr(2));

  const Run csv = run(ReportKind::csv, {"QUOTE.APP", "ODD.APP", "JOHN1993.APP"});
  EXPECT_EQ(csv.out, kCsvHeader + kQuoteCsvRow + kOddCsvRow + kSavedCsvRow);
}

TEST_F(ApplicationReportTest, FilesThatCannotBeReadAreNamedAndTheOthersStillReported) {
  struct Case {
    ReportKind kind;
    std::vector<std::string> files;
    int status;
    std::string out;
    std::string err;
  };
  const std::string short_err = "nodeapp: SHORT.APP: Input past end of file\n";
  const Case cases[] = {
      {ReportKind::text, {"JOHN1993.APP", "QUOTE.APP"}, 0, kSavedText + "\n" + kQuoteText, ""},
      {ReportKind::text, {"SHORT.APP", "JOHN1993.APP", "NONE.APP", "QUOTE.APP"}, 1,
       kSavedText + "\n" + kQuoteText, short_err + "nodeapp: NONE.APP: File not found\n"},
      {ReportKind::text, {"LF.APP"}, 0, kSavedText, ""},
      {ReportKind::text, {"DIR.APP"}, 1, "", "nodeapp: DIR.APP: Path/File access error\n"},
      {ReportKind::text, {"NOWHERE/X.APP"}, 1, "", "nodeapp: NOWHERE/X.APP: Path not found\n"},
      {ReportKind::json, {"SHORT.APP"}, 1, "[]\n", short_err},
      {ReportKind::json, {"JOHN1993.APP", "SHORT.APP"}, 1, kSavedJson, short_err},
      {ReportKind::csv, {"SHORT.APP", "JOHN1993.APP"}, 1, kCsvHeader + kSavedCsvRow, short_err},
      {ReportKind::csv, {}, 0, kCsvHeader, ""},
      {ReportKind::check, {"JOHN1993.APP", "QUOTE.APP"}, 0, "", ""},
      {ReportKind::check, {"SHORT.APP", "QUOTE.APP"}, 1, "", short_err},
      {ReportKind::check, {"JOHN1993.APP", "ODD.APP"}, 1, lines_of(kOddProblems), ""},
      {ReportKind::check, {}, 0, "", ""},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const auto& f : c.files) trace += f + " ";
    SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + ": " + trace);
    const Run r = run(c.kind, c.files);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(ApplicationReportTest, CheckNamesEachValueThatBreaksItsFieldsRules) {
  write_host_file(root / "BAD.APP",
                  file_of(values_with({{1, std::string(31, 'N')},
                                       {2, "4x"},
                                       {3, "12-31-60"},
                                       {4, "1 222 333 1993"},
                                       {8, "(555)"},
                                       {13, "96OO"},
                                       {16, "1/2"},
                                       {17, "1,000"},
                                       {11, "MAYBE"}})));
  const Run check = run(ReportKind::check, {"BAD.APP"});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out,
            "BAD.APP: Your Name: \"" + std::string(31, 'N') +
                "\" is 31 characters long; the field holds 30\n"
                "BAD.APP: Your Age: \"4x\": \"x\" at position 2 is not a blank or a digit\n"
                "BAD.APP: Birth Date: \"12-31-60\": position 3 holds \"-\" where the mask has \"/\"\n"
                "BAD.APP: Voice Phone Number: \"1 222 333 1993\": position 2 holds \" \" where the "
                "mask has \"-\"\n"
                "BAD.APP: BBS Phone Number: \"(555)\": \"(\" at position 1 is not a blank, digit, "
                "hyphen, full stop or slash\n"
                "BAD.APP: Crash Mail Support: \"MAYBE\" is 5 characters long; the field holds 3\n"
                "BAD.APP: MAX Baud Rate: \"96OO\": \"O\" at position 3 is not a blank or a digit\n"
                "BAD.APP: System Has Been Running: \"1/2\": position 3 holds \"2\" where the mask "
                "has \"/\"\n"
                "BAD.APP: Approx. Number of Users: \"1,000\": \",\" at position 2 is not a blank or "
                "a digit\n");
  // The values are still printed as they stand.
  const Run text = run(ReportKind::text, {"BAD.APP"});
  EXPECT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("Your Age: 4x\nBirth Date: 12-31-60\n"), std::string::npos);
}

TEST_F(ApplicationReportTest, TemplatesAndBlanksOfTheFormAreClean) {
  struct Case {
    int field;
    std::string value;
    bool clean;
  };
  const Case cases[] = {
      {3, "MM/DD/YY", true},  {3, "12/DD/YY", true},  {3, " 1/ 2/", true},  {3, "", true},
      {3, "12", true},        {3, "DD/MM/YY", false}, {3, "MM/DD/YYY", false},
      {3, "12/31/6O", false}, {16, "YY/MM", true},    {16, "YY/M1", true},  {16, "MM/YY", false},
      {4, " -   -   -", true},   {4, "1-222-333-1993", true}, {4, "1-222-333-19931", false},
      {2, " ", true},         {2, "  7", true},       {2, "-1", false},     {1, " ", true},
      {1, std::string(30, '~'), true}, {1, "\xff", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("field " + std::to_string(c.field) + " '" + c.value + "'");
    ApplicationRecord app;
    app.file = "X.APP";
    app.value[static_cast<std::size_t>(c.field)] = c.value;
    EXPECT_EQ(application_problems(app, Charset::utf8).empty(), c.clean);
  }
}

TEST(ApplicationReport, FileNamesThatAreNotUtf8StillGiveValidJsonAndCsv) {
  struct Case {
    std::string file;
    std::string utf8;
  };
  const Case cases[] = {
      {"A.APP", "A.APP"},
      {"Jos\xc3\xa9.APP", "Jos\xc3\xa9.APP"},               // UTF-8 stays
      {"Jos\x82.APP", "Jos\xef\xbf\xbd.APP"},               // a code page 437 name
      {"\xe2\x94", "\xef\xbf\xbd\xef\xbf\xbd"},              // cut short
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},              // an overlong "/"
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a surrogate
      {"a\"b\\c", "a\\\"b\\\\c"},                         // escaped as JSON
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ApplicationRecord app;
    app.file = c.file;
    const std::string json = applications_json(std::span<const ApplicationRecord>(&app, 1));
    EXPECT_EQ(json.substr(0, json.find(",\n")), "[\n  {\n    \"file\": \"" + c.utf8 + "\"");
  }
  ApplicationRecord app;
  app.file = "Jos\x82, \"x\".APP";
  const std::string csv = applications_csv(std::span<const ApplicationRecord>(&app, 1));
  EXPECT_EQ(csv.substr(kCsvHeader.size()), "\"Jos\xef\xbf\xbd, \"\"x\"\".APP\"" + std::string(20, ',') + "\r\n");
}

// Keys that type into the current field without moving separators: characters the field
// takes, in overtype mode, mixed with moves and erasing keys.
std::vector<std::string> random_keys_for(int type, std::mt19937& rng) {
  std::vector<std::string> keys;
  std::uniform_int_distribution<int> count(0, 45);
  std::uniform_int_distribution<int> code(32, 126);
  std::uniform_int_distribution<int> pick(0, 9);
  const std::string moves[] = {keys::kLeft, keys::kRight, keys::kHome, keys::kEnd,
                               keys::kBackspace, keys::kDel};
  for (int n = count(rng); n > 0; --n) {
    if (pick(rng) == 0) {
      keys.push_back(moves[static_cast<std::size_t>(pick(rng)) % std::size(moves)]);
      continue;
    }
    int c = code(rng);
    while (!field_accepts(type, static_cast<unsigned char>(c))) c = code(rng);
    keys.emplace_back(1, static_cast<char>(c));
  }
  return keys;
}

TEST(ApplicationReportRoundTrip, EveryFormTypedAndSavedReportsItsValuesAndChecksClean) {
  std::mt19937 rng(20261223);
  for (int form = 0; form < 60; ++form) {
    SCOPED_TRACE("form " + std::to_string(form));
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
      keys.push_back(keys::kDown);
    }
    rig.run(keys);
    const std::string name = derive_file_name(fields);
    write_application_file(pc.dos(), fields, name);

    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> files = {name};
    EXPECT_EQ(report_applications(ReportKind::check, pc.dos(), files, Charset::utf8, out, err), 0);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "");

    std::ostringstream text;
    EXPECT_EQ(report_applications(ReportKind::text, pc.dos(), files, Charset::utf8, text, err), 0);
    std::istringstream lines(text.str());
    std::string line;
    for (int k = 1; k <= kFieldCount; ++k) {
      ASSERT_TRUE(std::getline(lines, line));
      const std::string& v = fields.value[static_cast<std::size_t>(k)];
      EXPECT_EQ(line, std::string(report_label(k)) + (v.empty() ? "" : " " + v));
    }
    EXPECT_FALSE(std::getline(lines, line));
    EXPECT_EQ(err.str(), "");
  }
}

}  // namespace
}  // namespace nodeapp
