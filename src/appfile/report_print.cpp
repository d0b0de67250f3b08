// --print: each application as plain text in the locale's charset.
#include <ostream>
#include <string>

#include "appfile/application_report.h"
#include "appfile/report_writer.h"
#include "platform/shell_quote.h"

namespace nodeapp {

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

namespace {

// The applications one after another, a blank line between two.
class PrintWriter final : public ReportWriter {
 public:
  PrintWriter(Charset charset, std::ostream& out) : charset_(charset), out_(out) {}

  bool application(const ApplicationRecord& app) override {
    if (!first_) out_ << '\n';
    out_ << application_text(app, charset_);
    first_ = false;
    return false;
  }

 private:
  Charset charset_;
  std::ostream& out_;
  bool first_ = true;
};

}  // namespace

std::unique_ptr<ReportWriter> print_writer(Charset charset, std::ostream& out) {
  return std::make_unique<PrintWriter>(charset, out);
}

}  // namespace nodeapp
