#include "platform/dos.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

namespace nodeapp {
namespace fs = std::filesystem;

namespace {

constexpr int kDriveC = 2;

char upper_char(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch; }

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = upper_char(ch);
  return out;
}

bool same_without_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper_char(a[i]) != upper_char(b[i])) return false;
  return true;
}

// DOS's file services take a slash for a backslash, so a name never holds either.
constexpr std::string_view kSeparators = "\\/";

std::vector<std::string> split_backslashes(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find_first_of(kSeparators, start), text.size());
    if (end > start) parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string join_backslashes(const std::vector<std::string>& names, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out += '\\';
    out += names[i];
  }
  return out;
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
  static constexpr std::string_view kForbidden = "/\\[]:|<>+=;,\"*?";
  const std::size_t dot = name.find('.');
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto ch = static_cast<unsigned char>(name[i]);
    if (ch <= 32 || ch >= 127 || kForbidden.find(static_cast<char>(ch)) != std::string_view::npos) return false;
    if (ch == '.' && i != dot) return false;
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
    : drive_c_(std::move(drive_c)) {
  const std::vector<std::string> names = split_backslashes(current_directory);
  current_ = join_backslashes(names, names.size());
}

Dos Dos::for_host() {
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  std::vector<std::string> names;
  if (!ec) {
    for (const auto& part : cwd.relative_path()) {
      if (!part.empty()) names.push_back(part.string());
    }
  }
  return Dos("/", join_backslashes(names, names.size()));
}

void Dos::select_drive(int drive) {
  if (drive == kDriveC) drive_ = drive;
}

std::string Dos::current_directory() const { return drive_ == kDriveC ? upper(current_) : std::string(); }

Dos::Resolved Dos::resolve(const std::string& path) const {
  Resolved r;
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
  std::vector<std::string> names = split_backslashes(rest);
  if (rest.empty() || kSeparators.find(rest[0]) == std::string_view::npos) {
    std::vector<std::string> base = split_backslashes(current_);
    names.insert(names.begin(), base.begin(), base.end());
  }
  // Along the current directory's own path a name means the current directory's entry, even
  // where a neighbour differs from it only in case: the upper-case form in which it is reported
  // must lead back to it.
  const std::vector<std::string> current = split_backslashes(current_);
  bool lost = false;
  for (const std::string& name : names) {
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
      if (depth < current.size() && same_without_case(name, current[depth]) &&
          std::equal(r.names.begin(), r.names.end(), current.begin()) && exists_no_follow(dir / current[depth])) {
        found = current[depth];
      } else if (fs::is_directory(dir, ec)) {
        found = match_entry(dir, name);
      }
    }
    if (found) {
      r.names.push_back(*found);
      ++r.existing;
    } else {
      lost = true;
      r.names.push_back(upper(name));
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
  if (r.error != DosError::ok) return r.error;
  std::error_code ec;
  if (r.existing != r.names.size() || !fs::is_directory(r.host(drive_c_, r.names.size()), ec))
    return DosError::path_not_found;
  current_ = join_backslashes(r.names, r.names.size());
  return DosError::ok;
}

bool Dos::find_first(const std::string& mask, std::string& name) {
  found_.clear();
  next_found_ = 0;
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
    if (dos_name_matches(file_mask, entry)) found_.push_back(upper(entry));
  }
  std::sort(found_.begin(), found_.end());
  // Names that differ only in case show as one, as a DOS directory can hold only one of them.
  found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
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

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void sync_directory(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The file is in place already; a directory that cannot be synced changes nothing about that.
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

DosError Dos::write_file(const std::string& path, std::string_view bytes) {
  const Resolved r = resolve(path);
  if (r.error != DosError::ok) return r.error;
  if (r.names.empty()) return DosError::access_denied;  // the root is a directory
  const std::size_t parents = r.names.size() - 1;
  const fs::path dir = r.host(drive_c_, parents);
  std::error_code ec;
  if (r.existing < parents || !fs::is_directory(dir, ec)) return DosError::path_not_found;

  fs::path target = dir / r.names.back();
  struct stat old {};
  const bool replacing = r.existing == r.names.size() && ::stat(target.c_str(), &old) == 0;
  if (replacing) {
    if (!S_ISREG(old.st_mode)) return DosError::access_denied;
    // A read-only file stays as it is, as DOS keeps it.
    if (::access(target.c_str(), W_OK) != 0) return dos_error_from_errno(errno);
    // Through a link the file it leads to is replaced, not the link.
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
      const fs::path real = fs::canonical(target, ec);
      if (!ec) target = real;
    }
  }
  const fs::path target_dir = target.parent_path();

  FileSizeSignalIgnored no_size_signal;
  static std::atomic<unsigned> serial{0};
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = target_dir / (".nodeapp-save-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int err = errno;
    return err == ENOENT ? DosError::path_not_found : dos_error_from_errno(err);
  }
  if (replacing) {
    (void)::fchmod(fd, old.st_mode & 07777);
    (void)::fchown(fd, old.st_uid, old.st_gid);
  }
  const bool written = write_all(fd, bytes) && ::fsync(fd) == 0;
  int err = written ? 0 : errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return dos_error_from_errno(err);
  }
  sync_directory(target_dir);
  return DosError::ok;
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
