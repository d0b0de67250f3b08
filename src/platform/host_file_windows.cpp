// Host files on Windows: names as UTF-16, descriptors of the C runtime in binary mode, and a
// folder, which has no descriptor there, kept by its name.
#include "platform/host_file.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "platform/host_text.h"
#include "platform/text.h"

namespace nodeapp {

namespace {

// A drive path counts even without a separator after the colon: "C:A.APP" is taken as it stands,
// never joined to a folder.
bool absolute(const std::string& path) {
  return (!path.empty() && (path[0] == '/' || path[0] == '\\')) || (path.size() >= 2 && path[1] == ':');
}

}  // namespace

bool host_path_separator(char c) { return c == '/' || c == '\\'; }

std::string host_path_in(const std::string& folder, const std::string& name) {
  // After a bare "C:" a backslash would change the meaning: "C:A.APP" is in the drive's current
  // folder, "C:\A.APP" in its root.
  const bool ends_in_one = folder.empty() || host_path_separator(folder.back()) ||
                           (folder.size() == 2 && folder[1] == ':');
  return ends_in_one ? folder + name : folder + "\\" + name;
}

int HostFile::open(const std::string& dir, const std::string& path) {
  close();
  const std::string full = dir.empty() || absolute(path) ? path : host_path_in(dir, path);
  const std::wstring wide = wide_from_utf8(full);
  // Folders are caught here because _wopen cannot open one; a path whose attributes cannot be read
  // still goes to _wopen, which sets the errno to return.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    folder_ = full;
    return 0;
  }
  const int fd = _wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return errno;
  fd_ = fd;
  own_fd_ = true;
  return 0;
}

void HostFile::open_standard_input() {
  close();
  // Read as the bytes they are: in text mode the C runtime would take CR LF for LF.
  _setmode(0, _O_BINARY);
  fd_ = 0;
  own_fd_ = false;
}

int HostFile::refill() {
  // Tells a folder's -1 from a plain end of file; the error then stays until close.
  if (!folder_.empty()) error_ = EISDIR;
  if (fd_ < 0 || error_ != 0) return -1;
  const int n = _read(fd_, buffer_.data(), static_cast<unsigned>(buffer_.size()));
  if (n > 0) {
    at_ = 0;
    end_ = static_cast<std::size_t>(n);
    return static_cast<unsigned char>(buffer_[at_++]);
  }
  if (n < 0) error_ = errno;
  return -1;
}

int HostFile::list_applications(std::vector<std::string>& names) {
  names.clear();
  if (folder_.empty()) return EBADF;
  WIN32_FIND_DATAW found{};
  // The pattern is built before close, which clears folder_.
  const HANDLE search = FindFirstFileW(wide_from_utf8(folder_ + "\\*").c_str(), &found);
  close();
  // No match at all is an empty list, not a failure; any other error is reported as EACCES.
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : EACCES;
  do {
    const std::string name = utf8_from_wide(found.cFileName);
    // A name that is only ".app" has 4 characters and is passed over; "a.app" has 5 and is kept.
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name.size() > 4 &&
        same_without_case(std::string_view(name).substr(name.size() - 4), ".APP")) {
      names.push_back(name);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  // Byte order, so "B.APP" comes before "a.app".
  std::sort(names.begin(), names.end());
  return 0;
}

void HostFile::close() {
  if (fd_ >= 0 && own_fd_) _close(fd_);
  fd_ = -1;
  own_fd_ = false;
  folder_.clear();
  error_ = 0;
  // Equal positions drop any unread bytes, so the next get goes to refill, which returns -1 with
  // nothing open.
  at_ = end_ = 0;
}

}  // namespace nodeapp
