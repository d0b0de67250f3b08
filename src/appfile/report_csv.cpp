// --csv: a header row, then a row per application, in UTF-8 with CR LF line ends.
#include <ostream>
#include <string>

#include "appfile/application_report.h"
#include "appfile/report_writer.h"
#include "platform/cp437.h"

namespace nodeapp {
namespace {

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

}  // namespace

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

namespace {

// The header row at once, before any file is read.
class CsvWriter final : public ReportWriter {
 public:
  explicit CsvWriter(std::ostream& out) : out_(out) { out_ << csv_header(); }

  bool application(const ApplicationRecord& app) override {
    out_ << application_csv(app);
    return false;
  }

 private:
  std::ostream& out_;
};

}  // namespace

std::unique_ptr<ReportWriter> csv_writer(std::ostream& out) { return std::make_unique<CsvWriter>(out); }

}  // namespace nodeapp
