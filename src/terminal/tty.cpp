#include "terminal/tty.h"

#include "platform/pending_save.h"
#include "platform/write_all.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace nodeapp {
namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// TERM names a family (e.g. "xterm") alone or with a suffix ("xterm-256color").
bool in_family(const std::string& term, std::string_view family) {
  return term.size() >= family.size() && term.compare(0, family.size(), family) == 0 &&
         (term.size() == family.size() || term[family.size()] == '-' || term[family.size()] == '.');
}

bool known_colour_terminal(const std::string& term) {
  static constexpr std::string_view kFamilies[] = {
      "xterm", "screen", "tmux",    "rxvt",    "urxvt", "vte",    "gnome",      "konsole",
      "kitty", "alacritty", "foot", "putty",   "st",    "wezterm", "ms-terminal", "cygwin",
      "ansi",  "mintty", "iterm",   "iterm2",  "eterm", "aterm",   "kterm",      "mlterm",
      "contour", "ghostty", "rio",  "linux",   "terminator", "termite",
  };
  if (term.ends_with("-mono") || term.ends_with("-m")) return false;
  if (term.find("color") != std::string::npos || term.find("256") != std::string::npos ||
      term.ends_with("-direct"))
    return true;
  return std::any_of(std::begin(kFamilies), std::end(kFamilies),
                     [&](std::string_view f) { return in_family(term, f); });
}

// Signal handlers can reach only static storage, so what they need to give the terminal back is
// prepared here at open() and never allocated or changed while a handler may run.
struct SignalRestore {
  volatile std::sig_atomic_t active = 0;
  volatile std::sig_atomic_t wake_pending = 0;
  bool has_modes = true;  // a terminal device; a socket has no modes to give back
  int fd = -1;
  int wake_write = -1;
  termios original{};
  termios raw{};
  char leave[256]{};
  std::size_t leave_len = 0;
  char enter[128]{};
  std::size_t enter_len = 0;
};
SignalRestore g_restore;

constexpr int kMaxSignal = 65;
struct sigaction g_previous[kMaxSignal];
void (*g_ours[kMaxSignal])(int);  // the handler we installed; nullptr where none

// Sends the prepared leave sequence and puts the original modes back. Runs from the signal
// handlers, at exit and from restore(), so it never waits long: the write gives up after
// kFinalWriteMs, and the modes are set at once (TCSAFLUSH would wait for the output to drain,
// forever on a terminal that stopped reading), with unread input dropped as TCSAFLUSH drops it.
void send_leave_and_reset_modes() {
  write_all(g_restore.fd, std::string_view(g_restore.leave, g_restore.leave_len), kFinalWriteMs);
  if (!g_restore.has_modes) return;
  ::tcflush(g_restore.fd, TCIFLUSH);
  ::tcsetattr(g_restore.fd, TCSANOW, &g_restore.original);
}

void on_fatal_signal(int sig) {
  const int saved = errno;
  // A save cut short by the signal leaves no temporary file behind, nor a door session's empty
  // folder.
  remove_pending_files();
  if (g_restore.active) {
    g_restore.active = 0;
    send_leave_and_reset_modes();
  }
  // Let the signal do what it did before we took the terminal (usually: end the process).
  if (sig > 0 && sig < kMaxSignal && g_ours[sig]) ::sigaction(sig, &g_previous[sig], nullptr);
  ::raise(sig);
  errno = saved;
}

void on_stop_signal(int) {
  const int saved = errno;
  if (g_restore.active) send_leave_and_reset_modes();
  ::kill(::getpid(), SIGSTOP);
  errno = saved;
}

void on_continue_signal(int) {
  const int saved = errno;
  if (g_restore.active) {
    if (g_restore.has_modes) ::tcsetattr(g_restore.fd, TCSANOW, &g_restore.raw);
    write_all(g_restore.fd, std::string_view(g_restore.enter, g_restore.enter_len), kFinalWriteMs);
    g_restore.wake_pending = 1;
    const char c = 'C';
    [[maybe_unused]] const ssize_t n = ::write(g_restore.wake_write, &c, 1);
  }
  errno = saved;
}

