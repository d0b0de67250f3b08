#pragma once
// The PC under the program: video memory, cursor, keyboard buffer, timer, mouse, display query
// and the DOS services. The real implementation talks to the terminal and the host; the fake one
// (tests) keeps everything in memory on a virtual clock.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace nodeapp {

class Dos;

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;
inline constexpr int kScreenCells = kScreenRows * kScreenCols;
// A display of 24 rows shows rows 1 to 24; row 25 stays in video memory, unseen. Only blanks,
// and the failure path's lines where they run that far, ever stand there.
inline constexpr int kFewestShownRows = kScreenRows - 1;

// One screen word: character (code page 437) in the low byte, attribute in the high byte.
using Cell = std::uint16_t;
inline constexpr Cell make_cell(std::uint8_t ch, std::uint8_t attr) {
  return static_cast<Cell>(ch | (attr << 8));
}
inline constexpr std::uint8_t cell_char(Cell c) { return static_cast<std::uint8_t>(c & 0xFF); }
inline constexpr std::uint8_t cell_attr(Cell c) { return static_cast<std::uint8_t>(c >> 8); }

// The hardware cursor: 0-based position, visibility and the scan lines of its shape.
struct CursorState {
  int row = 0;
  int col = 0;
  bool visible = false;
  int start = 6;
  int stop = 7;
  bool operator==(const CursorState&) const = default;
};

// Mouse position in the driver's text-mode units: 8 per cell, 0-based.
struct MouseState {
  int x = 0;
  int y = 0;
  bool left = false;
};

// Thrown by a platform's reads and waits when the user ends the run where the form cannot be
// seen (Ctrl C or Esc behind the terminal's size notice); the program then ends with `status`.
struct EndRequest {
  int status;
};
inline constexpr int kCtrlCStatus = 130;  // what a shell shows for a program ended by Ctrl C
inline constexpr int kEscStatus = 1;

class Platform {
 public:
  virtual ~Platform() = default;

  // Video memory of the active page, row by row (page start 0).
  std::array<Cell, kScreenCells> video{};
  Cell& cell(int row0, int col0) { return video[static_cast<std::size_t>(row0 * kScreenCols + col0)]; }
  Cell cell(int row0, int col0) const { return video[static_cast<std::size_t>(row0 * kScreenCols + col0)]; }

  // The cursor the display shows. The screen layer owns the cursor and is its one writer.
  CursorState cursor;

  // Display query: a monochrome display (mode 7) or a colour one (mode 3).
  virtual bool monochrome() const = 0;
  int video_mode() const { return monochrome() ? 7 : 3; }

  // Keyboard buffer. read_key never blocks: the oldest key text, or "" when none is waiting
  // (and then the current frame is presented, since the program is about to poll again).
  virtual std::string read_key() = 0;
  virtual bool key_waiting() = 0;
  // Blocks until a key or a mouse change is waiting; presents the frame first.
  virtual void wait_input() = 0;

  // Timer: the 18.2 Hz tick counter, counted from an arbitrary start.
  virtual std::uint32_t ticks() = 0;
  // Blocks until ticks() differs from its value at the call; presents the frame first.
  virtual void wait_tick_change() = 0;
  // Waits n delay units of 1/44 tick each (about 1.25 ms); presents the frame first.
  virtual void delay_units(int n) = 0;

  // How many rows of the screen the display shows now: kScreenRows, or kFewestShownRows.
  virtual int shown_rows() const { return kScreenRows; }

  // Sends the current frame (changed cells and the cursor) to the display.
  virtual void present() = 0;
  // The frame the run ends on, which the display keeps after the program where it has no
  // screen of its own to give back.
  virtual void present_last() { present(); }
  virtual void bell() = 0;

  // Mouse driver: reset answers whether a mouse is there; enable switches reporting on and off.
  virtual bool mouse_reset() = 0;
  virtual void mouse_enable(bool on) = 0;
  virtual MouseState mouse_state() = 0;

  // DOS file and directory services.
  virtual Dos& dos() = 0;

  // True when standard input or output is not a terminal.
  virtual bool streams_redirected() const = 0;
};

}  // namespace nodeapp
