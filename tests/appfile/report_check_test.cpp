// --check: its lines, its summary, and what each rule finds in a whole file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appfile/application_report.h"
#include "appfile/report_fixture.h"
#include "support/host_files.h"

namespace nodeapp {
namespace {

using namespace testing_support;

// The summary's noun goes by the number of applications; its verb is singular for one that needs
// a look or one read.
TEST_F(ApplicationReportTest, TheSummaryReadsRightInTheSingular) {
  // The files are names under the fixture's root, and the summary is the whole error stream. For
  // SHORT.APP that includes the line about the failed read, which comes before the count.
  struct Case {
    std::vector<std::string> files;
    std::string summary;
  };
  // The noun follows the total and the verb the count: 1 of 2 gives "applications needs", 0 of 2
  // gives "applications need", and a total of 1 always gives "needs". A file that can't be read
  // counts as one that needs a look. JOHN1993.APP under two spellings of its path counts as two
  // applications, neither of which needs a look.
  const Case cases[] = {
      {{"JOHN1993.APP"}, "nodeapp: 0 of 1 application needs a second look\n"},
      {{"QUOTE.APP"}, "nodeapp: 1 of 1 application needs a second look\n"},
      {{"SHORT.APP"}, "nodeapp: SHORT.APP: Input past end of file\nnodeapp: 1 of 1 application needs a second look\n"},
      {{"JOHN1993.APP", "./JOHN1993.APP"}, "nodeapp: 0 of 2 applications need a second look\n"},
      {{"JOHN1993.APP", "QUOTE.APP"}, "nodeapp: 1 of 2 applications needs a second look\n"},
      {{"QUOTE.APP", "ODD.APP", "JOHN1993.APP"}, "nodeapp: 2 of 3 applications need a second look\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    EXPECT_EQ(run(ReportKind::check, c.files).err, c.summary);
    // The JSON form has to leave the error stream exactly as the plain form does; what it writes
    // to the output stream isn't compared here.
    EXPECT_EQ(run(ReportKind::check_json, c.files).err, c.summary);
  }
}

TEST_F(ApplicationReportTest, CheckNamesEachValueThatBreaksItsFieldsRules) {
  // The map's order doesn't matter: field 11 is given last, yet its line is expected between those
  // of fields 9 and 13. Required fields left out of the map, such as 7 and 14, give the lines
  // about a missing answer.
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
  // Each field gives one line at most, for the first rule it breaks. "MAYBE" is too long and also
  // neither YES nor NO, but only its length is reported; "12-31-60" has a second hyphen at
  // position 6, but only position 3 is named. Positions count from 1.
  EXPECT_EQ(check.out,
            "BAD.APP: Your Name: \"" + std::string(31, 'N') +
                "\" is 31 characters long; the field holds 30 [too_long]\n"
                "BAD.APP: Your Age: \"4x\": \"x\" at position 2 is not a blank or a digit [character]\n"
                "BAD.APP: Birth Date: \"12-31-60\": position 3 holds \"-\" where the mask has \"/\" [mask]\n"
                "BAD.APP: Voice Phone Number: \"1 222 333 1993\": position 2 holds \" \" where the "
                "mask has \"-\" [mask]\n"
                "BAD.APP: BBS Name: required answer missing [missing]\n"
                "BAD.APP: BBS Phone Number: \"(555)\": \"(\" at position 1 is not a blank, digit, "
                "hyphen, full stop or slash [character]\n"
                "BAD.APP: Current BBS Software: required answer missing [missing]\n"
                "BAD.APP: Crash Mail Support: \"MAYBE\" is 5 characters long; the field holds 3 [too_long]\n"
                "BAD.APP: MAX Baud Rate: \"96OO\": \"O\" at position 3 is not a blank or a digit [character]\n"
                "BAD.APP: MNP Support: required answer missing [missing]\n"
                "BAD.APP: System Has Been Running: \"1/2\": position 3 holds \"2\" where the mask "
                "has \"/\" [mask]\n"
                "BAD.APP: Approx. Number of Users: \"1,000\": \",\" at position 2 is not a blank or "
                "a digit [character]\n"
                "BAD.APP: Are you applying to be a HUB: required answer missing [missing]\n");
  // The values are still printed as they stand.
  const Run text = run(ReportKind::text, {"BAD.APP"});
  // Only the check turns bad values into status 1; the text report of the same file ends with 0.
  EXPECT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("Your Age: 4x\nBirth Date: 12-31-60\n"), std::string::npos);
}

// Every answer rule of --check, each with values that break it and values that keep it: the
// saved application with one value changed gives that one line, or none.
TEST_F(ApplicationReportTest, EachAnswerRuleWithAFileThatBreaksItAndOneThatDoesNot) {
  struct Case {
    // Numbered from 1, as on the form.
    int field;
    std::string value;
    std::string line;  // after "X.APP: Label: "; empty for a clean file
  };
  // These endings follow the quoted value, so a row adds only its own value in front.
  const std::string no_date = " is no date (MM/DD/YY: month 1-12, a day of that month) [date]";
  const std::string no_month = " is no year and month (YY/MM: month 1-12) [year_month]";
  const std::string missing = "required answer missing [missing]";
  // An untouched template counts as empty: it is missing in a required field (4, 8) and passes in
  // an optional one (3, 16). A date typed in part, "12/DD/YY", is no date. Blanks may stand for
  // leading zeros, as in " 1/ 2/60". February 29 passes in 60, which is divisible by 4, and fails
  // in 61. In "5-551-234-" the group after the last hyphen is empty, while the short last group of
  // "1-555-333-1" is enough.
  const Case cases[] = {
      {1, "", missing},
      {1, "   ", missing},
      {1, "J", ""},
      {4, " -   -   -", missing},
      {4, " -   -   -    ", missing},
      {4, "", missing},
      {7, "", missing},
      {8, " -   -   -", missing},
      {9, "", missing},
      {11, "", missing},
      {14, " ", missing},
      {18, "", missing},
      {2, "", ""},  // not required
      {3, "MM/DD/YY", ""},
      {16, "YY/MM", ""},
      {3, "13/32/99", "\"13/32/99\"" + no_date},
      {3, "07//0/43", "\"07//0/43\"" + no_date},
      {3, "00/10/60", "\"00/10/60\"" + no_date},
      {3, "04/31/60", "\"04/31/60\"" + no_date},
      {3, "02/29/61", "\"02/29/61\"" + no_date},
      {3, "12/DD/YY", "\"12/DD/YY\"" + no_date},
      {3, "12/31", "\"12/31\"" + no_date},
      {3, "02/29/60", ""},
      {3, " 1/ 2/60", ""},
      {3, "04/30/00", ""},
      {16, "02/13", "\"02/13\"" + no_month},
      {16, "02/00", "\"02/00\"" + no_month},
      {16, "02/MM", "\"02/MM\"" + no_month},
      {16, "99/12", ""},
      {4, "5-551-234-", "\"5-551-234-\" has an empty group [phone_group]"},
      {4, " -555-333-1993", "\" -555-333-1993\" has an empty group [phone_group]"},
      {8, "1-555-   -4444", "\"1-555-   -4444\" has an empty group [phone_group]"},
      {8, "1-555-333-1", ""},
      {11, "NOS", "\"NOS\" is neither YES nor NO [yes_no]"},
      {14, "Y", "\"Y\" is neither YES nor NO [yes_no]"},
      {18, "N0", "\"N0\" is neither YES nor NO [yes_no]"},
      {11, "yes", ""},
      {14, "No", ""},
      {18, " NO", ""},
      {2, "4 2", "\"4 2\" is not a number [number]"},
      {17, "1 000", "\"1 000\" is not a number [number]"},
      {2, " 42", ""},
      {17, "0", ""},
  };
  // These answers break no rule by themselves, so a line in the report can come only from the one
  // value a row changes. Field k stands at index k - 1.
  const std::vector<std::string> saved = {"JOHN SMITH", "42", "12/31/60", "1-222-333-1993", "12 Main Street",
                                          "Springfield", "The Hub BBS", "1-222-333-4444", "Wildcat! 3.0",
                                          "FrontDoor", "YES", "USRobotics", "9600", "NO", "24 hours", "02/06",
                                          "150", "NO", "1:234/5", "FidoNet 1:234/6"};
  for (const Case& c : cases) {
    SCOPED_TRACE("field " + std::to_string(c.field) + " '" + c.value + "'");
    std::vector<std::string> values = saved;
    values[static_cast<std::size_t>(c.field - 1)] = c.value;
    // X.APP is overwritten for each row.
    write_host_file(root / "X.APP", file_of(values));
    const Run check = run(ReportKind::check, {"X.APP"});
    // The whole output is compared, so a second line about the same value, or one about another
    // field, fails the row too. The label already ends in its colon.
    EXPECT_EQ(check.out, c.line.empty() ? "" : "X.APP: " + std::string(report_label(c.field)) + " " + c.line + "\n");
    EXPECT_EQ(check.status, c.line.empty() ? 0 : 1);
    EXPECT_EQ(check.err, summary(c.line.empty() ? 0 : 1, 1));
  }
}

// The same applicant twice among the files: one line on the later file, naming the earlier one
// once, whichever of the two keys match; names and numbers compare as a reader would.
TEST_F(ApplicationReportTest, TheSameApplicantTwiceIsNamedOnce) {
  // Each required field has an answer and the optional ones are empty or valid, so the reports on
  // files A to E hold nothing but duplicate lines.
  const std::vector<std::string> john = {"JOHN SMITH", "42", "12/31/60", "1-222-333-1993", "", "", "The Hub BBS",
                                         "1-222-333-4444", "Wildcat! 3.0", "", "YES", "", "", "NO", "", "YY/MM", "",
                                         "NO", "", ""};
  // Starts from a fresh copy of john each time, so changes to one file don't carry over to the
  // next. The keys are field numbers from 1.
  auto with = [&](std::initializer_list<std::pair<int, std::string>> changes) {
    std::vector<std::string> v = john;
    for (const auto& [k, value] : changes) v[static_cast<std::size_t>(k - 1)] = value;
    return file_of(v);
  };
  // The first file read is the one that later lines name: C also shares its BBS phone with B, yet
  // only A is named.
  write_host_file(root / "A.APP", with({}));
  write_host_file(root / "B.APP", with({{1, "john  smith "}}));                      // both keys
  write_host_file(root / "C.APP", with({{1, "JANE DOE"}, {4, "1-999-999-9999"}}));  // the BBS phone
  write_host_file(root / "D.APP", with({{8, "1-555-555-5555"}}));                   // name and phone
  // Shares neither key with an earlier file, as its name and both phones differ, so it gives no
  // line.
  write_host_file(root / "E.APP", with({{1, "JANE ROE"}, {4, "1-888-888-8888"}, {8, "1-777-777-7777"}}));
  // A.APP comes again at the end. The same path isn't a duplicate of itself, but it still counts,
  // which makes six applications in the summary.
  const Run check = run(ReportKind::check, {"A.APP", "B.APP", "C.APP", "D.APP", "E.APP", "A.APP"});
  EXPECT_EQ(check.out,
            "B.APP: the same applicant as A.APP (same name and voice phone, same BBS phone) [duplicate]\n"
            "C.APP: the same applicant as A.APP (same BBS phone) [duplicate]\n"
            "D.APP: the same applicant as A.APP (same name and voice phone) [duplicate]\n");
  EXPECT_EQ(check.err, summary(3, 6));
  EXPECT_EQ(check.status, 1);
  // Untouched or empty numbers are no key.
  write_host_file(root / "F.APP", file_of(values_with({{4, " -   -   -"}, {8, " -   -   -"}})));
  // F and G are identical, so only the rule about untouched numbers keeps them from matching.
  // Their other required answers are missing and give lines of their own, hence the search for the
  // tag alone.
  write_host_file(root / "G.APP", file_of(values_with({{4, " -   -   -"}, {8, " -   -   -"}})));
  EXPECT_EQ(run(ReportKind::check, {"F.APP", "G.APP"}).out.find("[duplicate]"), std::string::npos);
  // One file in other spellings of its path is still one applicant.
  EXPECT_EQ(run(ReportKind::check, {"A.APP", "./A.APP", ".//A.APP"}).out.find("[duplicate]"), std::string::npos);
}

TEST_F(ApplicationReportTest, TemplatesAndBlanksOfTheFormAreClean) {
  struct Case {
    int field;
    std::string value;
    // True if no width, character or mask rule is broken. Other rules don't count here: "12/DD/YY"
    // is true although the date rule refuses it, and so is a blank name although a name is
    // required.
    bool clean;
  };
  // Template letters pass only in their own places: "YY/M1" fits the mask, "MM/YY" doesn't. A name
  // of 30 characters just fills its field.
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
    // The record is built in memory instead of read from a file, and its values are indexed by the
    // field number itself, without the - 1 that the vectors of values need.
    ApplicationRecord app;
    app.file = "X.APP";
    app.value[static_cast<std::size_t>(c.field)] = c.value;
    EXPECT_EQ(!format_problem_in(application_problems(app, Charset::utf8), c.field), c.clean);
  }
}

}  // namespace
}  // namespace nodeapp
