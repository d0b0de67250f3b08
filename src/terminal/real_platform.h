#pragma once
// The real PC: video memory shown on the controlling terminal, the keyboard read from it, the
// timer from the monotonic clock, the mouse from SGR reports and DOS on the host file system.
//
// How main uses it:
//
//   std::string error;
//   std::unique_ptr<nodeapp::RealPlatform> pc = nodeapp::open_real_platform(error);
//   if (!pc) {                       // no terminal at all: nothing was changed
//     std::fprintf(stderr, "nodeapp: %s\n", error.c_str());
//     return 1;
//   }
//   ... run the program on *pc (it is a Platform) ...
//   pc->restore();                   // terminal exactly as it was; idempotent
//   ... only now write to standard error what must stay readable (the failure message) ...
//   return status;
//
// restore() also runs from the destructor and at exit(); the signals of tty.h
// (kEndingSignals) give the terminal back before the process goes. A failed write to the
// terminal means it is gone: the platform gives back what it can and ends as a hang-up would.
// A terminal of 24 rows shows rows 1 to 24 (shown_rows()). While the terminal is too small for
// even that, keys are not taken, except that Ctrl C and Esc make the reads and waits throw
// EndRequest (platform.h), which ends the run.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/platform.h"
#include "platform/polled_platform.h"
#include "terminal/key_decoder.h"
#include "terminal/line.h"
#include "terminal/screen_writer.h"
#include "terminal/tty.h"

namespace nodeapp {

// A door session's limits: an idle time counted on keys, and the moment the caller's time on
// the system runs out. Each ends the run (EndRequest with its status) after a warning on the
// screen's bottom row.
struct SessionLimits {
  std::int64_t idle_us = -1;     // -1: none
  std::int64_t time_left_us = -1;  // from the start; -1: none
  std::int64_t warning_us = 60'000'000;
};
inline constexpr int kIdleStatus = 3;
inline constexpr int kTimeUpStatus = 4;

class RealPlatform final : public PolledPlatform {
 public:
  // Keys typed ahead beyond this many are dropped, as a full PC keyboard buffer drops them;
  // room enough for a whole form pasted at once.
  static constexpr std::size_t kKeyBufferSize = 4096;
  // Blinking cells change between shown and hidden this often, the PC adapter's rate.
  static constexpr std::int64_t kBlinkHalfPeriodUs = 266'667;

  // charset: what the terminal shows and sends (its locale's); dos: the DOS of the host, or a
  // door caller's own folder as drive C:.
  RealPlatform(const TerminalKind& kind, Charset charset, Dos dos = Dos::for_host());
  ~RealPlatform() override;
  RealPlatform(const RealPlatform&) = delete;
  RealPlatform& operator=(const RealPlatform&) = delete;

  // Takes the line, which is open already (a terminal opened for the kind, or a door caller's
  // socket), and sends the start-up queries where the kind answers them.
  void attach(std::unique_ptr<Line> line);
  // A door session's limits, counted from now.
  void set_limits(const SessionLimits& limits);

  // Gives the terminal back as it was found. Safe to call more than once; the platform shows
  // and reads nothing afterwards.
  void restore();

  bool monochrome() const override { return kind_.colour == ColourDepth::monochrome; }
  std::uint32_t ticks() override;
  void wait_tick_change() override;
  void delay_units(int n) override;
  void present() override;
  // Nothing where leaving the alternate screen gives the screen of before back: that frame
  // would be replaced unseen at once.
  void present_last() override;
  void bell() override;
  bool mouse_reset() override { return kind_.mouse; }
  void mouse_enable(bool on) override;
  MouseState mouse_state() override;
  Dos& dos() override { return dos_; }
  bool streams_redirected() const override;
  int shown_rows() const override { return std::min(rows_, kScreenRows); }

 private:
  std::int64_t now_us() const;
  // The writer's bytes for the current frame; the view then counts them as sent.
  std::string frame_bytes();
  // Takes in what the terminal has sent and what the decoder has settled.
  void pump() override;
  // Blocks until the deadline (-1: none) or, with for_input, until a key or mouse change is
  // waiting; keeps reading the terminal, blinking, and following resizes meanwhile.
  void wait(std::int64_t deadline_us, bool for_input) override;
  void follow_resize();
  // When the caller's time runs out, and when the idle time does; -1 where there is no limit.
  std::int64_t time_end_us() const;
  std::int64_t idle_end_us() const;
  // The session's limits: the run ends when one has passed; the warning's text while one is near.
  void check_limits(std::int64_t now);
  std::string limit_warning(std::int64_t now) const;
  // When the warning next changes (it counts the seconds down), or a limit passes; -1: never.
  std::int64_t next_limit_event(std::int64_t now) const;
  // Writes to the terminal; one that takes no more is gone (terminal_gone).
  void send(std::string_view bytes);
  [[noreturn]] void terminal_gone();

  TerminalKind kind_;
  WriterOptions writer_;
  std::unique_ptr<Line> line_;
  std::optional<KeyDecoder> decoder_;
  TerminalView view_;
  bool screen_hidden() const { return rows_ < kFewestShownRows || cols_ < kScreenCols; }
  int rows_ = kScreenRows;
  int cols_ = kScreenCols;
  bool blinking_ = false;  // a cell on the terminal looks different in the two blink phases
  bool restored_ = false;
  std::int64_t queries_sent_us_ = -1;
  std::vector<InputEvent> events_;
  std::string input_;
  MouseState mouse_{};
  // Reports not yet seen by mouse_state(): a press and its release that arrive in one read
  // must both be seen, in order.
  std::deque<MouseState> mouse_pending_;
  bool mouse_on_ = false;
  SessionLimits limits_;
  std::int64_t limits_from_us_ = 0;
  std::int64_t last_key_us_ = 0;
  std::chrono::steady_clock::time_point start_;
  Dos dos_;
};

// Opens the platform on /dev/tty with the process's TERM, COLORTERM and NO_COLOR, and the
// charset of its locale. nullptr with the reason in `error` when there is no terminal, or one
// that cannot show a full screen (TERM=dumb): nothing has been sent to it then.
std::unique_ptr<RealPlatform> open_real_platform(std::string& error);

// The same on a given terminal device, environment and charset (tests use a pseudo-terminal).
std::unique_ptr<RealPlatform> open_real_platform_on(const std::string& device, const TerminalEnvironment& env,
                                                    std::string& error, Charset charset = Charset::utf8);

}  // namespace nodeapp
