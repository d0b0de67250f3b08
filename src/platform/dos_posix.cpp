// The DOS services' host calls on a POSIX system: names are bytes, C: is the root directory,
// and a save locks its temporary file, so the next one can tell it from a killed save's.
#include "platform/dos.h"

#include <sys/file.h>
#include <sys/statvfs.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include "platform/dos_host.h"
#include "platform/pending_save.h"
#include "platform/write_all.h"

namespace nodeapp {
namespace fs = std::filesystem;

namespace dos_host {

std::string name_text(const fs::path& name) { return name.string(); }
fs::path name_path(const std::string& name) { return fs::path(name); }
std::optional<fs::path> drive_root(int) { return std::nullopt; }
std::FILE* open_for_reading(const fs::path& p) { return std::fopen(p.c_str(), "rb"); }

}  // namespace dos_host

Dos Dos::for_host() {
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  Dos dos("/", "");
  if (!ec) {
    for (const auto& part : cwd.relative_path()) {
      if (!part.empty()) dos.current_.push_back(part.string());
    }
  }
  return dos;
}

namespace {

// Ignores SIGXFSZ while it lives, so that a file-size limit makes write() fail with EFBIG
// instead of ending the program.
class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    saved_ok_ = sigaction(SIGXFSZ, &ignore, &saved_) == 0;
  }
  ~FileSizeSignalIgnored() {
    if (saved_ok_) sigaction(SIGXFSZ, &saved_, nullptr);
  }
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

 private:
  struct sigaction saved_ {};
  bool saved_ok_ = false;
};

constexpr std::string_view kTempPrefix = ".nodeapp-save-";

// Removes the temporary files of saves that were killed before their rename. A save holds a lock
// on its temporary file until it is renamed, so a file whose lock can be had has no save behind it.
void remove_abandoned_saves(const fs::path& dir) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path p = it->path();
    if (!p.filename().string().starts_with(kTempPrefix)) continue;
    const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(p.c_str());
    ::close(fd);
  }
}

// A file system out of inodes fails a create with ENOSPC, like one out of blocks.
bool no_inode_left(const fs::path& dir) {
  struct statvfs st {};
  return ::statvfs(dir.c_str(), &st) == 0 && st.f_files > 0 && st.f_favail == 0;
}

}  // namespace

DosError Dos::rewrite_in_place(const fs::path& target, std::string_view bytes) const {
  const int fd =
      fault_hook_.run(SaveStep::create, [&] { return ::open(target.c_str(), O_WRONLY | O_CLOEXEC); });
  if (fd < 0) return dos_error_from_errno(errno);
  // Room for the new contents first, so a full disk fails before the old bytes are touched.
  if (!bytes.empty() && ::fallocate(fd, 0, 0, static_cast<off_t>(bytes.size())) != 0 && errno != EOPNOTSUPP) {
    const int err = errno;
    ::close(fd);
    return dos_error_from_errno(err);
  }
  return dos_error_from_errno(write_sync_close(fd, bytes, true));
}

int Dos::write_sync_close(int fd, std::string_view bytes, bool trim) const {
  int err = 0;
  if (fault_hook_.run(SaveStep::write, [&] { return write_all(fd, bytes, kWaitForever) ? 0 : -1; }) != 0) {
    err = errno;
  }
  if (err == 0 && trim && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) err = errno;
  if (err == 0 && fault_hook_.run(SaveStep::fsync, [&] { return ::fsync(fd); }) != 0) err = errno;
  // Closed in any case; an injected failure comes on top.
  const int close_err = ::close(fd) != 0 ? errno : fault_hook_.injected(SaveStep::close);
  return err != 0 ? err : close_err;
}

// The file a save writes: the host path of the file it creates or replaces (through a link, the
// file the link leads to), and whether one is there already, with its mode and owner.
struct Dos::SaveTarget {
  fs::path path;
  bool replacing = false;
  struct stat old {};
};