void on_resize_signal(int) {
  const int saved = errno;
  if (g_restore.active) {
    g_restore.wake_pending = 1;
    const char c = 'W';
    [[maybe_unused]] const ssize_t n = ::write(g_restore.wake_write, &c, 1);
  }
  errno = saved;
}

// exit() without the terminal's owner going out of scope still gives the terminal back.
void give_back_at_exit() {
  if (!g_restore.active) return;
  g_restore.active = 0;
  send_leave_and_reset_modes();
}

sigset_t handled_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kEndingSignals) sigaddset(&set, s);
  for (int s : kOtherHandledSignals) sigaddset(&set, s);
  return set;
}

void install(int sig, void (*handler)(int), bool keep_if_ignored) {
  struct sigaction previous {};
  if (::sigaction(sig, nullptr, &previous) != 0) return;
  // A signal someone chose to ignore (nohup) stays ignored.
  if (keep_if_ignored && previous.sa_handler == SIG_IGN) return;
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_mask = handled_signals();
  sa.sa_flags = SA_RESTART;
  if (::sigaction(sig, &sa, &g_previous[sig]) == 0) g_ours[sig] = handler;
}

void install_handlers() {
  for (int s : kEndingSignals) install(s, on_fatal_signal, s == SIGHUP || s == SIGINT || s == SIGQUIT || s == SIGTERM);
  install(SIGTSTP, on_stop_signal, true);
  install(SIGCONT, on_continue_signal, false);
  install(SIGWINCH, on_resize_signal, false);
}

// Puts back the handlers of before, but only where ours still stand: a handler installed after
// ours belongs to someone else, who will put back what they found.
void uninstall_handlers() {
  for (int s = 1; s < kMaxSignal; ++s) {
    if (!g_ours[s]) continue;
    struct sigaction now {};
    if (::sigaction(s, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == g_ours[s])
      ::sigaction(s, &g_previous[s], nullptr);
    g_ours[s] = nullptr;
  }
}

template <std::size_t N>
bool copy_bytes(char (&to)[N], std::size_t& len, std::string_view from) {
  if (from.size() > N) return false;
  std::memcpy(to, from.data(), from.size());
  len = from.size();
  return true;
}

// Opens the device and reads its modes: the descriptor, or -1 with the reason in `error`.
int open_terminal_device(const std::string& device, termios& original, std::string& error) {
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = "no terminal: cannot open " + device + " (" + std::strerror(errno) + ")";
    return -1;
  }
  if (!::isatty(fd) || ::tcgetattr(fd, &original) != 0) {
    error = device + " is not a terminal";
    ::close(fd);
    return -1;
  }
  return fd;
}

// Prepares what the signal handlers need to give the terminal back and take it again, and
// installs them; `original` is null for a socket, which has no modes. Runs with the handled
// signals blocked.
void arm_restore(int fd, int wake_write, const termios* original, std::string_view enter, std::string_view leave) {
  g_restore.has_modes = original != nullptr;
  g_restore.fd = fd;
  g_restore.wake_write = wake_write;
  if (original) {
    g_restore.original = *original;
    g_restore.raw = raw_modes(*original);
  }
  copy_bytes(g_restore.leave, g_restore.leave_len, leave);
  copy_bytes(g_restore.enter, g_restore.enter_len, enter);
  g_restore.active = 1;
  g_restore.wake_pending = 0;
  install_handlers();
}

// Arms the restore and switches to raw mode, with the handled signals blocked meanwhile.
// tcsetattr succeeds when any one change took, so the modes are read back: a program that
// believed itself in raw mode in cooked mode would echo and buffer every key. False when they
// are not raw, with the errno value of the failure (0 for none) in raw_errno.
bool take_modes(int fd, int wake_write, const termios& original, std::string_view enter, std::string_view leave,
                int& raw_errno) {
  const sigset_t block = handled_signals();
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &block, &before);
  arm_restore(fd, wake_write, &original, enter, leave);
  termios now{};
  errno = 0;
  const bool raw = ::tcsetattr(fd, TCSANOW, &g_restore.raw) == 0 && ::tcgetattr(fd, &now) == 0 && in_raw_mode(now);
  raw_errno = errno;
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  return raw;
}

}  // namespace

