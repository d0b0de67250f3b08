#pragma once
// Inside the reports: what each of them (report_print.cpp, report_json.cpp, report_csv.cpp,
// report_check.cpp) makes of the applications that the reader (report_reader.cpp) hands
// it one at a time, and the pieces of text that more than one of them writes.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "appfile/application_report.h"
#include "platform/cp437.h"

namespace nodeapp {

// How many applications a report has had, for the check's summary.
struct ReportTally {
  std::size_t applications = 0;  // read, or named as unreadable
  std::size_t need_look = 0;     // unreadable, with a value cut, or with a problem --check found
};

// One report, written as the applications come.
class ReportWriter {
 public:
  virtual ~ReportWriter() = default;
  // Writes one application; true when the check found something that needs a second look.
  virtual bool application(const ApplicationRecord& app) = 0;
  // A file that could not be read, before the reader names it on standard error.
  virtual void unreadable(const std::string& /*file*/, const std::string& /*why*/) {}
  // After the last file: what closes the output, and the check's summary.
  virtual void finish(const ReportTally& /*tally*/) {}
};

std::unique_ptr<ReportWriter> print_writer(Charset charset, std::ostream& out);
std::unique_ptr<ReportWriter> json_writer(std::ostream& out);
std::unique_ptr<ReportWriter> csv_writer(std::ostream& out);
// The problems as lines in the charset, or (json) as a JSON array in UTF-8; the summary on err.
std::unique_ptr<ReportWriter> check_writer(bool json, Charset charset, std::ostream& out, std::ostream& err);

// A JSON array written an element at a time, "[]" when none came.
class JsonArray {
 public:
  // Opens the array or ends the element before; the element follows.
  void next(std::ostream& out);
  void close(std::ostream& out) const;

 private:
  bool empty_ = true;
};

inline std::uint8_t byte(char c) { return static_cast<std::uint8_t>(c); }

// A value as a reader sees it: every code as its glyph, in the charset of the output.
std::string shown(std::string_view cp437, Charset charset);

// A file name as given on the command line, made valid UTF-8: a byte that does not start or
// continue a well-formed sequence becomes U+FFFD.
std::string valid_utf8(std::string_view text);

std::string_view trim_blanks(std::string_view v);

// Whether the reader kept less of the field's value than the file holds.
bool value_cut(const ApplicationRecord& app, int field);
// "a value of N bytes, cut to M", as every report names a cut value.
std::string cut_text(const ApplicationRecord& app, int field);

// A JSON string of UTF-8 text: quotation mark, backslash and the control characters escaped,
// the C1 controls (U+0080 to U+009F, which a UTF-8 terminal obeys) too.
std::string json_string(std::string_view utf8);

// The "file" key of a JSON object. A name that is not UTF-8 shows there with U+FFFD for what is
// not, so "file_bytes" follows with its exact bytes in base64: the file can still be found.
std::string json_file_keys(std::string_view name, std::string_view separator);

}  // namespace nodeapp
