#pragma once
// The real PC on Windows: video memory shown in the console (the Windows console host, Windows
// Terminal, or Wine's console), the keyboard and the mouse read from its input queue, the timer
// from the monotonic clock and DOS on the host's drives.
//
// How main uses it (as the terminal's platform):
//
//   std::string error;
//   std::unique_ptr<nodeapp::ConsolePlatform> pc = nodeapp::open_console_platform(error);
//   if (!pc) { ... the reason, nothing was changed ... }
//   ... run the program on *pc ...
//   pc->restore();                   // the console as it was; idempotent
//
// The program draws on a screen buffer of its own, so the user's buffer (its text, size,
// colours and cursor) is never touched; restore() makes it active again and puts back the input
// mode. It runs from the destructor, at exit() and from the console's close, log-off and
// shut-down events too. In raw input mode Ctrl C and Ctrl Break are keys, not signals. While the
// window is too small for the screen, keys are not taken, except that Ctrl C and Esc make the
// reads and waits throw EndRequest (platform.h), which ends the run.
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "console/console_keys.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "platform/polled_platform.h"

namespace nodeapp {

class ConsolePlatform final : public PolledPlatform {
 public:
  // Keys typed ahead beyond this many are dropped, as a full PC keyboard buffer drops them.
  static constexpr std::size_t kKeyBufferSize = 4096;
  // Blinking cells change between shown and hidden this often, the PC adapter's rate.
  static constexpr std::int64_t kBlinkHalfPeriodUs = 266'667;

  ConsolePlatform();
  ~ConsolePlatform() override;
  ConsolePlatform(const ConsolePlatform&) = delete;
  ConsolePlatform& operator=(const ConsolePlatform&) = delete;

  // Gives the console back as it was found. Safe to call more than once and from the console's
  // control handler; the platform shows and reads nothing afterwards.
  void restore();

  bool monochrome() const override { return false; }
  std::uint32_t ticks() override;
  void wait_tick_change() override;
  void delay_units(int n) override;
  void present() override;
  void bell() override;
  bool mouse_reset() override { return true; }
  void mouse_enable(bool on) override;
  MouseState mouse_state() override;
  Dos& dos() override { return dos_; }
  bool streams_redirected() const override;
  int shown_rows() const override { return rows_ < kScreenRows ? rows_ : kScreenRows; }

 private:
  friend std::unique_ptr<ConsolePlatform> open_console_platform(std::string& error);
  bool open(std::string& error);

  std::int64_t now_us() const;
  // Takes in the console's waiting input events.
  void pump() override;
  // Blocks until the deadline (-1: none) or, with for_input, until a key or mouse change is
  // waiting; keeps reading input, blinking, and following resizes meanwhile.
  void wait(std::int64_t deadline_us, bool for_input) override;
  // Reads the window's size; a change means everything is drawn again.
  void follow_resize();
  // A window of 24 rows shows rows 1 to 24; a smaller one the size notice.
  bool screen_hidden() const { return rows_ < kFewestShownRows || cols_ < kScreenCols; }
  // Shows the size notice in place of the screen, unless it is shown already.
  void present_notice();
  // Writes the rows whose cells changed since the buffer last showed them.
  void present_cells();
  // Puts the cursor where the screen has it, in its shape, where that changed.
  void present_cursor();

  struct Handles;
  std::unique_ptr<Handles> h_;
  console::KeyMap key_map_;
  std::deque<MouseState> mouse_pending_;
  MouseState mouse_{};
  bool mouse_on_ = false;
  int rows_ = kScreenRows;
  int cols_ = kScreenCols;
  bool painted_ = false;    // shown_ holds what the buffer shows
  int notice_rows_ = 0;     // the size the notice was drawn for; 0 when it is not shown
  int notice_cols_ = 0;
  bool blinking_ = false;   // some cell looks different in the two blink phases
  std::vector<std::uint32_t> shown_;  // per cell: the character and attribute shown
  CursorState shown_cursor_{};
  bool cursor_known_ = false;
  std::chrono::steady_clock::time_point start_;
  Dos dos_;
};

// Opens the platform on the process's console (CONIN$ and CONOUT$, so redirected standard
// streams do not matter). nullptr with the reason in `error` when the process has no console:
// nothing has been changed then.
std::unique_ptr<ConsolePlatform> open_console_platform(std::string& error);

// The names main.cpp knows the real PC by on every system.
using RealPlatform = ConsolePlatform;
inline std::unique_ptr<RealPlatform> open_real_platform(std::string& error) { return open_console_platform(error); }

}  // namespace nodeapp
