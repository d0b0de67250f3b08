#include "appfile/application_report.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>

#include "appfile/application_file.h"
#include "platform/cp437.h"
#include "platform/host_file.h"
#include "platform/shell_quote.h"
#include "platform/text.h"
#include "platform/utf8.h"

namespace nodeapp {
namespace {

std::uint8_t byte(char c) { return static_cast<std::uint8_t>(c); }

// A value as a reader sees it: every code as its glyph, in the charset of the output.
std::string shown(std::string_view cp437, Charset charset) {
  std::string out;
  for (char c : cp437) {
    if (charset == Charset::utf8) {
      out += cp437_utf8(byte(c));
    } else {
      out += cp437_plain_byte(byte(c), charset);
    }
  }
  return out;
}

// The character a code stands for in UTF-8 for data output: ASCII, control codes included,
// stays itself; codes from 128 up are their code page 437 characters.
std::string data_utf8(std::string_view cp437) {
  std::string out;
  for (char c : cp437) {
    if (byte(c) < 128) {
      out += c;
    } else {
      out += cp437_utf8(byte(c));
    }
  }
  return out;
}

// A file name as given on the command line, made valid UTF-8: a byte that does not start or
// continue a well-formed sequence becomes U+FFFD.
std::string valid_utf8(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t size = utf8_character_at(text, i).size;
    if (size == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text.substr(i, size));
      i += size;
    }
  }
  return out;
}

// A JSON string of UTF-8 text: quotation mark, backslash and the control characters escaped,
// the C1 controls (U+0080 to U+009F, which a UTF-8 terminal obeys) too.
std::string json_string(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (byte(c) == 0xC2 && i + 1 < utf8.size() && byte(utf8[i + 1]) < 0xA0) {
      out += "\\u00";
      out += kHex[byte(utf8[i + 1]) >> 4];
      out += kHex[byte(utf8[i + 1]) & 0xF];
      ++i;
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte(c) < 0x20 || byte(c) == 0x7F) {
          out += "\\u00";
          out += kHex[byte(c) >> 4];
          out += kHex[byte(c) & 0xF];
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// The bytes in base64 (RFC 4648, padded), which any script can turn back into them.
std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) group = (group << 8) | (k < n ? byte(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(group >> (18 - 6 * k)) & 0x3F] : '=';
  }
  return out;
}

// The "file" key of a JSON object. A name that is not UTF-8 shows there with U+FFFD for what is
// not, so "file_bytes" follows with its exact bytes in base64: the file can still be found.
std::string json_file_keys(std::string_view name, std::string_view separator) {
  const std::string utf8 = valid_utf8(name);
  std::string out = "\"file\": " + json_string(utf8);
  if (utf8 != name) (((out += separator) += "\"file_bytes\": \"") += base64(name)) += '"';
  return out;
}

// A file name as text for the data outputs: valid UTF-8, with the controls (C0, DEL and C1)
// of the name as code page 437 glyphs or U+FFFD, so that none reaches a terminal.
std::string safe_name(std::string_view name) {
  std::string out;
  const std::string utf8 = valid_utf8(name);
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const std::uint8_t b = byte(utf8[i]);
    if (b < 0x20 || b == 0x7f) {
      out += cp437_utf8(b);
    } else if (b == 0xc2 && i + 1 < utf8.size() && byte(utf8[i + 1]) < 0xa0) {
      out += "\xEF\xBF\xBD";  // a C1 control
      ++i;
    } else {
      out += utf8[i];
    }
  }
  return out;
}

// A CSV field: one a spreadsheet would run as a formula gets an apostrophe in front, so that it
// is shown as the text it is; quoted when it holds a comma or a quotation mark (control
// characters, CR and LF among them, are glyphs by now).
std::string csv_field(std::string text) {
  if (!text.empty() && std::string_view("=+-@").find(text[0]) != std::string_view::npos) text.insert(0, 1, '\'');
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Appended rather than "literal" + string here and below, on which GCC 12 at -O3 warns falsely.
std::string quoted(std::string_view cp437, Charset charset) {
  std::string q = "\"";
  q += shown(cp437, charset);
  q += '"';
  return q;
}

std::string_view trim_blanks(std::string_view v) {
  const std::size_t first = v.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return v.substr(first, v.find_last_not_of(' ') - first + 1);
}

std::string_view trim_trailing_blanks(std::string_view v) {
  const std::size_t last = v.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : v.substr(0, last + 1);
}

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

// What is wrong with the value by the field's type and mask, or empty. The placeholder letters
// of the value the form starts the field with ("MM/DD/YY") may stand where they are: an
// untouched or partly typed field is what the form saves.
Problem format_problem(const std::string& value, int k, Charset charset) {
  const FieldRow& row = field_row(k);
  const std::string_view initial = row.initial;
  const std::string_view mask = row.mask != nullptr ? row.mask : "";
  const auto length = static_cast<std::size_t>(row.length);
  if (value.size() > length) {
    return {k, CheckRule::too_long,
            quoted(value, charset) + " is " + std::to_string(value.size()) + " characters long; the field holds " +
                std::to_string(length)};
  }
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (field_accepts(row.type, byte(c)) || (i < initial.size() && initial[i] == c)) continue;
    std::string text = quoted(value, charset) + ": " + quoted(std::string_view(&c, 1), charset);
    if (byte(c) < 32 || byte(c) > 126) text += " (code " + std::to_string(byte(c)) + ")";
    text += " at position " + std::to_string(i + 1) + " is not ";
    text += field_type_takes(row.type);
    return {k, CheckRule::character, text};
  }
  for (std::size_t i = 0; i < value.size() && i < mask.size(); ++i) {
    if (mask_separator(mask[i]) && value[i] != mask[i]) {
      return {k, CheckRule::mask,
              quoted(value, charset) + ": position " + std::to_string(i + 1) + " holds " +
                  quoted(value.substr(i, 1), charset) + " where the mask has \"" + mask[i] + "\""};
    }
  }
  return {k, CheckRule::missing, ""};
}

