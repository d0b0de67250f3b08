#include "appfile/check_rules.h"

#include <iterator>
#include <string>

#include "appfile/report_writer.h"
#include "form/field_table.h"
#include "platform/text.h"

namespace nodeapp {
namespace {

// The fields a rule looks at.

bool every_field(int) { return true; }
bool no_field(int) { return false; }  // the file as a whole
bool required_field(int field) { return field_row(field).required; }
bool masked_field(int field) { return field_row(field).mask != nullptr; }
bool applicant_field(int field) { return field == kNameField || field == kVoicePhoneField || field == kBbsPhoneField; }
template <Answer kKind>
bool answers(int field) {
  return field_row(field).answer == kKind;
}

// The tests of the file and of its fields' values.

bool lf_alone(const RuleSubject& s) { return s.app.lf_line_ends; }
bool cut_by_reader(const RuleSubject& s) { return value_cut(s.app, s.field); }

// The tests of a field's form: width, characters, mask. The placeholder letters of the value
// the form starts the field with ("MM/DD/YY") may stand where they are: an untouched or partly
// typed field is what the form saves.

bool longer_than_field(const RuleSubject& s) {
  return s.value.size() > static_cast<std::size_t>(field_row(s.field).length);
}

// Where the first character stands that the field's type does not take; npos for none.
std::size_t foreign_character_at(const RuleSubject& s) {
  const FieldRow& row = field_row(s.field);
  const std::string_view initial = row.initial;
  for (std::size_t i = 0; i < s.value.size(); ++i) {
    const char c = s.value[i];
    if (!field_accepts(row.type, byte(c)) && !(i < initial.size() && initial[i] == c)) return i;
  }
  return std::string_view::npos;
}
bool foreign_character(const RuleSubject& s) { return foreign_character_at(s) != std::string_view::npos; }

// Where the first separator of the mask is missing; npos for none.
std::size_t missing_separator_at(const RuleSubject& s) {
  const char* const mask_or_none = field_row(s.field).mask;
  const std::string_view mask = mask_or_none != nullptr ? mask_or_none : "";
  for (std::size_t i = 0; i < s.value.size() && i < mask.size(); ++i) {
    if (mask_separator(mask[i]) && s.value[i] != mask[i]) return i;
  }
  return std::string_view::npos;
}
bool separator_missing(const RuleSubject& s) { return missing_separator_at(s) != std::string_view::npos; }

// The tests of a field's answer, by the kind of answer the field asks for; only missing looks
// at an answer that is not given.

bool all_digits(std::string_view v) {
  if (v.empty()) return false;
  for (char c : v) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The number in a group of a date of one or two digits (blanks around it allowed); -1 for none.
int group_number(std::string_view value, std::size_t at, std::size_t size) {
  if (at >= value.size()) return -1;
  const std::string_view group = trim_blanks(value.substr(at, size));
  if (group.empty() || group.size() > 2 || !all_digits(group)) return -1;
  return std::stoi(std::string(group));
}

bool is_date(std::string_view v) {
  const int month = group_number(v, 0, 2);
  const int day = group_number(v, 3, 2);
  const int year = group_number(v, 6, 2);
  if (month < 1 || month > 12 || day < 1 || year < 0 || v.size() > 8) return false;
  constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && day == 29) return year % 4 == 0;
  return day <= kDays[month - 1];
}

bool is_year_month(std::string_view v) {
  const int month = group_number(v, 3, 2);
  return group_number(v, 0, 2) >= 0 && month >= 1 && month <= 12 && v.size() <= 5;
}

// A group of the phone mask " -   -   -    " left empty, while another holds digits.
bool phone_group_empty(std::string_view v) {
  constexpr std::size_t kStart[] = {0, 2, 6, 10};
  constexpr std::size_t kSize[] = {1, 3, 3, 4};
  for (std::size_t g = 0; g < 4; ++g) {
    if (kStart[g] >= v.size() || trim_blanks(v.substr(kStart[g], kSize[g])).empty()) return true;
  }
  return false;
}

bool not_given(const RuleSubject& s) { return s.given.empty(); }
bool no_date(const RuleSubject& s) { return !s.given.empty() && !is_date(s.answer); }
bool no_year_month(const RuleSubject& s) { return !s.given.empty() && !is_year_month(s.answer); }
bool group_empty(const RuleSubject& s) { return !s.given.empty() && phone_group_empty(s.answer); }
bool not_a_number(const RuleSubject& s) { return !s.given.empty() && !all_digits(s.given); }
bool neither_yes_nor_no(const RuleSubject& s) {
  const std::string upper = to_upper(s.given);
  return !s.given.empty() && upper != "YES" && upper != "NO";
}

// The messages.

// Appended rather than "literal" + string here and below, on which GCC 12 at -O3 warns falsely.
std::string quoted(std::string_view cp437, Charset charset) {
  std::string q = "\"";
  q += shown(cp437, charset);
  q += '"';
  return q;
}

std::string words_alone(const RuleSubject&, std::string_view words, Charset) { return std::string(words); }

std::string answer_and_words(const RuleSubject& s, std::string_view words, Charset charset) {
  return quoted(s.answer, charset) += words;
}

std::string length_and_width(const RuleSubject& s, std::string_view, Charset charset) {
  return quoted(s.value, charset) + " is " + std::to_string(s.value.size()) + " characters long; the field holds " +
         std::to_string(field_row(s.field).length);
}

std::string character_and_position(const RuleSubject& s, std::string_view, Charset charset) {
  const std::size_t i = foreign_character_at(s);
  const char c = s.value[i];
  std::string text = quoted(s.value, charset) + ": " + quoted(std::string_view(&c, 1), charset);
  if (byte(c) < 32 || byte(c) > 126) text += " (code " + std::to_string(byte(c)) + ")";
  text += " at position " + std::to_string(i + 1) + " is not ";
  text += field_type_takes(field_row(s.field).type);
  return text;
}

std::string separator_and_position(const RuleSubject& s, std::string_view, Charset charset) {
  const std::size_t i = missing_separator_at(s);
  const char separator = field_row(s.field).mask[i];
  return quoted(s.value, charset) + ": position " + std::to_string(i + 1) + " holds " +
         quoted(s.value.substr(i, 1), charset) + " where the mask has \"" + separator + "\"";
}

std::string bytes_kept(const RuleSubject& s, std::string_view, Charset) { return cut_text(s.app, s.field); }

using S = RuleScope;

constexpr CheckRuleRow kRules[] = {
    // rule and key                               scope       fields it looks at            test
    //   message: made by, from its words
    {CheckRule::missing, "missing",               S::answer,  required_field,               not_given,
     words_alone, "required answer missing"},
    {CheckRule::too_long, "too_long",             S::form,    every_field,                  longer_than_field,
     length_and_width, ""},
    {CheckRule::character, "character",           S::form,    every_field,                  foreign_character,
     character_and_position, ""},
    {CheckRule::mask, "mask",                     S::form,    masked_field,                 separator_missing,
     separator_and_position, ""},
    {CheckRule::date, "date",                     S::answer,  answers<Answer::date>,        no_date,
     answer_and_words, " is no date (MM/DD/YY: month 1-12, a day of that month)"},
    {CheckRule::year_month, "year_month",         S::answer,  answers<Answer::year_month>,  no_year_month,
     answer_and_words, " is no year and month (YY/MM: month 1-12)"},
    {CheckRule::phone_group, "phone_group",       S::answer,  answers<Answer::phone>,       group_empty,
     answer_and_words, " has an empty group"},
    {CheckRule::yes_no, "yes_no",                 S::answer,  answers<Answer::yes_no>,      neither_yes_nor_no,
     answer_and_words, " is neither YES nor NO"},
    {CheckRule::number, "number",                 S::answer,  answers<Answer::number>,      not_a_number,
     answer_and_words, " is not a number"},
    {CheckRule::cut, "cut",                       S::value,   every_field,                  cut_by_reader,
     bytes_kept, ""},
    {CheckRule::lf_line_ends, "lf_line_ends",     S::file,    no_field,                     lf_alone,
     words_alone, "lines end in LF alone; read as the lines they are"},
    // Tested by ApplicantRegister; the message names the earlier file and what matched.
    {CheckRule::duplicate, "duplicate",           S::files,   applicant_field,              nullptr,
     nullptr, "the same applicant as"},
    // The reader's: the message is its reason.
    {CheckRule::unreadable, "unreadable",         S::unread,  no_field,                     nullptr,
     nullptr, ""},
};

constexpr bool in_rule_order() {
  for (std::size_t i = 0; i < std::size(kRules); ++i) {
    if (static_cast<std::size_t>(kRules[i].rule) != i) return false;
  }
  return true;
}
static_assert(in_rule_order(), "check_rule() finds a rule's row by its number");

}  // namespace

std::span<const CheckRuleRow> check_rules() { return kRules; }

const CheckRuleRow& check_rule(CheckRule rule) { return kRules[static_cast<std::size_t>(rule)]; }

std::string_view rule_key(CheckRule rule) { return check_rule(rule).key; }

}  // namespace nodeapp
