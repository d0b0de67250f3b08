#pragma once
// Applications read without the form, for the network's coordinator: listed as text, exported
// as JSON or CSV, or checked for what needs a second look. Files are named by their host paths;
// each is written out as soon as it is read, so memory stays flat however many there are. The
// reader is report_reader.cpp; each report is a file of its own: report_print.cpp,
// report_json.cpp, report_csv.cpp, report_check.cpp (its rules in check_rules.cpp).
#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <span>
#include <unordered_map>
#include <vector>

#include "form/field_table.h"
#include "platform/cp437.h"

namespace nodeapp {

// The stable snake_case key of a field in JSON and CSV ("name", "birth_date"); fields 1 to 20.
std::string_view field_key(int field);

// The label a field is reported under: the form's own, "Address:" for both address lines.
std::string_view report_label(int field);

// One application file as read: the name it was given by and its 20 values (index 0 unused),
// code page 437 bytes as they stand in the file.
struct ApplicationRecord {
  std::string file;
  std::array<std::string, kFieldCount + 1> value;
  std::array<std::size_t, kFieldCount + 1> length{};  // in the file; more than the value when cut
  bool lf_line_ends = false;                          // read with LF as the line end
};

// The answer a value gives: empty for a masked field's untouched template ("MM/DD/YY",
// " -   -   -", "YY/MM", with or without trailing blanks), else the value.
std::string_view answer_of(const ApplicationRecord& app, int field);

// The file's name heading the fields, then "Label: answer" for each field, one line each, in
// the charset: control characters as their glyphs, and outside UTF-8 the charset's own
// characters or ASCII look-alikes.
std::string application_text(const ApplicationRecord& app, Charset charset);

// One JSON object: "file" first and then the field keys in field order; UTF-8, indented as an
// element of the report's array.
std::string application_json(const ApplicationRecord& app);

// The CSV header row ("file" and the field keys) and one application's row; UTF-8, CR LF line
// ends, control characters as their code page 437 glyphs, a field quoted when it holds a comma
// or a quotation mark, and one that a spreadsheet would take as a formula (=, +, -, @ first)
// led by an apostrophe.
std::string csv_header();
std::string application_csv(const ApplicationRecord& app);

// What --check looks for; each problem names its rule by the key. Each rule is a row of the
// table in check_rules.h, which tests it and makes its message, in this order.
enum class CheckRule {
  missing,       // a required answer is not given
  too_long,      // longer than the field
  character,     // a character the field's type does not take
  mask,          // a separator of the mask missing
  date,          // not a month 1-12 and a day that fits it
  year_month,    // not a year and a month 1-12
  phone_group,   // a phone number with a group left empty
  yes_no,        // neither YES nor NO
  number,        // not a number
  cut,           // longer than the reader keeps: cut
  lf_line_ends,  // the lines ended in LF alone; read as lines all the same
  duplicate,     // the same applicant as in a file before
  unreadable,    // the file could not be read (JSON only: the text goes to standard error)
};
std::string_view rule_key(CheckRule rule);

struct Problem {
  int field = 0;  // 0: the file as a whole
  CheckRule rule = CheckRule::missing;
  std::string text;  // in the charset of the output
};

// The problems of one application on its own: at most one per field (its format first: width,
// characters, mask; then what its answer must be), and the file's own.
std::vector<Problem> application_problems(const ApplicationRecord& app, Charset charset);

// Applicants seen so far in one run: the same name and voice phone, or the same BBS phone, as
// an earlier file is one problem naming that file, however many of the two match. Kept packed,
// so that a run over many files stays small: the names and keys one after another in one text
// each, and a table from each key's hash to the file that first gave it.
class ApplicantRegister {
 public:
  std::vector<Problem> add(const ApplicationRecord& app, Charset charset);

 private:
  struct Entry {
    std::uint32_t name_end;  // where the file's name ends in names_
    std::uint32_t key_end;   // where its name-and-phone key ends in keys_, then its BBS phone key
    std::uint32_t bbs_end;
  };
  std::string_view name(std::size_t file) const;
  std::string_view key(std::size_t file, bool bbs) const;
  // The earlier file that gave this key, or -1.
  long earlier(std::unordered_map<std::uint64_t, std::uint32_t>& seen, std::string_view key, bool bbs);

  std::string names_;
  std::string keys_;
  std::vector<Entry> entries_;
  std::unordered_map<std::uint64_t, std::uint32_t> by_name_and_phone_;
  std::unordered_map<std::uint64_t, std::uint32_t> by_bbs_phone_;
};

// "FILE: Label: text [rule]", or "FILE: text [rule]" for the file as a whole.
std::string problem_line(const std::string& file, const Problem& problem, Charset charset);

enum class ReportKind { text, json, csv, check, check_json };

// Reads every operand in turn and writes the report on `out`, each application as it is read.
// An operand is a host path (relative ones from `dir`, the working directory when empty); a
// folder stands for its *.APP files in any letter case, in name order; "-" is one application
// on standard input. A file that cannot be read is named on `err` with the host's error text
// and left out. A check ends with "N of M applications need a second look" on `err`. The exit
// status: 1 when a file failed, a value was cut or (for a check) anything needs a second look.
int report_applications(ReportKind kind, const std::string& dir, std::span<const std::string> operands,
                        Charset charset, std::ostream& out, std::ostream& err);

}  // namespace nodeapp