termios raw_modes(const termios& original) {
  termios raw = original;
  // Every key reaches the program: no echo, no line editing, no signals from Ctrl C / Ctrl Z /
  // Ctrl \, no flow control on Ctrl S / Ctrl Q, no CR to LF translation.
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

bool in_raw_mode(const termios& t) {
  // Raw when making it raw would change none of the settings that raw mode sets.
  const termios raw = raw_modes(t);
  return raw.c_iflag == t.c_iflag && raw.c_oflag == t.c_oflag && raw.c_lflag == t.c_lflag &&
         raw.c_cflag == t.c_cflag && raw.c_cc[VMIN] == t.c_cc[VMIN] && raw.c_cc[VTIME] == t.c_cc[VTIME];
}

TerminalEnvironment environment_from_process() {
  TerminalEnvironment env;
  if (const char* v = std::getenv("TERM")) env.term = v;
  if (const char* v = std::getenv("COLORTERM")) env.colorterm = v;
  if (const char* v = std::getenv("NO_COLOR")) env.no_color = v;
  return env;
}

TerminalKind classify_terminal(const TerminalEnvironment& env) {
  TerminalKind kind;
  const std::string term = lower(env.term);
  const std::string colorterm = lower(env.colorterm);
  if (term.empty() || term == "dumb") {
    kind.colour = ColourDepth::monochrome;
    kind.full_screen = term.empty();
    return kind;
  }
  kind.linux_console = in_family(term, "linux");
  kind.keys = kind.linux_console ? KeyFamily::linux_console
              : in_family(term, "xterm-kitty") || in_family(term, "kitty") ? KeyFamily::kitty
                                                                             : KeyFamily::generic;
  const bool gnu_screen = in_family(term, "screen");
  kind.erase_fills_background = !gnu_screen;
  kind.alternate_screen = !kind.linux_console && !gnu_screen;
  kind.mouse = !kind.linux_console;
  kind.queries = !kind.linux_console;
  const bool truecolor = colorterm == "truecolor" || colorterm == "24bit";
  if (truecolor) {
    kind.colour = ColourDepth::truecolor;
  } else if (known_colour_terminal(term) || !colorterm.empty()) {
    kind.colour = ColourDepth::ansi16;
  } else {
    kind.colour = ColourDepth::monochrome;
  }
  if (!env.no_color.empty()) kind.colour = ColourDepth::monochrome;
  return kind;
}

TerminalKind door_caller_kind(Charset charset) {
  TerminalKind kind;
  kind.ansi_bbs = charset != Charset::utf8;
  kind.keys = kind.ansi_bbs ? KeyFamily::ansi_bbs : KeyFamily::generic;
  kind.alternate_screen = !kind.ansi_bbs;
  return kind;
}

std::string enter_sequence(const TerminalKind& kind) {
  // A BBS client gets only the screen: the first frame clears it.
  if (kind.ansi_bbs) return {};
  // Alternate screen, and no automatic wrap so that writing the last column never scrolls.
  // Bracketed paste, so that pasted text is only typed.
  std::string s = "\x1b[?1049h\x1b[?7l\x1b[?2004h";
  // Alt + key as Esc + key (meta sends escape), the terminal's own setting saved first
  // (XTSAVE); the Linux console does so anyway.
  if (!kind.linux_console) s += "\x1b[?1036s\x1b[?1036h";
  // Cursor keys in application mode. The keypad is left numeric: in application mode PuTTY's
  // sends F1-F4's bytes for Num Lock / * -, and with Num Lock off mlterm's, PuTTY's, rxvt's and
  // st's send digits' codes for cursor keys; numeric, every terminal sends digits and signs.
  s += "\x1b[?1h";
  return s;
}

std::string leave_sequence(const TerminalKind& kind) {
  // The BBS draws its own screen next: the colours reset and the cursor shown.
  if (kind.ansi_bbs) return "\x1b[0m\x1b[?25h";
  std::string s = "\x1b[?2026l\x1b[0m\x1b(B";
  s += kMouseOff;
  s += "\x1b[?2004l\x1b[?7h\x1b[?1l";
  if (!kind.linux_console) s += "\x1b[?1036r";  // XTRESTORE
  s += kind.linux_console ? "\x1b[?0c" : "\x1b[0 q";
  s += "\x1b[?25h\x1b[?1049l";
  return s;
}

bool Terminal::open(const std::string& device, const TerminalKind& kind, std::string& error) {
  if (fd_ >= 0 || g_restore.active) {
    error = "the terminal is already in use";
    return false;
  }
  termios original{};
  const int fd = open_terminal_device(device, original, error);
  if (fd < 0) return false;
  if (!adopt(fd, error)) {
    ::close(fd);
    return false;
  }
  return take(device, original, kind, error);
}

bool Terminal::adopt(int fd, std::string& error) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return false;
  }
  static const bool exit_hook = std::atexit(give_back_at_exit) == 0;
  (void)exit_hook;
  fd_ = fd;
  wake_read_ = pipe_fds[0];
  wake_write_ = pipe_fds[1];
  return true;
}

