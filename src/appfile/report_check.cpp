// --check and --check --json: the problems of each application by the table of rules
// (check_rules.h), those across the files by the register of applicants, and the summary.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "appfile/application_report.h"
#include "appfile/check_rules.h"
#include "appfile/report_writer.h"
#include "platform/host_file.h"
#include "platform/shell_quote.h"
#include "platform/text.h"

namespace nodeapp {
namespace {

// The rules of a field in the order they are tested: by scope (its value as read, its form,
// its answer), within a scope in the table's order.
const std::vector<const CheckRuleRow*>& field_rules() {
  static const std::vector<const CheckRuleRow*> rules = [] {
    std::vector<const CheckRuleRow*> out;
    for (RuleScope scope : {RuleScope::value, RuleScope::form, RuleScope::answer}) {
      for (const CheckRuleRow& row : check_rules()) {
        if (row.scope == scope) out.push_back(&row);
      }
    }
    return out;
  }();
  return rules;
}

Problem problem_of(const CheckRuleRow& row, const RuleSubject& subject, Charset charset) {
  return {subject.field, row.rule, row.message(subject, row.words, charset)};
}

// The first rule the field breaks, if any.
std::optional<Problem> field_problem(const ApplicationRecord& app, int k, Charset charset) {
  const std::string_view answer = answer_of(app, k);
  const RuleSubject subject{app, k, app.value[static_cast<std::size_t>(k)], answer, trim_blanks(answer)};
  for (const CheckRuleRow* row : field_rules()) {
    if (row->looks_at(k) && row->broken(subject)) return problem_of(*row, subject, charset);
  }
  return std::nullopt;
}

}  // namespace

std::vector<Problem> application_problems(const ApplicationRecord& app, Charset charset) {
  std::vector<Problem> problems;
  const RuleSubject file{app, 0, {}, {}, {}};
  for (const CheckRuleRow& row : check_rules()) {
    if (row.scope == RuleScope::file && row.broken(file)) problems.push_back(problem_of(row, file, charset));
  }
  for (int k = 1; k <= kFieldCount; ++k) {
    if (std::optional<Problem> p = field_problem(app, k, charset)) problems.push_back(std::move(*p));
  }
  return problems;
}

std::string problem_line(const std::string& file, const Problem& problem, Charset charset) {
  std::string line = shell_quoted(file, charset);
  line += ": ";
  if (problem.field != 0) (line += report_label(problem.field)) += ' ';
  line += problem.text;
  line += " [";
  line += rule_key(problem.rule);
  return line + "]\n";
}

namespace {

// The name or a phone number as compared between files: letters in upper case and blanks
// between words as one, or the digits alone.
std::string name_key(std::string_view name) {
  std::string out;
  for (char c : trim_blanks(name)) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += upper_char(c);
  }
  return out;
}

std::string digits_of(std::string_view phone) {
  std::string out;
  for (char c : phone) {
    if (c >= '0' && c <= '9') out += c;
  }
  return out;
}

// A path without the names that leave it where it is ("./A.APP", "in//A.APP" are "A.APP",
// "in/A.APP"; on Windows "in\A.APP" is "in/A.APP" too), so that one file given twice in two
// such spellings is not taken for two. Links and ".." are left as they stand.
std::string plain_path(std::string_view path) {
  std::string out;
  if (!path.empty() && host_path_separator(path.front())) out += '/';
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t end = at;
    while (end < path.size() && !host_path_separator(path[end])) ++end;
    const std::string_view name = path.substr(at, end - at);
    if (!name.empty() && name != ".") {
      if (!out.empty() && out.back() != '/') out += '/';
      out += name;
    }
    at = end + 1;
  }
  return out;
}

}  // namespace

std::string_view ApplicantRegister::name(std::size_t file) const {
  const std::size_t start = file == 0 ? 0 : entries_[file - 1].name_end;
  return std::string_view(names_).substr(start, entries_[file].name_end - start);
}

std::string_view ApplicantRegister::key(std::size_t file, bool bbs) const {
  const std::size_t start = bbs ? entries_[file].key_end : file == 0 ? 0 : entries_[file - 1].bbs_end;
  const std::size_t end = bbs ? entries_[file].bbs_end : entries_[file].key_end;
  return std::string_view(keys_).substr(start, end - start);
}

