#pragma once
// Shared helpers of the application file tests.
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "form/field_table.h"
#include "platform/fake_platform.h"

namespace nodeapp::testing_support {

// What the field editor leaves on Ctrl F10: every value without trailing blanks.
inline void trim_values(FieldTable& fields) {
  for (int k = 1; k <= kFieldCount; ++k) {
    std::string& v = fields.value[static_cast<std::size_t>(k)];
    v.erase(v.find_last_not_of(' ') + 1);
  }
}

// The form as the editor returns it untouched.
inline FieldTable untouched_form() {
  FieldTable fields = create_field_table();
  init_field_table(fields);
  trim_values(fields);
  return fields;
}

inline std::string read_host_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_host_file(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::vector<std::string> directory_names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// A well-formed application file whose value of field k is "v<k>".
inline std::vector<std::string> numbered_lines() {
  std::vector<std::string> lines;
  for (int k = 1; k <= kFieldCount; ++k) {
    if (k != 6) lines.push_back("HEADER " + std::to_string(k));
    lines.push_back("v" + std::to_string(k));
  }
  return lines;
}

// Limits the size of files this process may write, with SIGXFSZ ignored so that a write past
// the limit fails with EFBIG: a disk that fills up, and one that even root cannot get past.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*old_handler_)(int) = nullptr;
};

// The character at a 1-based row and column of a presented frame.
inline std::string frame_text(const FakePlatform::Frame& f, int row, int col, int length) {
  std::string out;
  for (int i = 0; i < length; ++i)
    out += static_cast<char>(cell_char(f.video[static_cast<std::size_t>((row - 1) * kScreenCols + col - 1 + i)]));
  return out;
}

// The first presented frame that shows `text` at the place; nullptr when none did.
inline const FakePlatform::Frame* first_frame_showing(const FakePlatform& pc, int row, int col,
                                                      const std::string& text) {
  for (const auto& f : pc.frames) {
    if (frame_text(f, row, col, static_cast<int>(text.size())) == text) return &f;
  }
  return nullptr;
}

}  // namespace nodeapp::testing_support
