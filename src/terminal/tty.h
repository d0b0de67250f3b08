#pragma once
// The tty layer: the controlling terminal in raw mode on the alternate screen, its size, and the
// restore that undoes it all on every way out: a normal end, the failure path, and the signals
// below. The restore never hangs on a terminal that has stopped reading: its last write gives up
// after kFinalWriteMs.
#include <csignal>
#include <string>
#include <string_view>
#include <termios.h>

#include "terminal/key_decoder.h"
#include "terminal/line.h"
#include "terminal/screen_writer.h"

namespace nodeapp {

// The signals that end the program give the terminal back first (those from outside, and those
// of a crash); SIGTSTP stops with it given back and SIGCONT takes it again; SIGWINCH follows a
// resize. Inside the program Ctrl C and Ctrl Z are ordinary keys.
inline constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
inline constexpr int kOtherHandledSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

// How long the last write of the restore waits for a terminal that takes no more bytes.
inline constexpr int kFinalWriteMs = 100;

// The modes the program runs in: the original ones with echo, line editing, signal keys, flow
// control and output processing off, 8-bit characters, one byte per read.
termios raw_modes(const termios& original);
// True when the terminal's modes have everything raw_modes() asks for (a driver may refuse some
// and still report success).
bool in_raw_mode(const termios& modes);

// The three environment variables the program reads.
struct TerminalEnvironment {
  std::string term;       // TERM
  std::string colorterm;  // COLORTERM
  std::string no_color;   // NO_COLOR (set and not empty: no colours)
};
TerminalEnvironment environment_from_process();

// What the terminal can do, judged from the environment alone.
struct TerminalKind {
  ColourDepth colour = ColourDepth::ansi16;
  bool full_screen = true;     // false for TERM=dumb, which cannot address the cursor
  bool linux_console = false;  // TERM=linux
  // Erased cells take the current background (bce): everywhere but GNU screen (TERM=screen*),
  // whose default leaves them in the terminal's own.
  bool erase_fills_background = true;
  // Leaving gives back the screen of before (DEC mode 1049), so the last frame is never seen;
  // the Linux console and GNU screen (altscreen off by default) keep showing it.
  bool alternate_screen = true;
  bool mouse = false;          // can report the mouse (SGR mode 1006)
  // A door caller's BBS client (SyncTERM and its kin): ANSI-BBS colours and wrap, code page 437
  // or ASCII; sent nothing but the screen itself (no modes to set, no questions).
  bool ansi_bbs = false;
  bool queries = false;        // answers DECRQM / DA1, so asking costs nothing
  KeyFamily keys = KeyFamily::generic;  // the decoder's choice where terminals' keys differ
};
TerminalKind classify_terminal(const TerminalEnvironment& env);

// What a door caller's terminal is taken for: a BBS client on a line of code page 437 or ASCII,
// else (UTF-8) an xterm-like one, as PuTTY and the web terminals are. Neither is asked questions
// it may never answer, nor reports the mouse.
TerminalKind door_caller_kind(Charset charset);

// Bytes sent when the program takes the terminal, and those that give it back.
std::string enter_sequence(const TerminalKind& kind);
std::string leave_sequence(const TerminalKind& kind);
// Asks whether synchronized output is supported.
inline constexpr std::string_view kSyncOutputQuery = "\x1b[?2026$p";
// In UTF-8 only: tries REP (repeat the character before) on a line glyph at the top left, where
// the first frame clears, and asks where the cursor went: column 3 when the terminal repeated it,
// 2 when it ignored the REP (GNU screen) or repeats only ASCII (tmux).
inline constexpr std::string_view kRepeatProbe = "\x1b[H\xe2\x94\x80\x1b[b\x1b[6n";
inline constexpr int kRepeatProbeColumn = 3;
// Asks for the device attributes, whose reply tells that no answer to the questions before it is
// coming.
inline constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
inline constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h";
inline constexpr std::string_view kMouseOff = "\x1b[?1000l\x1b[?1006l";

class Terminal final : public Line {
 public:
  Terminal() = default;
  ~Terminal() override { restore(); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Opens the device (the program uses /dev/tty), saves its modes, installs the signal
  // handlers, switches to raw mode (checked) and sends the enter sequence. Only one terminal can
  // be open in a process at a time. On failure: false, with the reason in `error`, nothing
  // changed.
  bool open(const std::string& device, const TerminalKind& kind, std::string& error);
  // Takes a connected socket (a door caller's) as the line: no modes, the signal handlers as
  // for a terminal, `enter` sent now and `leave` when it is given back, both as they go on the
  // wire. The socket is the terminal's from now on and is closed with it.
  bool open_socket(int fd, std::string_view enter, std::string_view leave, std::string& error);
  // Gives the terminal back as it was: leave sequence (given up after kFinalWriteMs), original
  // modes, and the signal handlers of before where ours still stand. Safe to call more than once.
  void restore() override;
  bool is_open() const override { return fd_ >= 0; }

  int fd() const override { return fd_; }
  // Readable when a signal asked for attention (resize, continue after a stop).
  int wake_fd() const override { return wake_read_; }
  // True when a signal asked for attention since the last take_wakeups() (no system call).
  bool wakeup_pending() const override;
  // Drains the wake pipe; true when something was waiting there.
  bool take_wakeups() override;

  // VERASE of the original modes; the key decoder tells which key it makes.
  unsigned char verase() const override { return verase_; }
  // Rows and columns; false when the terminal does not say.
  bool size(int& rows, int& cols) const override;

  // Reads whatever bytes are waiting, without blocking. False when the terminal is gone (hang-up
  // or read error).
  bool read_available(std::string& out) override;
  // Writes all bytes, waiting for room when the terminal is slow. False when it is gone: the
  // caller then gives back what it can and ends.
  bool write_all(std::string_view bytes) override;

 private:
  // Takes the descriptor as the terminal's, with a wake pipe, and gives it back at exit too;
  // false with the reason in `error`, and nothing taken, where no pipe can be had.
  bool adopt(int fd, std::string& error);
  // The second half of open(), once the device and the wake pipe are open: the signal
  // handlers, raw mode and the enter sequence; on a failure the terminal is given back.
  bool take(const std::string& device, const termios& original, const TerminalKind& kind, std::string& error);

  int fd_ = -1;
  int wake_read_ = -1;
  int wake_write_ = -1;
  unsigned char verase_ = 0x7f;
};

}  // namespace nodeapp
