#include "platform/dos.h"

#include <sys/file.h>
#include <sys/statvfs.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

#include "platform/text.h"
#include "platform/write_all.h"

namespace nodeapp {
namespace fs = std::filesystem;

namespace {

// DOS's file services take a slash for a backslash, so a name never holds either.
constexpr std::string_view kSeparators = "\\/";

// The names of a path, split on either separator.
std::vector<std::string> split_path_names(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find_first_of(kSeparators, start), text.size());
    if (end > start) parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string join_backslashes(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += '\\';
    out += names[i];
  }
  return out;
}

// A control byte cannot stand in a DOS path; on the host a NUL would even cut the name short.
bool holds_control_byte(std::string_view path) {
  return std::any_of(path.begin(), path.end(), [](char ch) { return static_cast<unsigned char>(ch) < 32; });
}

bool exists_no_follow(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// The entry of `dir` that `name` names: the exact name first, else the first (in byte order) that
// matches without regard to case.
std::optional<std::string> match_entry(const fs::path& dir, const std::string& name) {
  if (exists_no_follow(dir / name)) return name;
  std::optional<std::string> best;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (same_without_case(entry, name) && (!best || entry < *best)) best = std::move(entry);
  }
  return best;
}

// The 11-character field form of find first: 8 name and 3 extension characters, blank-padded.
// For a mask, "*" turns the rest of its field into "?".
std::optional<std::string> field_form(std::string_view text, bool is_mask) {
  const std::size_t dot = text.find('.');
  const std::string_view parts[2] = {text.substr(0, dot),
                                     dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1)};
  const std::size_t widths[2] = {8, 3};
  std::string out;
  for (int f = 0; f < 2; ++f) {
    std::string field;
    for (char ch : parts[f]) {
      if (field.size() == widths[f]) {
        if (is_mask) break;   // find first ignores the excess of an overlong mask field
        return std::nullopt;  // a name that does not fit has no field form
      }
      if (is_mask && ch == '*') {
        field.resize(widths[f], '?');
        break;
      }
      field += upper_char(ch);
    }
    field.resize(widths[f], ' ');
    out += field;
  }
  return out;
}

}  // namespace

DosError dos_error_from_errno(int err) {
  switch (err) {
    case 0: return DosError::ok;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return DosError::disk_full;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return DosError::access_denied;
    case EMFILE:
    case ENFILE: return DosError::too_many_files;
    case ENOENT: return DosError::file_not_found;
    case ENOTDIR: return DosError::path_not_found;
    case EBUSY:
    case ETXTBSY: return DosError::permission_denied;
    case ENAMETOOLONG: return DosError::bad_file_name;
    case EIO: return DosError::drive_not_ready;  // a faulty disk
    default: return DosError::other;
  }
}

bool fits_dos_name(std::string_view name) {
  const std::size_t dot = name.find('.');
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '.' ? i != dot : !dos_name_char(name[i])) return false;
  }
  if (dot == std::string_view::npos) return !name.empty() && name.size() <= 8;
  const std::size_t ext = name.size() - dot - 1;
  return dot >= 1 && dot <= 8 && ext >= 1 && ext <= 3;
}

bool dos_name_matches(std::string_view mask, std::string_view name) {
  const auto pattern = field_form(mask, true);
  const auto fields = field_form(name, false);
  if (!pattern || !fields || !fits_dos_name(name)) return false;
  for (std::size_t i = 0; i < pattern->size(); ++i)
    if ((*pattern)[i] != '?' && (*pattern)[i] != (*fields)[i]) return false;
  return true;
}

struct Dos::Resolved {
  DosError error = DosError::ok;
  std::vector<std::string> names;  // from the root of C:, existing ones in the host's case
  std::size_t existing = 0;        // how many leading names exist as entries
  fs::path host(const fs::path& root, std::size_t count) const {
    fs::path p = root;
    for (std::size_t i = 0; i < count; ++i) p /= names[i];
    return p;
  }
};

Dos::Dos(fs::path drive_c, std::string current_directory)
    : drive_c_(std::move(drive_c)), current_(split_path_names(current_directory)) {}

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

void Dos::select_drive(int drive) {
  if (drive == kDriveC) drive_ = drive;
}

std::string Dos::current_directory() const {
  return drive_ == kDriveC ? to_upper(join_backslashes(current_)) : std::string();
}

Dos::Resolved Dos::resolve(const std::string& path) const {
  Resolved r;
  if (holds_control_byte(path)) {
    r.error = DosError::bad_file_name;
    return r;
  }
  std::string_view rest = path;
  int drive = drive_;
  if (rest.size() >= 2 && rest[1] == ':') {
    const char letter = upper_char(rest[0]);
    drive = (letter >= 'A' && letter <= 'Z') ? letter - 'A' : -1;
    rest.remove_prefix(2);
  }
  if (drive != kDriveC) {
    r.error = DosError::drive_not_ready;
    return r;
  }
  // A relative path continues from the current directory, whose names are matched again like
  // any others: it may have been given in another case, or gone since.
  std::vector<std::string> names = split_path_names(rest);
  if (rest.empty() || kSeparators.find(rest[0]) == std::string_view::npos)
    names.insert(names.begin(), current_.begin(), current_.end());
  // Along the current directory's own path a name means the current directory's entry, even
  // where a neighbour differs from it only in case: the upper-case form in which it is reported
  // must lead back to it.
  bool lost = false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (name == ".") continue;
    if (name == "..") {
      // Above the root, or back out of a name that does not exist: no such path.
      if (r.names.empty() || lost) {
        r.error = DosError::path_not_found;
        return r;
      }
      r.names.pop_back();
      r.existing = std::min(r.existing, r.names.size());
      continue;
    }
    std::optional<std::string> found;
    if (!lost) {
      const fs::path dir = r.host(drive_c_, r.names.size());
      std::error_code ec;
      const std::size_t depth = r.names.size();
      // A host name may hold a backslash, so its DOS spelling can span several names here.
      const std::vector<std::string> spelled =
          depth < current_.size() ? split_path_names(current_[depth]) : std::vector<std::string>{};
      if (!spelled.empty() && spelled.size() <= names.size() - i &&
          std::equal(spelled.begin(), spelled.end(), names.begin() + static_cast<std::ptrdiff_t>(i),
                     [](const std::string& a, const std::string& b) { return same_without_case(a, b); }) &&
          std::equal(r.names.begin(), r.names.end(), current_.begin()) && exists_no_follow(dir / current_[depth])) {
        found = current_[depth];
        i += spelled.size() - 1;
      } else if (fs::is_directory(dir, ec)) {
        found = match_entry(dir, name);
      }
    }
    if (found) {
      r.names.push_back(*found);
      ++r.existing;
    } else {
      lost = true;
      r.names.push_back(to_upper(name));
    }
  }
  return r;
}