// What the answer must be, by the kind the field asks for; an empty text when it is that.
Problem answer_problem(const ApplicationRecord& app, int k, Charset charset) {
  const FieldRow& row = field_row(k);
  const std::string_view answer = answer_of(app, k);
  const std::string_view given = trim_blanks(answer);
  if (given.empty()) return {k, CheckRule::missing, row.required ? "required answer missing" : ""};
  const std::string q = quoted(answer, charset);
  switch (row.answer) {
    case Answer::text: break;
    case Answer::number:
      if (!all_digits(given)) return {k, CheckRule::number, q + " is not a number"};
      break;
    case Answer::date:
      if (!is_date(answer)) return {k, CheckRule::date, q + " is no date (MM/DD/YY: month 1-12, a day of that month)"};
      break;
    case Answer::year_month:
      if (!is_year_month(answer)) return {k, CheckRule::year_month, q + " is no year and month (YY/MM: month 1-12)"};
      break;
    case Answer::phone:
      if (phone_group_empty(answer)) return {k, CheckRule::phone_group, q + " has an empty group"};
      break;
    case Answer::yes_no: {
      const std::string upper = to_upper(given);
      if (upper != "YES" && upper != "NO") return {k, CheckRule::yes_no, q + " is neither YES nor NO"};
      break;
    }
  }
  return {k, CheckRule::missing, ""};
}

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

std::string cut_text(const ApplicationRecord& app, int k) {
  const auto f = static_cast<std::size_t>(k);
  return "a value of " + std::to_string(app.length[f]) + " bytes, cut to " + std::to_string(app.value[f].size());
}

}  // namespace

std::string_view field_key(int field) { return field_row(field).key; }

// A line without a label of its own (the second address line) is reported under the label of
// the field it continues.
std::string_view report_label(int field) {
  if (field < 1 || field > kFieldCount) return "";
  for (int k = field; k >= 1; --k) {
    if (const char* label = field_label(k)) return label;
  }
  return "";
}

std::string_view answer_of(const ApplicationRecord& app, int field) {
  const std::string& v = app.value[static_cast<std::size_t>(field)];
  const FieldRow& row = field_row(field);
  if (row.mask != nullptr && !v.empty() && trim_trailing_blanks(v) == trim_trailing_blanks(row.initial)) return {};
  return v;
}

std::string application_text(const ApplicationRecord& app, Charset charset) {
  std::string out = "==> ";
  out += shell_quoted(app.file, charset);
  out += " <==\n";
  for (int k = 1; k <= kFieldCount; ++k) {
    const std::string_view v = answer_of(app, k);
    out += report_label(k);
    if (!v.empty()) (out += ' ') += shown(v, charset);
    out += '\n';
  }
  return out;
}

std::string application_json(const ApplicationRecord& app) {
  std::string out = "  {\n    " + json_file_keys(app.file, ",\n    ");
  for (int k = 1; k <= kFieldCount; ++k) {
    out += ",\n    " + json_string(field_key(k)) + ": " + json_string(data_utf8(answer_of(app, k)));
  }
  return out + "\n  }";
}

std::string csv_header() {
  std::string out = "file";
  for (int k = 1; k <= kFieldCount; ++k) (out += ',') += field_key(k);
  return out + "\r\n";
}

std::string application_csv(const ApplicationRecord& app) {
  std::string out = csv_field(safe_name(app.file));
  for (int k = 1; k <= kFieldCount; ++k) (out += ',') += csv_field(shown(answer_of(app, k), Charset::utf8));
  return out + "\r\n";
}

