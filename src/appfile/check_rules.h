#pragma once
// The rules of --check as one table, a row per rule: the key it is named by, where it looks,
// the fields it looks at, its test and how its message is made. The manual (doc/nodeapp.1,
// under --check) and the README list the rules in the table's order.
#include <span>
#include <string>
#include <string_view>

#include "appfile/application_report.h"
#include "form/field_table.h"
#include "platform/cp437.h"

namespace nodeapp {

// The fields that tell one applicant from another (the duplicate rule).
inline constexpr int kNameField = 1;
inline constexpr int kVoicePhoneField = 4;
inline constexpr int kBbsPhoneField = 8;

// Where a rule looks, which is also when it is tested: the file, before its fields; then each
// field in turn, its value as read, then its form, then its answer, the first problem ending the
// field's tests (so that a field has at most one); then the files before it in the run. A file
// that could not be read has only its unread rule.
enum class RuleScope { file, value, form, answer, files, unread };

// What a rule of the file or of a field tests: for the file's rules, field 0 and empty values.
struct RuleSubject {
  const ApplicationRecord& app;
  int field;
  std::string_view value;   // as read
  std::string_view answer;  // as answer_of() gives it: empty for an untouched template
  std::string_view given;   // the answer without the blanks around it
};

struct CheckRuleRow {
  CheckRule rule;
  std::string_view key;
  RuleScope scope;
  bool (*looks_at)(int field);
  // Whether the subject breaks the rule; nullptr for the rules tested elsewhere: duplicate by
  // ApplicantRegister across the files, unreadable by the reader.
  bool (*broken)(const RuleSubject& subject);
  // The message of a subject that breaks it, made from the row's words, or nullptr.
  std::string (*message)(const RuleSubject& subject, std::string_view words, Charset charset);
  std::string_view words;
};

// Every rule, in the order of CheckRule.
std::span<const CheckRuleRow> check_rules();
const CheckRuleRow& check_rule(CheckRule rule);

}  // namespace nodeapp
