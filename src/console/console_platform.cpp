#include "console/console_platform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <timeapi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "console/console_cells.h"
#include "platform/keys.h"
#include "platform/pc_clock.h"
#include "platform/size_notice.h"

namespace nodeapp {

struct ConsolePlatform::Handles {
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE out = INVALID_HANDLE_VALUE;     // the user's screen buffer, active again at the end
  HANDLE screen = INVALID_HANDLE_VALUE;  // the program's own
  DWORD saved_in_mode = 0;
  bool timer_period_set = false;
  std::atomic<bool> restored{false};
};

namespace {

// The platform the console's events and exit() give back the console for.
std::atomic<ConsolePlatform*> g_active{nullptr};
std::atomic<HANDLE> g_active_input{nullptr};

// The input events the console's own key handling would otherwise take away: quick edit mode
// (selecting with the mouse), line input, echo and Ctrl C as a signal are all off.
constexpr DWORD kInputMode = ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS;

void restore_at_exit() {
  if (ConsolePlatform* p = g_active.load()) p->restore();
}

BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: {
      // Windows in raw input mode sends Ctrl C as a key; Wine's console sends this event
      // instead. It becomes the key it is on Windows.
      const HANDLE in = g_active_input.load();
      if (in != nullptr) {
        INPUT_RECORD r{};
        r.EventType = KEY_EVENT;
        r.Event.KeyEvent.bKeyDown = TRUE;
        r.Event.KeyEvent.wRepeatCount = 1;
        r.Event.KeyEvent.wVirtualKeyCode = 'C';
        r.Event.KeyEvent.wVirtualScanCode = 0x2E;
        r.Event.KeyEvent.uChar.UnicodeChar = 3;
        r.Event.KeyEvent.dwControlKeyState = LEFT_CTRL_PRESSED;
        DWORD written = 0;
        WriteConsoleInputW(in, &r, 1, &written);
      }
      return TRUE;
    }
    case CTRL_BREAK_EVENT:
      return TRUE;  // a key the program has no use for
    default:
      // Close, log-off, shut-down: the process ends once this returns.
      restore_at_exit();
      return FALSE;
  }
}

bool is_console(HANDLE h) {
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

}  // namespace

ConsolePlatform::ConsolePlatform()
    : h_(std::make_unique<Handles>()), start_(std::chrono::steady_clock::now()), dos_(Dos::for_host()) {}

ConsolePlatform::~ConsolePlatform() {
  restore();
  ConsolePlatform* self = this;
  g_active.compare_exchange_strong(self, nullptr);
  for (HANDLE h : {h_->screen, h_->out, h_->in}) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
}

bool ConsolePlatform::open(std::string& error) {
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  h_->in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
  h_->out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
  if (!is_console(h_->in) || !is_console(h_->out) || !GetConsoleMode(h_->in, &h_->saved_in_mode)) {
    error = "needs a console; this process has none";
    return false;
  }
  h_->screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, share, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (h_->screen == INVALID_HANDLE_VALUE) {
    error = "cannot make a screen buffer on this console";
    return false;
  }
  // From here on the console is changed: every way out puts it back.
  g_active.store(this);
  g_active_input.store(h_->in);
  std::atexit(restore_at_exit);
  SetConsoleCtrlHandler(on_console_event, TRUE);
  SetConsoleMode(h_->in, kInputMode);
  SetConsoleMode(h_->screen, ENABLE_PROCESSED_OUTPUT);
  SetConsoleActiveScreenBuffer(h_->screen);
  // Waits as short as the delay units need (the default timer ticks every 15.6 ms).
  h_->timer_period_set = timeBeginPeriod(1) == TIMERR_NOERROR;
  follow_resize();
  return true;
}

void ConsolePlatform::restore() {
  if (!h_ || h_->restored.exchange(true)) return;
  if (h_->in == INVALID_HANDLE_VALUE) return;
  g_active_input.store(nullptr);
  SetConsoleActiveScreenBuffer(h_->out);
  SetConsoleMode(h_->in, h_->saved_in_mode);
  SetConsoleCtrlHandler(on_console_event, FALSE);
  if (h_->timer_period_set) timeEndPeriod(1);
}

std::int64_t ConsolePlatform::now_us() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
}

