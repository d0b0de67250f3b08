#pragma once
// Files read by their host paths, as the shell passes them (the reports; the form goes through
// the DOS services instead): open, read in blocks and close, and nothing else per file.
#include <array>
#include <string>
#include <vector>

namespace nodeapp {

// Whether a character separates the names of a host path: '/', and on Windows '\' too.
bool host_path_separator(char c);
// The host path of a file in a folder: "in/A.APP", on Windows "in\A.APP"; no second separator
// after one the folder ends in (nor, on Windows, after a drive's "C:").
std::string host_path_in(const std::string& folder, const std::string& name);

class HostFile {
 public:
  HostFile() = default;
  ~HostFile() { close(); }
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  // Opens `path` for reading, a relative one from the folder `dir` (from the working directory
  // when `dir` is empty); 0, or the errno value of the failure. A folder opens too: its first
  // read fails with EISDIR.
  int open(const std::string& dir, const std::string& path);
  // Standard input, which close leaves open.
  void open_standard_input();

  // The next byte (0-255), or -1 at the end or on a read error.
  int get() { return at_ < end_ ? static_cast<unsigned char>(buffer_[at_++]) : refill(); }
  // The errno value of the read that failed, or 0.
  int error() const { return error_; }

  // For a folder that is open: the entries whose names end in ".app" in any letter case and
  // that are files or links to files (or cannot be looked at), in name order; folders,
  // devices and pipes are passed over. 0 or the errno value. Closes the folder.
  int list_applications(std::vector<std::string>& names);

  void close();

 private:
  int refill();

  int fd_ = -1;
  bool own_fd_ = false;
  std::string folder_;  // Windows: the folder opened, which has no descriptor of its own
  int error_ = 0;
  std::size_t at_ = 0;
  std::size_t end_ = 0;
  std::array<char, 16384> buffer_{};
};

}  // namespace nodeapp
