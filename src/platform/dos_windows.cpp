// The DOS services' host calls on Windows: names are UTF-16, the drives are the host's own, and
// a save's temporary file is open without sharing until it is renamed, so the next save can
// tell it from a killed save's.
#include "platform/dos.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cwctype>
#include <system_error>

#include "platform/dos_host.h"
#include "platform/host_text.h"

namespace nodeapp {
namespace fs = std::filesystem;

namespace dos_host {

std::string name_text(const fs::path& name) { return utf8_from_wide(name.wstring()); }
fs::path name_path(const std::string& name) { return fs::path(wide_from_utf8(name)); }

std::optional<fs::path> drive_root(int drive) {
  if (drive < 0 || drive >= 26 || !(GetLogicalDrives() & (1u << drive))) return std::nullopt;
  return fs::path(std::wstring{static_cast<wchar_t>(L'A' + drive), L':', L'\\'});
}

std::FILE* open_for_reading(const fs::path& p) { return _wfopen(p.c_str(), L"rb"); }

}  // namespace dos_host

namespace {

constexpr std::wstring_view kTempPrefix = L".nodeapp-save-";

// The DOS condition a Windows error stands for, as dos_error_from_errno does for POSIX: a file
// another program holds (a sharing or lock violation) is refused like a read-only one.
DosError dos_error_from_windows(DWORD err) {
  switch (err) {
    case ERROR_SUCCESS: return DosError::ok;
    case ERROR_FILE_NOT_FOUND: return DosError::file_not_found;
    case ERROR_PATH_NOT_FOUND: return DosError::path_not_found;
    case ERROR_TOO_MANY_OPEN_FILES: return DosError::too_many_files;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return DosError::access_denied;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return DosError::disk_full;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE: return DosError::bad_file_name;
    case ERROR_NOT_READY:
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT: return DosError::drive_not_ready;
    default: return DosError::other;
  }
}

// Removes the temporary files of saves that were killed before their rename; one that a save
// still has open cannot be deleted.
void remove_abandoned_saves(const fs::path& dir) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path p = it->path();
    if (p.filename().wstring().starts_with(kTempPrefix)) DeleteFileW(p.c_str());
  }
}

// Writes every byte: 0, or the Windows error.
DWORD write_every_byte(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    if (!WriteFile(h, bytes.data(), chunk, &written, nullptr)) return GetLastError();
    if (written == 0) return ERROR_WRITE_FAULT;
    bytes.remove_prefix(written);
  }
  return ERROR_SUCCESS;
}

}  // namespace

Dos Dos::for_host() {
  Dos dos("C:\\", "");
  dos.host_drives_ = true;
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  const std::wstring root = ec ? std::wstring() : cwd.root_name().wstring();
  if (root.size() == 2 && root[1] == L':' && std::iswalpha(root[0])) {
    dos.drive_ = static_cast<int>(std::towupper(root[0]) - L'A');
    for (const auto& part : cwd.relative_path()) {
      if (!part.empty()) dos.current_.push_back(dos_host::name_text(part));
    }
  }
  return dos;
}

DosError Dos::write_file(const std::string& path, std::string_view bytes) {
  fs::path target;
  bool exists = false;
  if (const DosError err = save_path(path, target, exists); err != DosError::ok) return err;
  if (exists) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    // A read-only file stays as it is, as DOS keeps it.
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
      return DosError::access_denied;
  }
  const fs::path dir = target.parent_path();
  remove_abandoned_saves(dir);

  static std::atomic<unsigned> serial{0};
  fs::path temp;
  HANDLE h = INVALID_HANDLE_VALUE;
  DWORD err = ERROR_SUCCESS;
  for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
    if (const int injected_err = fault_hook_.injected(SaveStep::create)) return dos_error_from_errno(injected_err);
    temp = dir / (std::wstring(kTempPrefix) + std::to_wstring(GetCurrentProcessId()) + L"-" +
                  std::to_wstring(serial++));
    h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      err = GetLastError();
      if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) break;
    }
  }
  if (h == INVALID_HANDLE_VALUE) return dos_error_from_windows(err);

  // Written, flushed to the disk and closed; then renamed over the old file, the rename itself
  // written through. A failure at any point leaves the old file as it was.
  int posix_err = fault_hook_.injected(SaveStep::write);
  err = posix_err ? ERROR_SUCCESS : write_every_byte(h, bytes);
  if (!posix_err && err == ERROR_SUCCESS) {
    posix_err = fault_hook_.injected(SaveStep::fsync);
    if (!posix_err && !FlushFileBuffers(h)) err = GetLastError();
  }
  if (!CloseHandle(h) && !posix_err && err == ERROR_SUCCESS) err = GetLastError();
  if (!posix_err && err == ERROR_SUCCESS) posix_err = fault_hook_.injected(SaveStep::close);
  if (!posix_err && err == ERROR_SUCCESS) {
    posix_err = fault_hook_.injected(SaveStep::rename);
    if (!posix_err &&
        !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      err = GetLastError();
  }
  if (posix_err || err != ERROR_SUCCESS) {
    DeleteFileW(temp.c_str());
    return posix_err ? dos_error_from_errno(posix_err) : dos_error_from_windows(err);
  }
  return DosError::ok;
}

}  // namespace nodeapp
