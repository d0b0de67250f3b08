#include "door/door.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>

#include "door/telnet_line.h"
#include "platform/host_file.h"
#include "platform/pending_save.h"
#include "platform/shell_quote.h"
#include "platform/write_all.h"
#include "terminal/real_platform.h"
#include "terminal/tty.h"

namespace nodeapp {
namespace fs = std::filesystem;
namespace {

// A name in a message, quoted as every message quotes names.
std::string quoted(const std::string& name) { return shell_quoted(name, charset_from_process()); }

// More than any drop file holds (DOOR.SYS, the longest, has 52 short lines).
constexpr std::size_t kDropFileMaxBytes = 64 * 1024;
constexpr std::int64_t kUsPerMinute = 60'000'000;

// The drop file's bytes, up to the most any holds (a device given for it never keeps the door
// reading), read as the reports read files.
bool read_drop_file_bytes(const std::string& path, std::string& bytes, std::string& error) {
  HostFile file;
  int err = file.open("", path);
  for (int c; err == 0 && bytes.size() < kDropFileMaxBytes && (c = file.get()) >= 0;) bytes += static_cast<char>(c);
  if (err == 0) err = file.error();
  if (err != 0) error = "cannot read the drop file " + quoted(path) + ": " + std::strerror(err);
  return err == 0;
}

bool is_socket(int fd) {
  struct stat st {};
  return fd >= 0 && ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// The caller's socket: --socket, else DOOR32.SYS's handle where it says telnet and the
// descriptor is a socket (some systems say so of stdio doors too: the I/O the door was started
// with is believed). -1: the pty on standard input.
int caller_socket(const DoorOptions& options, const DropFile& drop) {
  if (options.socket_fd >= 0) return options.socket_fd;
  if (drop.comm_type == CommType::telnet && drop.comm_handle && is_socket(*drop.comm_handle)) return *drop.comm_handle;
  return -1;
}

// Whether standard error is the caller's line, where nothing but the screen may go.
bool stderr_is_line(int line_fd) {
  struct stat err {};
  struct stat line {};
  if (line_fd < 0 || ::fstat(STDERR_FILENO, &err) != 0 || ::fstat(line_fd, &line) != 0) return false;
  if (S_ISCHR(err.st_mode) && S_ISCHR(line.st_mode)) return err.st_rdev == line.st_rdev;
  return err.st_dev == line.st_dev && err.st_ino == line.st_ino;
}

// A folder of the session's own in the save folder, made readable as the user's files are.
bool make_session_folder(const DoorOptions& options, const DropFile& drop, fs::path& folder, std::string& error) {
  const std::optional<int> node = options.node ? options.node : drop.node;
  std::string name = (fs::path(options.save_dir) / (session_folder_prefix(std::time(nullptr), node) + "XXXXXX")).string();
  if (::mkdtemp(name.data()) == nullptr) {
    const int err = errno;
    error = "cannot make a folder in " + quoted(options.save_dir) + ": " + std::strerror(err);
    return false;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(name.c_str(), 0777 & ~mask);
  folder = name;
  note_session_folder(name.c_str());
  return true;
}

struct OpenedLine {
  std::unique_ptr<Line> line;
  int fd = -1;  // the line's descriptor as the BBS gave it, for telling it from standard error
};

OpenedLine open_line(const DoorOptions& options, const DropFile& drop, const TerminalKind& kind,
                     std::string& error) {
  OpenedLine opened;
  const int socket = options.local ? -1 : caller_socket(options, drop);
  if (socket >= 0) {
    auto line = std::make_unique<TelnetLine>();
    opened.fd = socket;
    if (line->open(socket, enter_sequence(kind), leave_sequence(kind), error)) opened.line = std::move(line);
    return opened;
  }
  const char* device = options.local ? "/dev/tty" : ::ttyname(STDIN_FILENO);
  if (!device) {
    error = "standard input is not a terminal: give the caller's socket with --socket FD";
    return opened;
  }
  auto line = std::make_unique<Terminal>();
  opened.fd = options.local ? -1 : STDIN_FILENO;
  if (line->open(device, kind, error)) opened.line = std::move(line);
  return opened;
}

SessionLimits limits_of(const DoorOptions& options, const DropFile& drop) {
  SessionLimits limits;
  if (options.idle_minutes > 0) limits.idle_us = options.idle_minutes * kUsPerMinute;
  // No minutes at all is taken as no limit given, as some systems write 0 for that.
  if (drop.minutes_left && *drop.minutes_left > 0) limits.time_left_us = *drop.minutes_left * kUsPerMinute;
  return limits;
}

void say(bool to_stderr, const std::string& text) {
  if (to_stderr && !text.empty()) write_all(STDERR_FILENO, text, kWaitForever);
}

}  // namespace

Charset door_charset(const DoorOptions& options, const DropFile& drop, Charset locale) {
  if (options.charset) return *options.charset;
  if (options.local) return locale;
  if (drop.emulation == Emulation::ansi) return Charset::cp437;
  if (drop.emulation == Emulation::ascii) return Charset::ascii;
  return Charset::utf8;
}

Caller caller_of(const DropFile& drop) {
  Caller caller;
  caller.name = drop.caller_name.empty() ? drop.alias : drop.caller_name;
  caller.location = drop.location;
  caller.phone = drop.home_phone.empty() ? drop.work_phone : drop.home_phone;
  return caller;
}

std::string session_folder_prefix(std::time_t now, std::optional<int> node) {
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S-", &tm);
  std::string prefix = stamp;
  if (node) prefix += "node" + std::to_string(*node) + "-";
  return prefix;
}

int run_door(const DoorOptions& options, const RunForm& run_form) {
  std::string error;
  DropFile drop;
  std::string bytes;
  const bool may_say = options.local || !stderr_is_line(options.socket_fd >= 0 ? options.socket_fd : STDIN_FILENO);
  if (!options.drop_file.empty()) {
    if (!read_drop_file_bytes(options.drop_file, bytes, error)) {
      say(may_say, "nodeapp: " + error + "\n");
      return 1;
    }
    drop = read_drop_file(options.drop_file, bytes);
  }
  const Charset charset = door_charset(options, drop, charset_from_process());
  const TerminalKind kind = options.local && !options.charset ? classify_terminal(environment_from_process())
                                                              : door_caller_kind(charset);
  if (!kind.full_screen) {
    say(may_say, "nodeapp: needs a full-screen terminal; TERM=dumb cannot show one\n");
    return 1;
  }
  fs::path folder;
  if (!make_session_folder(options, drop, folder, error)) {
    say(may_say, "nodeapp: " + error + "\n");
    return 1;
  }
  OpenedLine opened = open_line(options, drop, kind, error);
  if (!opened.line) {
    std::error_code ec;
    fs::remove(folder, ec);
    say(may_say, "nodeapp: " + error + "\n");
    return 1;
  }
  const bool may_say_at_end = options.local || !stderr_is_line(opened.fd);
  RealPlatform pc(kind, charset, Dos(folder, ""));
  pc.attach(std::move(opened.line));
  pc.set_limits(limits_of(options, drop));
  std::string report;
  const int status = run_form(pc, caller_of(drop), report);
  pc.restore();
  // A session that saved nothing leaves nothing.
  std::error_code ec;
  fs::remove(folder, ec);
  say(may_say_at_end, report);
  return status;
}

}  // namespace nodeapp
