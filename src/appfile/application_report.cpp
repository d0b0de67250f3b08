#include "appfile/application_report.h"

#include <string>

#include "form/field_table.h"

// What every report takes from an application: its fields' keys, labels and answers. The
// reader is report_reader.cpp; each report is a file of its own (report_writer.h).

namespace nodeapp {
namespace {

std::string_view trim_trailing_blanks(std::string_view v) {
  const std::size_t last = v.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : v.substr(0, last + 1);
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

}  // namespace nodeapp
