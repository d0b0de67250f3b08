#include "screen/failure.h"

namespace nodeapp {

const char* failure_message(FailureCode code) {
  switch (code) {
    case FailureCode::illegal_function_call: return "Illegal function call";
    case FailureCode::out_of_memory: return "Out of memory";
    case FailureCode::out_of_string_space: return "Out of string space";
    case FailureCode::file_not_found: return "File not found";
    case FailureCode::disk_full: return "Disk full";
    case FailureCode::input_past_end: return "Input past end of file";
    case FailureCode::bad_file_name: return "Bad file name";
    case FailureCode::permission_denied: return "Permission denied";
    case FailureCode::too_many_files: return "Too many files";
    case FailureCode::path_file_access_error: return "Path/File access error";
    case FailureCode::path_not_found: return "Path not found";
    case FailureCode::disk_not_ready: return "Disk not ready";
    case FailureCode::unprintable: return "Unprintable error";
  }
  return "Unprintable error";
}

FailureCode failure_from_dos(DosError err) {
  switch (err) {
    case DosError::file_not_found: return FailureCode::file_not_found;
    case DosError::path_not_found: return FailureCode::path_not_found;
    case DosError::too_many_files: return FailureCode::too_many_files;
    case DosError::access_denied: return FailureCode::path_file_access_error;
    case DosError::permission_denied: return FailureCode::permission_denied;
    case DosError::disk_full: return FailureCode::disk_full;
    case DosError::bad_file_name: return FailureCode::bad_file_name;
    case DosError::drive_not_ready: return FailureCode::disk_not_ready;
    case DosError::input_past_end: return FailureCode::input_past_end;
    case DosError::ok:
    case DosError::other: break;
  }
  return FailureCode::unprintable;
}

void raise_failure(FailureCode code, std::string where) { throw Failure(code, std::move(where)); }

}  // namespace nodeapp