bool Terminal::take(const std::string& device, const termios& original, const TerminalKind& kind,
                    std::string& error) {
  const std::string enter = enter_sequence(kind);
  int raw_errno = 0;
  if (!take_modes(fd_, wake_write_, original, enter, leave_sequence(kind), raw_errno)) {
    // The enter sequence has not gone out, so only the modes are put back.
    g_restore.active = 0;
    ::tcsetattr(fd_, TCSANOW, &original);
    restore();
    error = "cannot put " + device + " in raw mode" + (raw_errno ? std::string(" (") + std::strerror(raw_errno) + ")" : "");
    return false;
  }
  verase_ = original.c_cc[VERASE];
  if (!write_all(enter)) {
    const int err = errno;
    restore();
    error = "cannot write to " + device + " (" + std::strerror(err) + ")";
    return false;
  }
  return true;
}

bool Terminal::open_socket(int fd, std::string_view enter, std::string_view leave, std::string& error) {
  if (fd_ >= 0 || g_restore.active) {
    error = "the terminal is already in use";
    return false;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0 || ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
    error = "cannot use descriptor " + std::to_string(fd) + " (" + std::strerror(errno) + ")";
    return false;
  }
  if (!adopt(fd, error)) return false;
  // A caller who has hung up makes a write fail (EPIPE) rather than end the program unseen.
  ::signal(SIGPIPE, SIG_IGN);
  const sigset_t block = handled_signals();
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &block, &before);
  arm_restore(fd_, wake_write_, nullptr, enter, leave);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  if (!write_all(enter)) {
    const int err = errno;
    restore();
    error = "cannot write to the caller (" + std::string(std::strerror(err)) + ")";
    return false;
  }
  return true;
}

void Terminal::restore() {
  if (fd_ < 0) return;
  const sigset_t block = handled_signals();
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &block, &before);
  if (g_restore.active) {
    g_restore.active = 0;
    // Nothing is checked here: a terminal that fails now is gone, and there is nothing left to do.
    send_leave_and_reset_modes();
  }
  uninstall_handlers();
  g_restore.fd = -1;
  g_restore.wake_write = -1;
  ::close(fd_);
  ::close(wake_read_);
  ::close(wake_write_);
  fd_ = wake_read_ = wake_write_ = -1;
  // Signals that came while blocked are delivered now, with the dispositions of before.
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

bool Terminal::wakeup_pending() const { return g_restore.wake_pending != 0; }

bool Terminal::take_wakeups() {
  if (wake_read_ < 0) return false;
  g_restore.wake_pending = 0;
  bool any = false;
  char buf[64];
  for (;;) {
    const ssize_t n = ::read(wake_read_, buf, sizeof buf);
    if (n > 0) {
      any = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return any;
  }
}

bool Terminal::size(int& rows, int& cols) const {
  winsize ws{};
  if (fd_ < 0 || ::ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  rows = ws.ws_row;
  cols = ws.ws_col;
  return true;
}

bool Terminal::read_available(std::string& out) {
  if (fd_ < 0) return false;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<std::size_t>(n));
      if (static_cast<std::size_t>(n) < sizeof buf) return true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    return false;  // end of file: hang-up; or an error such as EIO
  }
}

bool Terminal::write_all(std::string_view bytes) {
  return fd_ >= 0 && nodeapp::write_all(fd_, bytes, kWaitForever);
}

}  // namespace nodeapp
