#pragma once
// Our stand-in for the DOS file and directory services, on the host file system.
// Drive C: is a host directory (the root "/" for the real program on POSIX, a temporary
// directory in tests); other drive letters hold no disk. On Windows the real program has the
// host's own drives (C: is C:), and the current drive and directory are the process's at start. Paths use backslashes; each name in a path matches a
// directory entry without regard to case (an exact match first). The current drive and its current
// directory are kept here, as DOS keeps them, and relative names resolve against them; the
// current directory is held as the host's own names, never re-read from its DOS spelling.
// Along the current directory's own path its folders win over others that differ only in
// case, so the upper-case name it reports always leads back to it. "/" separates names too.
// A path holding a control byte (NUL included) names nothing, as on DOS.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nodeapp {

// The error conditions of the file services; screen/failure.h gives each its failure message.
enum class DosError {
  ok,
  file_not_found,     // "File not found"
  path_not_found,     // "Path not found"
  too_many_files,     // "Too many files"
  access_denied,      // "Path/File access error"
  permission_denied,  // "Permission denied"
  disk_full,          // "Disk full"
  bad_file_name,      // "Bad file name"
  drive_not_ready,    // "Disk not ready"
  input_past_end,     // "Input past end of file"
  other,              // "Unprintable error"
};

// Maps a host errno value to the DOS condition that fits it.
DosError dos_error_from_errno(int err);

// The bytes no DOS name can hold: codes 0 to 32 and / \ [ ] : | < > + = ; , and the double quote.
constexpr bool refused_in_dos_name(char ch) {
  constexpr std::string_view kRefused = "/\\[]:|<>+=;,\"";
  return static_cast<unsigned char>(ch) <= 32 || kRefused.find(ch) != std::string_view::npos;
}

// A character that may stand in a file name the program makes: not refused, not a wildcard,
// and plain ASCII, so that no raw code page 437 byte reaches the host file system.
constexpr bool dos_name_char(char ch) {
  return !refused_in_dos_name(ch) && static_cast<unsigned char>(ch) < 127 && ch != '*' && ch != '?';
}

// True when a host file name has the DOS 8.3 form: 1 to 8 name characters, optionally a dot and
// 1 to 3 extension characters, only printable ASCII and none of the characters a DOS name cannot
// hold, nor a wildcard. Letters of either case count.
bool fits_dos_name(std::string_view name);

// The DOS wildcard rule of find first, without regard to case: name and extension are matched as
// separate fields of 8 and 3 characters padded with blanks; "?" matches any character, the blank
// padding included; "*" stands for "?" up to the end of its field, and the rest of that field in
// the mask is ignored. So "*.*" matches every name, "*" and "*." only names without an
// extension, "A?.TXT" both A.TXT and AB.TXT.
bool dos_name_matches(std::string_view mask, std::string_view name);

// A file open for reading, byte by byte, closed when the reader goes.
class DosReader {
 public:
  DosReader() = default;
  explicit DosReader(std::FILE* f) : file_(f) {}
  bool is_open() const { return file_ != nullptr; }
  // The next byte (0-255), or -1 at the end of the file or on a read error.
  int get() { return file_ ? std::fgetc(file_.get()) : -1; }
  bool failed() const { return file_ && std::ferror(file_.get()); }
  void close() { file_.reset(); }

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
};

// The fault hook of saves, kept in the program as SQLite keeps its own: a test makes any host
// call of a save fail with the errno value it chooses. Unset, as in the program, every call runs.
// The host calls of a save, in the order a save makes them:
enum class SaveStep { create, lock, write, fsync, close, rename, sync_directory };
// Given the step about to run, 0 to run it, or the errno value it fails with instead.
using SaveFault = std::function<int(SaveStep)>;
class SaveFaultHook {
 public:
  void set(SaveFault fault) { fault_ = std::move(fault); }
  // The errno value set for a step, or 0.
  int injected(SaveStep which) const { return fault_ ? fault_(which) : 0; }
  // Makes one step's host call, or fails it: -1 with errno set.
  template <typename Call>
  auto run(SaveStep which, Call call) const -> decltype(call()) {
    if (const int err = injected(which)) {
      errno = err;
      return -1;
    }
    return call();
  }

 private:
  SaveFault fault_;
};

class Dos {
 public:
  // The one drive there is, C: (drive numbers count A: as 0).
  static constexpr int kDriveC = 2;