long ApplicantRegister::earlier(std::unordered_map<std::uint64_t, std::uint32_t>& seen, std::string_view k,
                                bool bbs) {
  const std::size_t me = entries_.size() - 1;
  if (k.empty()) return -1;
  const auto [at, added] = seen.try_emplace(std::hash<std::string_view>{}(k), static_cast<std::uint32_t>(me));
  if (added) return -1;
  // Another key with the same hash is no match; the same file named twice is none either.
  if (key(at->second, bbs) != k || plain_path(name(at->second)) == plain_path(name(me))) return -1;
  return at->second;
}

std::vector<Problem> ApplicantRegister::add(const ApplicationRecord& app, Charset charset) {
  const std::string name_and_phone = [&] {
    const std::string who = name_key(answer_of(app, kNameField));
    const std::string phone = digits_of(answer_of(app, kVoicePhoneField));
    return who.empty() || phone.empty() ? std::string() : who + '\n' + phone;
  }();
  names_ += app.file;
  keys_ += name_and_phone;
  const auto key_end = static_cast<std::uint32_t>(keys_.size());
  keys_ += digits_of(answer_of(app, kBbsPhoneField));
  entries_.push_back({static_cast<std::uint32_t>(names_.size()), key_end, static_cast<std::uint32_t>(keys_.size())});
  const std::size_t me = entries_.size() - 1;
  const long same_person = earlier(by_name_and_phone_, key(me, false), false);
  const long same_bbs = earlier(by_bbs_phone_, key(me, true), true);

  std::vector<Problem> problems;
  auto line = [&](long file, bool person, bool bbs) {
    std::string text(check_rule(CheckRule::duplicate).words);
    text += ' ';
    text += shell_quoted(name(static_cast<std::size_t>(file)), charset);
    text += " (";
    if (person) text += "same name and voice phone";
    if (person && bbs) text += ", ";
    if (bbs) text += "same BBS phone";
    problems.push_back({0, CheckRule::duplicate, text + ")"});
  };
  if (same_person >= 0 && same_person == same_bbs) {
    line(same_person, true, true);
  } else {
    if (same_person >= 0) line(same_person, true, false);
    if (same_bbs >= 0) line(same_bbs, false, true);
  }
  return problems;
}

namespace {

// A line per problem in the charset, or (json) an object per problem in UTF-8, whatever the
// locale; then the summary on standard error.
class CheckWriter final : public ReportWriter {
 public:
  CheckWriter(bool json, Charset charset, std::ostream& out, std::ostream& err)
      : json_(json), charset_(charset), texts_(json ? Charset::utf8 : charset), out_(out), err_(err) {}

  bool application(const ApplicationRecord& app) override {
    std::vector<Problem> problems = application_problems(app, texts_);
    std::vector<Problem> twice = applicants_.add(app, texts_);
    problems.insert(problems.end(), twice.begin(), twice.end());
    for (const Problem& p : problems) write_problem(app.file, p);
    return !problems.empty();
  }

  // Only JSON has a place for it; the reader names it on standard error for both.
  void unreadable(const std::string& file, const std::string& why) override {
    if (json_) write_problem(file, {0, CheckRule::unreadable, why});
  }

  // The noun goes by the applications read; the verb is singular for one that needs a look or
  // one read ("1 of 12 applications needs", "0 of 1 application needs", "0 of 12 need").
  void finish(const ReportTally& tally) override {
    if (json_) problems_.close(out_);
    out_.flush();
    const bool one = tally.need_look == 1 || tally.applications == 1;
    err_ << "nodeapp: " << tally.need_look << " of " << tally.applications
         << (tally.applications == 1 ? " application " : " applications ") << (one ? "needs" : "need")
         << " a second look\n";
  }

 private:
  void write_problem(const std::string& file, const Problem& p) {
    if (!json_) {
      out_ << problem_line(file, p, charset_);
      return;
    }
    problems_.next(out_);
    out_ << "  {" << json_file_keys(file, ", ")
         << ", \"field\": " << (p.field == 0 ? std::string("null") : json_string(field_key(p.field)))
         << ", \"rule\": " << json_string(rule_key(p.rule)) << ", \"message\": " << json_string(p.text) << "}";
  }

  bool json_;
  Charset charset_;
  Charset texts_;  // of the problems' messages
  std::ostream& out_;
  std::ostream& err_;
  JsonArray problems_;
  ApplicantRegister applicants_;
};

}  // namespace

std::unique_ptr<ReportWriter> check_writer(bool json, Charset charset, std::ostream& out, std::ostream& err) {
  return std::make_unique<CheckWriter>(json, charset, out, err);
}

}  // namespace nodeapp
