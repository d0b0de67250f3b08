#include "platform/host_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "platform/text.h"

namespace nodeapp {

bool host_path_separator(char c) { return c == '/'; }

std::string host_path_in(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

int HostFile::open(const std::string& dir, const std::string& path) {
  close();
  const std::string full = dir.empty() || (!path.empty() && path[0] == '/') ? path : host_path_in(dir, path);
  const int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;
  fd_ = fd;
  own_fd_ = true;
  return 0;
}

void HostFile::open_standard_input() {
  close();
  fd_ = STDIN_FILENO;
  own_fd_ = false;
}

int HostFile::refill() {
  if (fd_ < 0 || error_ != 0) return -1;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n > 0) {
      at_ = 0;
      end_ = static_cast<std::size_t>(n);
      return static_cast<unsigned char>(buffer_[at_++]);
    }
    if (n == 0) return -1;
    if (errno == EINTR) continue;
    error_ = errno;
    return -1;
  }
}

namespace {

// Whether a folder's entry is a file or a link to one. A device or a pipe would be read for
// ever, or wait for a writer, so it is passed over as a folder is; an entry that cannot be
// looked at is kept, for its open to name the reason.
bool maybe_file(DIR* dir, const dirent& entry) {
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat st {};
  return ::fstatat(::dirfd(dir), entry.d_name, &st, 0) != 0 || S_ISREG(st.st_mode);
}

}  // namespace

int HostFile::list_applications(std::vector<std::string>& names) {
  names.clear();
  if (fd_ < 0 || !own_fd_) return EBADF;
  DIR* dir = ::fdopendir(fd_);
  if (dir == nullptr) return errno;
  fd_ = -1;  // the listing owns it now
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() > 4 && same_without_case(name.substr(name.size() - 4), ".APP") && maybe_file(dir, *entry)) {
      names.emplace_back(name);
    }
    errno = 0;
  }
  const int err = errno;
  ::closedir(dir);
  close();
  std::sort(names.begin(), names.end());
  return err;
}

void HostFile::close() {
  if (fd_ >= 0 && own_fd_) ::close(fd_);
  fd_ = -1;
  own_fd_ = false;
  error_ = 0;
  at_ = end_ = 0;
}

}  // namespace nodeapp