  // drive_c: the host directory that is the root of C:. current_directory: the current directory
  // of C: in DOS form, without drive and leading backslash ("" for the root, "HOME\ALICE").
  Dos(std::filesystem::path drive_c, std::string current_directory);
  // Drive C: is the host root; the current directory is the process's working directory.
  static Dos for_host();

  // Drive numbers: 0 is A, 2 is C.
  int current_drive() const { return drive_; }
  // Makes an existing drive current; another drive changes nothing (DOS reports no failure).
  void select_drive(int drive);
  // The current directory of the current drive, upper case, without drive and leading
  // backslash; empty for the root.
  std::string current_directory() const;
  // Changes the current directory of the drive the path names (or of the current drive);
  // does not change the current drive. ok, or path_not_found / drive_not_ready.
  DosError change_directory(const std::string& path);

  // Ordinary files of the current directory whose names fit the 8.3 form and match the mask by
  // the DOS wildcard rules, upper case, in name order. Names that differ only in case are all
  // listed, each in the host's own spelling, so each leads to its own file. find_first starts
  // a new search.
  bool find_first(const std::string& mask, std::string& name);
  bool find_next(std::string& name);

  // Where the current drive and directory stand; going back to it restores exactly that
  // directory, even one whose DOS spelling leads elsewhere or one that has gone.
  struct Place {
    int drive = kDriveC;
    std::vector<std::string> names;
  };
  Place place() const { return Place{drive_, current_}; }
  void go_back(const Place& p) {
    drive_ = p.drive;
    current_ = p.names;
  }

  // Creates or replaces a file so that it holds exactly `bytes`: written to a temporary file
  // in the same directory, flushed to disk and renamed over the old one, so a failure at any
  // point leaves the old file as it was. Where the directory takes no new name but the old
  // file is writable, the old file is rewritten in place instead (not atomic). A temporary file
  // that a killed save left behind goes at the next save there. An existing file whose name
  // matches without regard to case is replaced under its own name; a new file is created with
  // the name in upper case.
  DosError write_file(const std::string& path, std::string_view bytes);
  // Makes the steps of later saves fail as `fault` says (tests).
  void set_save_fault_hook(SaveFault fault) { fault_hook_.set(std::move(fault)); }
  DosError open_for_reading(const std::string& path, DosReader& reader);

  // The host path a DOS path names, each existing name matched without regard to case; names
  // that do not exist are kept upper case. nullopt when the drive holds no disk or the path
  // climbs above the root or out of a name that does not exist.
  std::optional<std::filesystem::path> host_path(const std::string& path) const;

  const std::filesystem::path& drive_c() const { return drive_c_; }

 private:
  std::filesystem::path drive_c_;
  // On Windows the host's own drives, each its own root; else C: alone, at drive_c_.
  bool host_drives_ = false;
  int drive_ = kDriveC;
  // The host directory that is a drive's root; nullopt for a drive that holds no disk.
  std::optional<std::filesystem::path> drive_root(int drive) const;
  // The current directory of a drive, the host's names from its root.
  const std::vector<std::string>& current_of(int drive) const;
  struct Resolved;
  Resolved resolve(const std::string& path) const;

  // The host file a save of `path` writes, its folder checked: ok, or why it cannot be; exists
  // tells whether an entry of that name is there.
  DosError save_path(const std::string& path, std::filesystem::path& target, bool& exists) const;
  // The three parts of write_file on POSIX. The file a save writes, checked: ok, or why it cannot be.
  struct SaveTarget;
  DosError save_target(const std::string& path, SaveTarget& target) const;
  // Creates a temporary file in dir under a fresh name, locked: its descriptor, or -1 with errno
  // set. Takes away what killed saves left there first.
  int create_locked_temporary(const std::filesystem::path& dir, std::filesystem::path& temp) const;
  // Writes the bytes to the temporary file, syncs it and renames it over the target; removes it
  // on a failure.
  DosError commit(int fd, const std::filesystem::path& temp, const std::filesystem::path& target,
                  std::string_view bytes) const;
  // Writes the bytes to fd, trims the file to them if asked, syncs and closes fd (in any case).
  // The errno value of the first step that failed, or 0.
  int write_sync_close(int fd, std::string_view bytes, bool trim) const;
  DosError rewrite_in_place(const std::filesystem::path& target, std::string_view bytes) const;

  std::vector<std::string> current_;  // current directory of the current drive, the host's names from its root
  std::map<int, std::vector<std::string>> other_current_;  // those of the other drives visited
  SaveFaultHook fault_hook_;
  std::vector<std::string> found_;
  std::size_t next_found_ = 0;
};

}  // namespace nodeapp
