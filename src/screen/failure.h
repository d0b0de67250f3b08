#pragma once
// The failures that end the program through the general failure path, and their messages.
#include <exception>
#include <string>

#include "platform/dos.h"

namespace nodeapp {

enum class FailureCode {
  illegal_function_call,
  out_of_memory,
  out_of_string_space,
  file_not_found,
  disk_full,
  input_past_end,
  bad_file_name,
  permission_denied,
  too_many_files,
  path_file_access_error,
  path_not_found,
  disk_not_ready,
  unprintable,
};

const char* failure_message(FailureCode code);
FailureCode failure_from_dos(DosError err);

// Thrown where a failure happens; the shell catches it and runs report_failure.
class Failure : public std::exception {
 public:
  Failure(FailureCode code, std::string where) : code_(code), where_(std::move(where)) {}
  FailureCode code() const { return code_; }
  const std::string& where() const { return where_; }
  const char* what() const noexcept override { return failure_message(code_); }

 private:
  FailureCode code_;
  std::string where_;
};

[[noreturn]] void raise_failure(FailureCode code, std::string where);

}  // namespace nodeapp
