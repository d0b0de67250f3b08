#include "platform/dos.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/dos_host.h"
#include "platform/text.h"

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
  if (exists_no_follow(dir / dos_host::name_path(name))) return name;
  std::optional<std::string> best;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = dos_host::name_text(it->path().filename());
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

// The drive a path names (its "X:", taken off `rest`), or the current drive; -1 for a letter
// that is no drive.
int path_drive(std::string_view& rest, int current_drive) {
  if (rest.size() < 2 || rest[1] != ':') return current_drive;
  const char letter = upper_char(rest[0]);
  rest.remove_prefix(2);
  return (letter >= 'A' && letter <= 'Z') ? letter - 'A' : -1;
}

// The names of a path from the root of its drive. A relative path continues from the current
// directory, whose names are matched again like any others: it may have been given in another
// case, or gone since.
std::vector<std::string> names_from_root(std::string_view rest, const std::vector<std::string>& current) {
  std::vector<std::string> names = split_path_names(rest);
  if (rest.empty() || kSeparators.find(rest[0]) == std::string_view::npos)
    names.insert(names.begin(), current.begin(), current.end());
  return names;
}

}  // namespace

DosError dos_error_from_errno(int err) {
  switch (err) {
    case 0: return DosError::ok;
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return DosError::disk_full;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return DosError::access_denied;
    case EMFILE:
    case ENFILE: return DosError::too_many_files;
    case ENOENT: return DosError::file_not_found;
    case ENOTDIR: return DosError::path_not_found;
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
      return DosError::permission_denied;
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
  int drive = kDriveC;
  fs::path root;                   // the host directory that is the drive's root
  std::vector<std::string> names;  // from the root of the drive, existing ones in the host's case
  std::size_t existing = 0;        // how many leading names exist as entries
  fs::path host(std::size_t count) const {
    fs::path p = root;
    for (std::size_t i = 0; i < count; ++i) p /= dos_host::name_path(names[i]);
    return p;
  }

  // Takes the path's names one by one: each existing one in the host's spelling, the rest upper
  // case; `error` is set where ".." climbs above the root or back out of a name that does not
  // exist. current: the drive's current directory.
  void follow(const std::vector<std::string>& path, const std::vector<std::string>& current) {
    bool lost = false;
    for (std::size_t i = 0; i < path.size(); ++i) {
      if (path[i] == ".") continue;
      if (path[i] == "..") {
        if (names.empty() || lost) {
          error = DosError::path_not_found;
          return;
        }
        names.pop_back();
        existing = std::min(existing, names.size());
        continue;
      }
      const std::optional<std::string> found = lost ? std::nullopt : entry(path, i, current);
      if (found) {
        names.push_back(*found);
        ++existing;
      } else {
        lost = true;
        names.push_back(to_upper(path[i]));
      }
    }
  }

  // The entry that path[i] names in the directory reached so far; i moves on past the names it
  // took, where one host name is spelled as several.
  std::optional<std::string> entry(const std::vector<std::string>& path, std::size_t& i,
                                   const std::vector<std::string>& current) const {
    if (const std::size_t spelled = along_current(path, i, current)) {
      i += spelled - 1;
      return current[names.size()];
    }
    const fs::path dir = host(names.size());
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return std::nullopt;
    return match_entry(dir, path[i]);
  }

  // Along the current directory's own path a name means the current directory's entry, even
  // where a neighbour differs from it only in case: the upper-case form in which it is reported
  // must lead back to it. How many of the names from path[i] on spell that entry (a host name
  // may hold a backslash, so its spelling can span several), or 0 when they do not, the way so
  // far is not the current directory's, or the entry has gone.
  std::size_t along_current(const std::vector<std::string>& path, std::size_t i,
                            const std::vector<std::string>& current) const {
    const std::size_t depth = names.size();
    if (depth >= current.size()) return 0;
    const std::vector<std::string> spelled = split_path_names(current[depth]);
    const auto same = [](const std::string& a, const std::string& b) { return same_without_case(a, b); };
    if (spelled.empty() || spelled.size() > path.size() - i ||
        !std::equal(spelled.begin(), spelled.end(), path.begin() + static_cast<std::ptrdiff_t>(i), same) ||
        !std::equal(names.begin(), names.end(), current.begin()) ||
        !exists_no_follow(host(depth) / dos_host::name_path(current[depth])))
      return 0;
    return spelled.size();
  }
};

Dos::Dos(fs::path drive_c, std::string current_directory)
    : drive_c_(std::move(drive_c)), current_(split_path_names(current_directory)) {}

std::optional<fs::path> Dos::drive_root(int drive) const {
  if (host_drives_) return dos_host::drive_root(drive);
  if (drive == kDriveC) return drive_c_;
  return std::nullopt;
}

// The one kept for the current drive, or another's own; the root for a drive not visited.
const std::vector<std::string>& Dos::current_of(int drive) const {
  static const std::vector<std::string> kRoot;
  if (drive == drive_) return current_;
  const auto other = other_current_.find(drive);
  return other != other_current_.end() ? other->second : kRoot;
}

void Dos::select_drive(int drive) {
  if (drive == drive_ || !drive_root(drive)) return;
  other_current_[drive_] = current_;
  drive_ = drive;
  current_ = other_current_[drive];
}

std::string Dos::current_directory() const {
  return drive_root(drive_) ? to_upper(join_backslashes(current_)) : std::string();
}

Dos::Resolved Dos::resolve(const std::string& path) const {
  Resolved r;
  if (holds_control_byte(path)) {
    r.error = DosError::bad_file_name;
    return r;
  }
  std::string_view rest = path;
  const int drive = path_drive(rest, drive_);
  const std::optional<fs::path> root = drive_root(drive);
  if (!root) {
    r.error = DosError::drive_not_ready;
    return r;
  }
  r.drive = drive;
  r.root = *root;
  const std::vector<std::string>& current = current_of(drive);
  r.follow(names_from_root(rest, current), current);
  return r;
}

std::optional<fs::path> Dos::host_path(const std::string& path) const {
  const Resolved r = resolve(path);
  if (r.error != DosError::ok) return std::nullopt;
  return r.host(r.names.size());
}

DosError Dos::change_directory(const std::string& path) {
  if (path.empty()) return DosError::path_not_found;
  const Resolved r = resolve(path);
  if (r.error == DosError::bad_file_name) return DosError::path_not_found;
  if (r.error != DosError::ok) return r.error;
  std::error_code ec;
  if (r.existing != r.names.size() || !fs::is_directory(r.host(r.names.size()), ec))
    return DosError::path_not_found;
  (r.drive == drive_ ? current_ : other_current_[r.drive]) = r.names;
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
  const fs::path dir = r.host(r.names.size());
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = dos_host::name_text(it->path().filename());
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

DosError Dos::save_path(const std::string& path, fs::path& target, bool& exists) const {
  const Resolved r = resolve(path);
  if (r.error != DosError::ok) return r.error;
  if (r.names.empty()) return DosError::access_denied;  // the root is a directory
  const std::size_t parents = r.names.size() - 1;
  const fs::path dir = r.host(parents);
  std::error_code ec;
  if (r.existing < parents || !fs::is_directory(dir, ec)) return DosError::path_not_found;
  target = dir / dos_host::name_path(r.names.back());
  exists = r.existing == r.names.size();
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
    return fs::is_directory(r.host(r.names.size() - 1), ec) ? DosError::file_not_found
                                                                      : DosError::path_not_found;
  }
  const fs::path host = r.host(r.names.size());
  std::error_code ec;
  const fs::file_status st = fs::status(host, ec);
  if (!fs::exists(st)) return DosError::file_not_found;  // a link that leads nowhere
  if (!fs::is_regular_file(st)) return DosError::access_denied;
  std::FILE* f = dos_host::open_for_reading(host);
  if (f == nullptr) return dos_error_from_errno(errno);
  reader = DosReader(f);
  return DosError::ok;
}

}  // namespace nodeapp