std::string_view rule_key(CheckRule rule) {
  switch (rule) {
    case CheckRule::missing: return "missing";
    case CheckRule::too_long: return "too_long";
    case CheckRule::character: return "character";
    case CheckRule::mask: return "mask";
    case CheckRule::date: return "date";
    case CheckRule::year_month: return "year_month";
    case CheckRule::phone_group: return "phone_group";
    case CheckRule::yes_no: return "yes_no";
    case CheckRule::number: return "number";
    case CheckRule::cut: return "cut";
    case CheckRule::lf_line_ends: return "lf_line_ends";
    case CheckRule::duplicate: return "duplicate";
    case CheckRule::unreadable: return "unreadable";
  }
  return "";
}

std::vector<Problem> application_problems(const ApplicationRecord& app, Charset charset) {
  std::vector<Problem> problems;
  if (app.lf_line_ends) {
    problems.push_back({0, CheckRule::lf_line_ends, "lines end in LF alone; read as the lines they are"});
  }
  for (int k = 1; k <= kFieldCount; ++k) {
    const auto f = static_cast<std::size_t>(k);
    if (app.length[f] > app.value[f].size()) {
      problems.push_back({k, CheckRule::cut, cut_text(app, k)});
      continue;
    }
    Problem p = format_problem(app.value[f], k, charset);
    if (p.text.empty()) p = answer_problem(app, k, charset);
    if (!p.text.empty()) problems.push_back(std::move(p));
  }
  return problems;
}

std::string_view ApplicantRegister::name(std::size_t file) const {
  const std::size_t start = file == 0 ? 0 : entries_[file - 1].name_end;
  return std::string_view(names_).substr(start, entries_[file].name_end - start);
}

std::string_view ApplicantRegister::key(std::size_t file, bool bbs) const {
  const std::size_t start = bbs ? entries_[file].key_end : file == 0 ? 0 : entries_[file - 1].bbs_end;
  const std::size_t end = bbs ? entries_[file].bbs_end : entries_[file].key_end;
  return std::string_view(keys_).substr(start, end - start);
}

