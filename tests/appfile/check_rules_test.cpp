#include "appfile/check_rules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "appfile/application_file.h"
#include "appfile/application_report.h"

namespace nodeapp {
namespace {

std::vector<std::string> table_keys() {
  std::vector<std::string> keys;
  for (const CheckRuleRow& row : check_rules()) keys.emplace_back(row.key);
  return keys;
}

std::string file_text(const char* path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The rules the manual lists under --check: the tags of the list after "The rules:", one rule
// (".B missing") or several (".BR too_long \", \" character") each.
std::vector<std::string> manual_rules(const std::string& manual) {
  std::istringstream lines(manual);
  std::string line;
  while (std::getline(lines, line) && line != "The rules:") {
  }
  std::vector<std::string> rules;
  if (!std::getline(lines, line) || line != ".RS") return rules;
  while (std::getline(lines, line) && line != ".RE") {
    if (line != ".TP" || !std::getline(lines, line)) continue;
    // The macro, then the names with the quoted words between them (", ").
    bool quoted = false;
    std::string name;
    for (char c : line.substr(line.find(' ') + 1) + ' ') {
      if (c == '"') {
        quoted = !quoted;
      } else if (!quoted && c != ' ') {
        name += c;
      } else if (!name.empty()) {
        rules.push_back(name);
        name.clear();
      }
    }
  }
  return rules;
}

// The rules the README names in its sentence "The rules: `missing` (...), `too_long`, ...".
std::vector<std::string> readme_rules(const std::string& readme) {
  std::vector<std::string> rules;
  const std::size_t start = readme.find("The rules: ");
  if (start == std::string::npos) return rules;
  std::size_t end = readme.find(". ", start);
  end = std::min(end, readme.find(".\n", start));
  const std::string sentence = readme.substr(start, end - start);
  for (std::size_t at = sentence.find('`'); at != std::string::npos; at = sentence.find('`', at + 1)) {
    const std::size_t close = sentence.find('`', at + 1);
    const std::string name = sentence.substr(at + 1, close - at - 1);
    if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") == std::string::npos) rules.push_back(name);
    at = close;
  }
  return rules;
}

TEST(CheckRules, TheManualAndTheReadmeListTheTablesRulesInItsOrder) {
  EXPECT_EQ(manual_rules(file_text(NODEAPP_MANUAL)), table_keys());
  EXPECT_EQ(readme_rules(file_text(NODEAPP_README)), table_keys());
}

// Each row is the row of its rule, and one tested here has its test and its message; the
// rules of the run and of the reader are tested there.
TEST(CheckRules, EachRowIsItsRulesAndTheTestedOnesCanBeTested) {
  for (const CheckRuleRow& row : check_rules()) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(&check_rule(row.rule), &row);
    EXPECT_EQ(rule_key(row.rule), row.key);
    const bool tested_here = row.scope != RuleScope::files && row.scope != RuleScope::unread;
    EXPECT_EQ(row.broken != nullptr, tested_here);
    EXPECT_EQ(row.message != nullptr, tested_here);
  }
}

// A field that breaks several rules has the one problem of the first: its value as read, then
// its form (width, characters, mask), then its answer; the order of the table within each.
TEST(CheckRules, AFieldHasTheProblemOfItsFirstBrokenRuleOnly) {
  struct Case {
    int field;
    std::string value;
    std::size_t length;  // in the file; 0: the value's own
    const char* rule;    // nullptr: none
  };
  const Case cases[] = {
      {1, std::string(40, '\x01'), kMaxValueBytes + 1, "cut"},  // also too long, and characters
      {11, "MAYBE", 0, "too_long"},                             // also neither YES nor NO
      {3, "12/31/60X", 0, "too_long"},                          // also a character, no date
      {3, "1x-31-60", 0, "character"},                          // also the mask, no date
      {3, "12-31-60", 0, "mask"},                               // also no date
      {3, "13/31/60", 0, "date"},
      {2, "4x", 0, "character"},  // also not a number
      {2, "4 2", 0, "number"},
      {4, " -   -   -", 0, "missing"},  // untouched: no answer, not an empty group
      {4, "5-551-234-", 0, "phone_group"},
      {16, "13/13", 0, "year_month"},
      {2, " ", 0, nullptr},  // not required: no answer is no problem
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("field " + std::to_string(c.field) + " '" + c.value + "'");
    ApplicationRecord app;
    app.file = "X.APP";
    const std::vector<std::string> saved = {"JOHN SMITH", "42", "12/31/60", "1-222-333-1993", "", "",
                                            "The Hub BBS", "1-222-333-4444", "Wildcat! 3.0", "", "YES", "",
                                            "", "NO", "", "02/06", "", "NO", "", ""};
    for (int k = 1; k <= kFieldCount; ++k) app.value[static_cast<std::size_t>(k)] = saved[static_cast<std::size_t>(k - 1)];
    const auto f = static_cast<std::size_t>(c.field);
    app.value[f] = c.value;
    for (int k = 1; k <= kFieldCount; ++k) app.length[static_cast<std::size_t>(k)] = app.value[static_cast<std::size_t>(k)].size();
    if (c.length != 0) app.length[f] = c.length;
    const std::vector<Problem> problems = application_problems(app, Charset::utf8);
    if (c.rule == nullptr) {
      EXPECT_TRUE(problems.empty());
      continue;
    }
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].field, c.field);
    EXPECT_EQ(rule_key(problems[0].rule), c.rule);
  }
}

}  // namespace
}  // namespace nodeapp
