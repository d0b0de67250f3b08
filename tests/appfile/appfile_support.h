#pragma once
// Shared helpers of the application file tests.
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "form/field_table.h"
#include "screen/screen.h"
#include "screen/window_stack.h"
#include "support/fake_platform.h"
#include "support/frames.h"
#include "support/host_files.h"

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

// The untouched form with some fields filled in: {field number, value}.
inline FieldTable form_with(std::initializer_list<std::pair<int, std::string>> values) {
  FieldTable fields = untouched_form();
  for (const auto& [k, v] : values) fields.value[static_cast<std::size_t>(k)] = v;
  return fields;
}

// The form window, as it stands open between two actions of the main loop.
inline void open_form_window(Screen& s) { open_window(s, 2, 3, 22, 75, 3, 2, 2, -1); }

inline std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// `prefix` followed by the number. Appended rather than "literal" + string, on which GCC 12
// at -O3 gives a false -Wrestrict warning.
inline std::string numbered(std::string prefix, int k) {
  prefix += std::to_string(k);
  return prefix;
}

// The 39 lines of a well-formed application file from its 20 values, with header lines that
// say nothing: the reader does not look at them.
inline std::vector<std::string> file_lines(const std::vector<std::string>& values) {
  std::vector<std::string> lines;
  for (int k = 1; k <= kFieldCount; ++k) {
    if (k != 6) lines.push_back(numbered("HEADER ", k));
    lines.push_back(values[static_cast<std::size_t>(k - 1)]);
  }
  return lines;
}

// The 20 values, blank but for those given: {field number, value}.
inline std::vector<std::string> values_with(std::initializer_list<std::pair<int, std::string>> set) {
  std::vector<std::string> values(kFieldCount);
  for (const auto& [k, v] : set) values[static_cast<std::size_t>(k - 1)] = v;
  return values;
}

// A well-formed application file whose value of field k is "v<k>".
inline std::vector<std::string> numbered_lines() {
  std::vector<std::string> values;
  for (int k = 1; k <= kFieldCount; ++k) values.push_back(numbered("v", k));
  return file_lines(values);
}

#ifndef _WIN32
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
#endif

}  // namespace nodeapp::testing_support