namespace {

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
    const std::string who = name_key(answer_of(app, 1));
    const std::string phone = digits_of(answer_of(app, 4));
    return who.empty() || phone.empty() ? std::string() : who + '\n' + phone;
  }();
  names_ += app.file;
  keys_ += name_and_phone;
  const auto key_end = static_cast<std::uint32_t>(keys_.size());
  keys_ += digits_of(answer_of(app, 8));
  entries_.push_back({static_cast<std::uint32_t>(names_.size()), key_end, static_cast<std::uint32_t>(keys_.size())});
  const std::size_t me = entries_.size() - 1;
  const long same_person = earlier(by_name_and_phone_, key(me, false), false);
  const long same_bbs = earlier(by_bbs_phone_, key(me, true), true);

  std::vector<Problem> problems;
  auto line = [&](long file, bool person, bool bbs) {
    std::string text = "the same applicant as " + shell_quoted(name(static_cast<std::size_t>(file)), charset) + " (";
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

// The reader's input from a host file, up to the most an application takes: a device, a pipe
// or standard input may never end. Past that the file is too long.
class HostInput final : public ByteInput {
 public:
  explicit HostInput(HostFile& file) : file_(file), left_(largest_application_bytes()) {}
  int get() override {
    if (left_ == 0) {
      too_long_ = too_long_ || file_.get() >= 0;
      return -1;
    }
    --left_;
    return file_.get();
  }
  bool too_long() const { return too_long_; }

 private:
  HostFile& file_;
  std::size_t left_;
  bool too_long_ = false;
};

// One report being written: each application goes out as it comes.
class Report {
 public:
  Report(ReportKind kind, Charset charset, std::ostream& out, std::ostream& err)
      : kind_(kind), charset_(charset), out_(out), err_(err) {
    if (kind_ == ReportKind::csv) out_ << csv_header();
  }

  void application(const ApplicationRecord& app) {
    ++applications_;
    bool look = false;
    for (int k = 1; k <= kFieldCount; ++k) {
      if (app.length[static_cast<std::size_t>(k)] > app.value[static_cast<std::size_t>(k)].size()) {
        message(app.file, std::string(report_label(k)) + " " + cut_text(app, k));
        failed_ = true;
        look = true;
      }
    }
    switch (kind_) {
      case ReportKind::text:
        if (!first_) out_ << '\n';
        out_ << application_text(app, charset_);
        break;
      case ReportKind::json:
        out_ << (first_ ? "[\n" : ",\n") << application_json(app);
        break;
      case ReportKind::csv:
        out_ << application_csv(app);
        break;
      case ReportKind::check:
      case ReportKind::check_json: {
        // JSON is UTF-8, whatever the locale.
        const Charset texts = kind_ == ReportKind::check_json ? Charset::utf8 : charset_;
        std::vector<Problem> problems = application_problems(app, texts);
        std::vector<Problem> twice = applicants_.add(app, texts);
        problems.insert(problems.end(), twice.begin(), twice.end());
        for (const Problem& p : problems) write_problem(app.file, p);
        look = look || !problems.empty();
        break;
      }
    }
    if (kind_ == ReportKind::text || kind_ == ReportKind::json) first_ = false;
    if (look) ++need_look_;
    out_.flush();
  }

  // A file that could not be read, and why.
  void failure(const std::string& file, const std::string& why) {
    ++applications_;
    ++need_look_;
    failed_ = true;
    if (kind_ == ReportKind::check_json) write_problem(file, {0, CheckRule::unreadable, why});
    message(file, why);
    out_.flush();
  }

  int finish() {
    if (kind_ == ReportKind::json || kind_ == ReportKind::check_json) out_ << (first_ ? "[]\n" : "\n]\n");
    out_.flush();
    if (kind_ == ReportKind::check || kind_ == ReportKind::check_json) {
      // The noun goes by the applications read; the verb is singular for one that needs a look
      // or one read ("1 of 12 applications needs", "0 of 1 application needs", "0 of 12 need").
      const bool one = need_look_ == 1 || applications_ == 1;
      err_ << "nodeapp: " << need_look_ << " of " << applications_
           << (applications_ == 1 ? " application " : " applications ") << (one ? "needs" : "need")
           << " a second look\n";
    }
    return failed_ || need_look_ > 0 ? 1 : 0;
  }

  void message(const std::string& file, const std::string& text) {
    out_.flush();
    err_ << "nodeapp: " << shell_quoted(file, charset_) << ": " << text << '\n';
    err_.flush();
  }

 private:
  void write_problem(const std::string& file, const Problem& p) {
    if (kind_ == ReportKind::check) {
      out_ << problem_line(file, p, charset_);
      return;
    }
    out_ << (first_ ? "[\n" : ",\n") << "  {" << json_file_keys(file, ", ")
         << ", \"field\": " << (p.field == 0 ? std::string("null") : json_string(field_key(p.field)))
         << ", \"rule\": " << json_string(rule_key(p.rule)) << ", \"message\": " << json_string(p.text) << "}";
    first_ = false;
  }

  ReportKind kind_;
  Charset charset_;
  std::ostream& out_;
  std::ostream& err_;
  bool first_ = true;
  bool failed_ = false;
  std::size_t applications_ = 0;
  std::size_t need_look_ = 0;
  ApplicantRegister applicants_;
};

// Reads the application in the open file; an empty text, or why it could not be read.
std::string read_open_file(HostFile& file, ApplicationRecord& app) {
  ApplicationLines lines;
  HostInput input(file);
  const bool complete = read_application_lines(input, lines);
  if (file.error() != 0) return std::strerror(file.error());
  if (input.too_long()) {
    return "too long for an application (more than " + std::to_string(largest_application_bytes()) + " bytes)";
  }
  if (!complete) return "Input past end of file";
  app.value = std::move(lines.value);
  app.length = lines.length;
  app.lf_line_ends = lines.lf_line_ends;
  return {};
}

void report_file(Report& report, HostFile& file, const std::string& dir, const std::string& path) {
  ApplicationRecord app;
  app.file = path;
  const int open_error = file.open(dir, path);
  std::string why = open_error != 0 ? std::strerror(open_error) : read_open_file(file, app);
  file.close();
  if (why.empty()) {
    report.application(app);
  } else {
    report.failure(path, why);
  }
}

}  // namespace

int report_applications(ReportKind kind, const std::string& dir, std::span<const std::string> operands,
                        Charset charset, std::ostream& out, std::ostream& err) {
  Report report(kind, charset, out, err);
  HostFile file;
  std::vector<std::string> names;
  for (const std::string& operand : operands) {
    ApplicationRecord app;
    app.file = operand;
    std::string why;
    if (operand == "-") {
      file.open_standard_input();
      why = read_open_file(file, app);
    } else if (const int open_error = file.open(dir, operand); open_error != 0) {
      why = std::strerror(open_error);
    } else {
      why = read_open_file(file, app);
      if (file.error() == EISDIR) {
        // A folder: its application files, in name order.
        const int list_error = file.list_applications(names);
        if (list_error != 0) {
          report.failure(operand, std::strerror(list_error));
        } else if (names.empty()) {
          report.failure(operand, "no *.APP file in this folder");
        }
        for (const std::string& name : names) report_file(report, file, dir, host_path_in(operand, name));
        continue;
      }
    }
    file.close();
    if (why.empty()) {
      report.application(app);
    } else {
      report.failure(operand, why);
    }
  }
  return report.finish();
}

}  // namespace nodeapp