std::optional<fs::path> Dos::host_path(const std::string& path) const {
  const Resolved r = resolve(path);
  if (r.error != DosError::ok) return std::nullopt;
  return r.host(drive_c_, r.names.size());
}

DosError Dos::change_directory(const std::string& path) {
  if (path.empty()) return DosError::path_not_found;
  const Resolved r = resolve(path);
  if (r.error == DosError::bad_file_name) return DosError::path_not_found;
  if (r.error != DosError::ok) return r.error;
  std::error_code ec;
  if (r.existing != r.names.size() || !fs::is_directory(r.host(drive_c_, r.names.size()), ec))
    return DosError::path_not_found;
  current_ = r.names;
  return DosError::ok;
}

bool Dos::find_first(const std::string& mask, std::string& name) {
  found_.clear();
  next_found_ = 0;
  if (holds_control_byte(mask)) return false;
  std::string dir_part;
  std::string file_mask = mask;
  const std::size_t slash = mask.find_last_of(kSeparators);
  if (slash != std::string::npos) {
    dir_part = mask.substr(0, slash + 1);
    file_mask = mask.substr(slash + 1);
  } else if (mask.size() >= 2 && mask[1] == ':') {
    dir_part = mask.substr(0, 2);
    file_mask = mask.substr(2);
  }
  const Resolved r = resolve(dir_part);
  std::error_code ec;
  if (r.error != DosError::ok || r.existing != r.names.size()) return false;
  const fs::path dir = r.host(drive_c_, r.names.size());
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    std::error_code sec;
    // Ordinary files only: a link counts when it leads to one; dot files are the host's hidden ones.
    if (entry.empty() || entry[0] == '.' || !fits_dos_name(entry) || !it->is_regular_file(sec)) continue;
    if (dos_name_matches(file_mask, entry)) found_.push_back(entry);
  }
  // Upper case as DOS reports names; but names that differ only in case keep the host's own
  // spelling, which an exact match finds again, so that each twin leads to its own file.
  std::sort(found_.begin(), found_.end(), [](const std::string& a, const std::string& b) {
    const std::string ua = to_upper(a), ub = to_upper(b);
    return ua != ub ? ua < ub : a < b;
  });
  for (std::size_t i = 0; i < found_.size(); ++i) {
    const bool twin = (i > 0 && same_without_case(found_[i - 1], found_[i])) ||
                      (i + 1 < found_.size() && same_without_case(found_[i], found_[i + 1]));
    if (!twin) found_[i] = to_upper(found_[i]);
  }
  return find_next(name);
}

bool Dos::find_next(std::string& name) {
  if (next_found_ >= found_.size()) return false;
  name = found_[next_found_++];
  return true;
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
  const Resolved r = resolve(path);
  if (r.error != DosError::ok) return r.error;
  if (r.names.empty()) return DosError::access_denied;  // the root is a directory
  const std::size_t parents = r.names.size() - 1;
  const fs::path dir = r.host(drive_c_, parents);
  std::error_code ec;
  if (r.existing < parents || !fs::is_directory(dir, ec)) return DosError::path_not_found;

  target.path = dir / r.names.back();
  target.replacing = r.existing == r.names.size() && ::stat(target.path.c_str(), &target.old) == 0;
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
    ::close(fd);
    return rewrite_in_place(target.path, bytes);
  }
  return commit(fd, temp, target.path, bytes);
}

DosError Dos::open_for_reading(const std::string& path, DosReader& reader) {
  reader.close();
  const Resolved r = resolve(path);
  if (r.error != DosError::ok) return r.error;
  if (r.names.empty()) return DosError::access_denied;
  if (r.existing + 1 < r.names.size()) return DosError::path_not_found;
  if (r.existing < r.names.size()) {
    std::error_code ec;
    return fs::is_directory(r.host(drive_c_, r.names.size() - 1), ec) ? DosError::file_not_found
                                                                      : DosError::path_not_found;
  }
  const fs::path host = r.host(drive_c_, r.names.size());
  std::error_code ec;
  const fs::file_status st = fs::status(host, ec);
  if (!fs::exists(st)) return DosError::file_not_found;  // a link that leads nowhere
  if (!fs::is_regular_file(st)) return DosError::access_denied;
  std::FILE* f = std::fopen(host.c_str(), "rb");
  if (f == nullptr) return dos_error_from_errno(errno);
  reader = DosReader(f);
  return DosError::ok;
}

}  // namespace nodeapp