void ConsolePlatform::follow_resize() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(h_->screen, &info)) return;
  const int cols = info.srWindow.Right - info.srWindow.Left + 1;
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  // The buffer as large as the window, so the screen stands at its top left with nothing to
  // scroll to.
  if (info.dwSize.X != cols || info.dwSize.Y != rows || info.srWindow.Left != 0 || info.srWindow.Top != 0) {
    const SMALL_RECT window{0, 0, static_cast<SHORT>(cols - 1), static_cast<SHORT>(rows - 1)};
    SetConsoleWindowInfo(h_->screen, TRUE, &window);
    SetConsoleScreenBufferSize(h_->screen, COORD{static_cast<SHORT>(cols), static_cast<SHORT>(rows)});
  }
  if (rows != rows_ || cols != cols_) {
    rows_ = rows;
    cols_ = cols;
    painted_ = false;
  }
}

void ConsolePlatform::pump() {
  if (h_->restored) return;
  follow_resize();
  for (;;) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(h_->in, &waiting)) {
      // The console is gone.
      restore();
      ExitProcess(1);
    }
    if (waiting == 0) return;
    INPUT_RECORD records[64];
    DWORD got = 0;
    if (!ReadConsoleInputW(h_->in, records, std::min<DWORD>(waiting, 64), &got)) {
      restore();
      ExitProcess(1);
    }
    for (DWORD i = 0; i < got; ++i) {
      const INPUT_RECORD& r = records[i];
      if (r.EventType == KEY_EVENT) {
        const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
        const console::KeyEvent e{k.bKeyDown != 0, k.wRepeatCount, k.wVirtualKeyCode, k.wVirtualScanCode,
                                  static_cast<char16_t>(k.uChar.UnicodeChar),
                                  static_cast<std::uint32_t>(k.dwControlKeyState)};
        const std::string text = key_map_.key_text(e);
        if (text.empty()) continue;
        // Behind the size notice the form cannot be seen: what is typed there is not taken, but
        // Ctrl C and Esc end the run, as the notice says.
        if (screen_hidden()) {
          if (text == keys::plain(3)) throw EndRequest{kCtrlCStatus};
          if (text == keys::kEsc) throw EndRequest{kEscStatus};
          continue;
        }
        // Each key's text is one or two bytes; a repeat gives several keys.
        const std::size_t each = text[0] == '\0' ? 2 : 1;
        for (std::size_t at = 0; at < text.size() && keys_.size() < kKeyBufferSize; at += each)
          keys_.push_back(text.substr(at, each));
      } else if (r.EventType == MOUSE_EVENT) {
        if (!mouse_on_ || screen_hidden()) continue;
        const MOUSE_EVENT_RECORD& m = r.Event.MouseEvent;
        if (m.dwEventFlags & (MOUSE_WHEELED | MOUSE_HWHEELED | DOUBLE_CLICK)) continue;
        const MouseState state{m.dwMousePosition.X * 8, m.dwMousePosition.Y * 8,
                               (m.dwButtonState & FROM_LEFT_1ST_BUTTON_PRESSED) != 0};
        if (mouse_pending_.size() < kKeyBufferSize) mouse_pending_.push_back(state);
      } else if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        follow_resize();
        painted_ = false;
      }
    }
  }
}

void ConsolePlatform::wait(std::int64_t deadline_us, bool for_input) {
  for (;;) {
    if (h_->restored) return;
    pump();
    if (for_input && (!keys_.empty() || !mouse_pending_.empty())) return;
    const std::int64_t now = now_us();
    if (deadline_us >= 0 && now >= deadline_us) return;
    std::int64_t next = deadline_us;
    if (blinking_) {
      const std::int64_t flip = (now / kBlinkHalfPeriodUs + 1) * kBlinkHalfPeriodUs;
      if (next < 0 || flip < next) next = flip;
    }
    DWORD timeout = INFINITE;
    if (next >= 0) timeout = static_cast<DWORD>((std::max<std::int64_t>(0, next - now) + 999) / 1000);
    // Signalled while input events wait; pump() above takes them all, so this never spins.
    present();
    WaitForSingleObject(h_->in, timeout);
  }
}

std::uint32_t ConsolePlatform::ticks() { return pc_clock::ticks_at(now_us()); }

void ConsolePlatform::wait_tick_change() {
  const std::uint32_t start = ticks();
  present();
  do {
    wait(pc_clock::tick_start_us(static_cast<std::int64_t>(start) + 1), false);
  } while (ticks() == start && !h_->restored);
}

void ConsolePlatform::delay_units(int n) {
  present();
  if (n <= 0) return;
  wait(now_us() + pc_clock::delay_units_us(n), false);
}

