#pragma once
// Applications read without the form: listed as text, exported as JSON or CSV, or checked
// against the rules of their fields.
#include <array>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "form/field_table.h"
#include "platform/cp437.h"

namespace nodeapp {

class Dos;

// The stable snake_case key of a field in JSON and CSV ("name", "birth_date"); fields 1 to 20.
std::string_view field_key(int field);

// The label a field is reported under: the form's own, "Address:" for both address lines.
std::string_view report_label(int field);

// One application file as read: the name it was given by and its 20 values (index 0 unused),
// code page 437 bytes as they stand in the file.
struct ApplicationRecord {
  std::string file;
  std::array<std::string, kFieldCount + 1> value;
};

// Reads with the reader the load operation uses; a file it cannot take raises Failure.
ApplicationRecord read_application(Dos& dos, const std::string& path);

// "Label: value" for each field, one line each, in the charset: control characters as their
// glyphs, and outside UTF-8 the charset's own characters or ASCII look-alikes.
std::string application_text(const ApplicationRecord& app, Charset charset);

// One JSON array of objects, "file" first and then the field keys in field order; UTF-8.
std::string applications_json(std::span<const ApplicationRecord> apps);

// A header row of "file" and the field keys, then a row per application; UTF-8, CR LF line
// ends, a field quoted when it holds a comma, a quotation mark, a CR or a LF.
std::string applications_csv(std::span<const ApplicationRecord> apps);

// One "FILE: Label: problem" line per value that breaks its field's rules: longer than the
// field, a character its type does not take where the form's initial value does not have it,
// or a separator of its mask missing.
std::vector<std::string> application_problems(const ApplicationRecord& app, Charset charset);

enum class ReportKind { text, json, csv, check };

// Reads every file in turn and writes the report on `out`; a file that cannot be read is
// named on `err` ("nodeapp: X.APP: Input past end of file") and left out. The exit status:
// 1 when a file failed or (for check) any value broke its rules, else 0.
int report_applications(ReportKind kind, Dos& dos, std::span<const std::string> files,
                        Charset charset, std::ostream& out, std::ostream& err);

}  // namespace nodeapp