DosError Dos::save_target(const std::string& path, SaveTarget& target) const {
  bool exists = false;
  if (const DosError err = save_path(path, target.path, exists); err != DosError::ok) return err;
  std::error_code ec;
  target.replacing = exists && ::stat(target.path.c_str(), &target.old) == 0;
  if (target.replacing) {
    if (!S_ISREG(target.old.st_mode)) return DosError::access_denied;
    // A read-only file stays as it is, as DOS keeps it.
    if (::access(target.path.c_str(), W_OK) != 0) return dos_error_from_errno(errno);
    // Through a link the file it leads to is replaced, not the link.
    if (fs::is_symlink(fs::symlink_status(target.path, ec))) {
      const fs::path real = fs::canonical(target.path, ec);
      if (!ec) target.path = real;
    }
  }
  return DosError::ok;
}

int Dos::create_locked_temporary(const fs::path& dir, fs::path& temp) const {
  remove_abandoned_saves(dir);
  static std::atomic<unsigned> serial{0};
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = dir / (std::string(kTempPrefix) + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fd = fault_hook_.run(SaveStep::create,
              [&] { return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
    if (fd < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    // Locked until renamed (see remove_abandoned_saves); a file removed before the lock was
    // taken is given up for another. Where the file system has no locks, nothing removes it.
    struct stat st {};
    if (fault_hook_.run(SaveStep::lock, [&] { return ::flock(fd, LOCK_EX); }) == 0 &&
        ::fstat(fd, &st) == 0 && st.st_nlink == 0) {
      ::close(fd);
      fd = -1;
      errno = EEXIST;
    }
  }
  return fd;
}

DosError Dos::commit(int fd, const fs::path& temp, const fs::path& target, std::string_view bytes) const {
  // The lock lives on the open file, so a second descriptor keeps it past the close below.
  const int lock_fd = ::dup(fd);
  int err = write_sync_close(fd, bytes, false);
  if (err == 0 && fault_hook_.run(SaveStep::rename, [&] { return ::rename(temp.c_str(), target.c_str()); }) != 0) {
    err = errno;
  }
  if (err != 0) ::unlink(temp.c_str());
  clear_pending_save();
  if (lock_fd >= 0) ::close(lock_fd);
  if (err != 0) return dos_error_from_errno(err);
  // The file is in place already; a directory that cannot be synced changes nothing about that.
  fault_hook_.run(SaveStep::sync_directory, [&] {
    const int dfd = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return -1;
    const int rc = ::fsync(dfd);
    ::close(dfd);
    return rc;
  });
  return DosError::ok;
}

DosError Dos::write_file(const std::string& path, std::string_view bytes) {
  SaveTarget target;
  if (const DosError err = save_target(path, target); err != DosError::ok) return err;
  const fs::path target_dir = target.path.parent_path();

  FileSizeSignalIgnored no_size_signal;
  fs::path temp;
  const int fd = create_locked_temporary(target_dir, temp);
  if (fd >= 0) note_pending_save(temp.c_str());
  if (fd < 0) {
    const int err = errno;
    // A directory that takes no new name, over a file that can be written: rewritten in place.
    if (target.replacing && (err == EACCES || err == EPERM)) return rewrite_in_place(target.path, bytes);
    if (err == ENOSPC && no_inode_left(target_dir)) return DosError::too_many_files;
    return err == ENOENT ? DosError::path_not_found : dos_error_from_errno(err);
  }
  const struct stat& old = target.old;
  if (target.replacing && (::fchmod(fd, old.st_mode & 07777) != 0 || ::fchown(fd, old.st_uid, old.st_gid) != 0)) {
    // The new file could not take the old one's owner or mode: the old file is rewritten
    // instead, which keeps both.
    ::unlink(temp.c_str());
    clear_pending_save();
    ::close(fd);
    return rewrite_in_place(target.path, bytes);
  }
  return commit(fd, temp, target.path, bytes);
}

}  // namespace nodeapp