void ConsolePlatform::present_notice() {
  if (notice_rows_ == rows_ && notice_cols_ == cols_) return;  // shown already, for this size
  // The notice alone on a cleared buffer, without a cursor.
  const DWORD cells = static_cast<DWORD>(rows_) * static_cast<DWORD>(cols_);
  DWORD done = 0;
  FillConsoleOutputCharacterW(h_->screen, L' ', cells, COORD{0, 0}, &done);
  FillConsoleOutputAttribute(h_->screen, 0x07, cells, COORD{0, 0}, &done);
  // A line each, broken at blanks as on a terminal.
  const std::vector<std::string> lines = size_notice_lines(cols_, rows_);
  for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < rows_; ++i) {
    const std::wstring wide(lines[i].begin(), lines[i].end());
    WriteConsoleOutputCharacterW(h_->screen, wide.c_str(), static_cast<DWORD>(wide.size()),
                                 COORD{0, static_cast<SHORT>(i)}, &done);
  }
  const CONSOLE_CURSOR_INFO hidden{25, FALSE};
  SetConsoleCursorInfo(h_->screen, &hidden);
  cursor_known_ = false;
  painted_ = false;
  notice_rows_ = rows_;
  notice_cols_ = cols_;
}

void ConsolePlatform::present() {
  if (h_->restored) return;
  if (screen_hidden()) {
    present_notice();
    return;
  }
  present_cells();
  present_cursor();
}

void ConsolePlatform::present_cells() {
  if (!painted_) shown_.assign(kScreenCells, 0xFFFFFFFF);
  notice_rows_ = notice_cols_ = 0;
  const bool blink_visible = (now_us() / kBlinkHalfPeriodUs) % 2 == 0;
  std::vector<CHAR_INFO> rows(kScreenCells);
  int first = -1;
  int last = -1;
  bool blinks = false;
  // A window of 24 rows shows the first 24; row 25 is never written.
  for (int r = 0; r < shown_rows(); ++r) {
    bool changed = false;
    for (int c = 0; c < kScreenCols; ++c) {
      const std::size_t i = static_cast<std::size_t>(r * kScreenCols + c);
      const console::ConsoleCell look = console::console_cell(video[i], blink_visible);
      CHAR_INFO ci{};
      ci.Char.UnicodeChar = static_cast<WCHAR>(look.glyph);
      ci.Attributes = look.attributes;
      rows[i] = ci;
      blinks = blinks || console::cell_blinks(video[i]);
      const std::uint32_t key = (static_cast<std::uint32_t>(ci.Char.UnicodeChar) << 16) | ci.Attributes;
      if (shown_[i] != key) {
        shown_[i] = key;
        changed = true;
      }
    }
    if (changed) {
      if (first < 0) first = r;
      last = r;
    }
  }
  blinking_ = blinks;
  painted_ = true;
  if (first >= 0) {
    // The changed rows in one call, from the first to the last.
    SMALL_RECT region{0, static_cast<SHORT>(first), kScreenCols - 1, static_cast<SHORT>(last)};
    WriteConsoleOutputW(h_->screen, rows.data() + first * kScreenCols,
                        COORD{kScreenCols, static_cast<SHORT>(last - first + 1)}, COORD{0, 0}, &region);
  }
}

void ConsolePlatform::present_cursor() {
  if (cursor_known_ && cursor == shown_cursor_) return;
  if (cursor.visible) {
    const int row = cursor.row < shown_rows() ? cursor.row : shown_rows() - 1;
    SetConsoleCursorPosition(h_->screen, COORD{static_cast<SHORT>(cursor.col), static_cast<SHORT>(row)});
  }
  const CONSOLE_CURSOR_INFO info{static_cast<DWORD>(console::cursor_percent(cursor)), cursor.visible ? TRUE : FALSE};
  SetConsoleCursorInfo(h_->screen, &info);
  shown_cursor_ = cursor;
  cursor_known_ = true;
}

void ConsolePlatform::bell() {
  if (h_->restored) return;
  present();
  DWORD written = 0;
  WriteConsoleW(h_->screen, L"\a", 1, &written, nullptr);
}

void ConsolePlatform::mouse_enable(bool on) {
  if (h_->restored || on == mouse_on_) return;
  mouse_on_ = on;
  mouse_pending_.clear();
}

MouseState ConsolePlatform::mouse_state() {
  pump();
  if (!mouse_pending_.empty()) {
    mouse_ = mouse_pending_.front();
    mouse_pending_.pop_front();
  }
  return mouse_;
}

bool ConsolePlatform::streams_redirected() const {
  return !is_console(GetStdHandle(STD_INPUT_HANDLE)) || !is_console(GetStdHandle(STD_OUTPUT_HANDLE));
}

std::unique_ptr<ConsolePlatform> open_console_platform(std::string& error) {
  auto platform = std::make_unique<ConsolePlatform>();
  if (!platform->open(error)) return nullptr;
  return platform;
}

}  // namespace nodeapp
