// The reader every report shares: it walks the operands and the folders among them, reads each
// file and hands the application to the report's writer (report_writer.h); it names on standard
// error the files that cannot be read and the values cut, and counts for the exit status.
#include <cerrno>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "appfile/application_file.h"
#include "appfile/application_report.h"
#include "appfile/report_writer.h"
#include "platform/host_file.h"
#include "platform/shell_quote.h"

namespace nodeapp {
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

std::unique_ptr<ReportWriter> writer_for(ReportKind kind, Charset charset, std::ostream& out, std::ostream& err) {
  switch (kind) {
    case ReportKind::text: return print_writer(charset, out);
    case ReportKind::json: return json_writer(out);
    case ReportKind::csv: return csv_writer(out);
    case ReportKind::check: return check_writer(false, charset, out, err);
    case ReportKind::check_json: return check_writer(true, charset, out, err);
  }
  return nullptr;
}

// One report being written: each application goes out as it comes. What every report does is
// here: the count, the exit status, and naming on standard error the files that could not be
// read and the values cut.
class Report {
 public:
  Report(ReportKind kind, Charset charset, std::ostream& out, std::ostream& err)
      : writer_(writer_for(kind, charset, out, err)), charset_(charset), out_(out), err_(err) {}

  void application(const ApplicationRecord& app) {
    ++tally_.applications;
    bool look = false;
    for (int k = 1; k <= kFieldCount; ++k) {
      if (value_cut(app, k)) {
        message(app.file, std::string(report_label(k)) + " " + cut_text(app, k));
        failed_ = true;
        look = true;
      }
    }
    if (writer_->application(app)) look = true;
    if (look) ++tally_.need_look;
    out_.flush();
  }

  // A file that could not be read, and why.
  void failure(const std::string& file, const std::string& why) {
    ++tally_.applications;
    ++tally_.need_look;
    failed_ = true;
    writer_->unreadable(file, why);
    message(file, why);
    out_.flush();
  }

  int finish() {
    writer_->finish(tally_);
    out_.flush();
    return failed_ || tally_.need_look > 0 ? 1 : 0;
  }

 private:
  void message(const std::string& file, const std::string& text) {
    out_.flush();
    err_ << "nodeapp: " << shell_quoted(file, charset_) << ": " << text << '\n';
    err_.flush();
  }

  std::unique_ptr<ReportWriter> writer_;
  Charset charset_;
  std::ostream& out_;
  std::ostream& err_;
  bool failed_ = false;
  ReportTally tally_;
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

// One file of a folder, read and handed to the report, or named with why it could not be.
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
