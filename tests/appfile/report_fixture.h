#pragma once
// What the report tests share: the fixture's folder of applications, and the helpers that make
// files and the lines a report gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "appfile/application_file.h"
#include "appfile/application_report.h"
#include "appfile/appfile_support.h"
#include "platform/dos.h"
#include "support/host_files.h"

namespace nodeapp::testing_support {

inline std::string file_of(const std::vector<std::string>& values) { return crlf_lines(file_lines(values)); }

// The heading --print gives each application.
inline std::string heading(const std::string& file) { return "==> " + file + " <==\n"; }

// Code page 437 letters and box lines, control bytes (a bell, a tab, LF inside a line and a CR
// right after one, DEL) and a NUL the reader drops.
inline const std::string kOddBytes = file_of(values_with({{1, "Jos\x82 M\x81ller"},
                                                          {2, "4\x07"},
                                                          {5, "\xC9\xCD\xBB"},
                                                          {6, "a\nb\n\rc"},
                                                          {7, "X\tY"},
                                                          {10, "\x7f"},
                                                          {12, std::string("A\0B", 3)}}));

// Commas, quotation marks, leading and trailing blanks, a date typed only in part and an
// untouched phone number, which is no answer.
inline const std::string kQuoteBytes = file_of(values_with({{1, "Smith, \"Bo\""},
                                                            {3, "12/DD/YY"},
                                                            {4, " -   -   -"},
                                                            {5, "  12 Main St."},
                                                            {7, "a\"b"},
                                                            {9, "x  "}}));

class ApplicationReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const FieldTable saved = form_with({{1, "JOHN SMITH"},       {2, "42"},
                                        {3, "12/31/60"},         {4, "1-222-333-1993"},
                                        {5, "12 Main Street"},   {6, "Springfield"},
                                        {7, "The Hub BBS"},      {8, "1-222-333-4444"},
                                        {9, "Wildcat! 3.0"},     {10, "FrontDoor"},
                                        {11, "YES"},             {12, "USRobotics"},
                                        {13, "9600"},            {14, "NO"},
                                        {15, "24 hours"},        {16, "02/06"},
                                        {17, "150"},             {18, "NO"},
                                        {19, "1:234/5"},         {20, "FidoNet 1:234/6"}});
    write_application_file(dos, saved, derive_file_name(saved));
    saved_bytes = read_host_file(root / "JOHN1993.APP");
    write_host_file(root / "ODD.APP", kOddBytes);
    write_host_file(root / "QUOTE.APP", kQuoteBytes);
    // Cut inside line 31, and a file whose lines end in LF alone, which is read all the same.
    write_host_file(root / "SHORT.APP", saved_bytes.substr(0, saved_bytes.find("02/06")));
    std::string lf_only = saved_bytes;
    for (std::size_t at; (at = lf_only.find('\r')) != std::string::npos;) lf_only.erase(at, 1);
    write_host_file(root / "LF.APP", lf_only);
    std::filesystem::create_directory(root / "DIR.APP");
  }

  struct Run {
    int status;
    std::string out;
    std::string err;
  };

  Run run(ReportKind kind, std::vector<std::string> files, Charset charset = Charset::utf8) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = report_applications(kind, root.string(), files, charset, out, err);
    return {status, out.str(), err.str()};
  }

  FakePlatform pc;
  Dos& dos = pc.dos();
  std::filesystem::path root = pc.drive_c();
  std::string saved_bytes;
};

inline std::string lines_of(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// The summary a check ends with.
inline std::string summary(int need, int of) {
  return "nodeapp: " + std::to_string(need) + " of " + std::to_string(of) +
         (of == 1 ? " application " : " applications ") + (need == 1 || of == 1 ? "needs" : "need") + " a second look\n";
}

// Whether the value of field k breaks a rule of the field's type, mask or width.
inline bool format_problem_in(const std::vector<Problem>& problems, int k) {
  for (const Problem& p : problems) {
    const bool format = p.rule == CheckRule::too_long || p.rule == CheckRule::character || p.rule == CheckRule::mask;
    if (format && (k == 0 || p.field == k)) return true;
  }
  return false;
}

}  // namespace nodeapp::testing_support
