#pragma once
// The screen writer: turns the 25 x 80 cells of video memory and the cursor into the bytes that
// bring a terminal from what it shows now to what they say. Pure: no I/O, no clock, no
// environment; the caller passes the blink phase and the terminal's size and keeps the
// TerminalView between frames.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/cp437.h"
#include "platform/platform.h"
#include "platform/size_notice.h"

namespace nodeapp {

enum class ColourDepth {
  monochrome,  // attributes shown as a monochrome adapter shows them: bold, underline, reverse
  ansi16,      // SGR 30-37 / 90-97 and 40-47
  truecolor,   // the exact CGA palette through SGR 38;2 / 48;2
};

struct WriterOptions {
  ColourDepth colour = ColourDepth::ansi16;
  bool synchronized_output = false;  // the terminal reported DEC mode 2026
  // The Linux console's rules: cursor shape through CSI ? n c instead of DECSCUSR; SGR 90-97
  // also turn on bold, which SGR 30-37 leave on; ESC ( 0 is ignored in its UTF-8 mode, so
  // outside UTF-8 lines and corners are ASCII look-alikes; a hidden cursor may still be seen, so
  // it is kept where the program left it.
  bool linux_console = false;
  // Erased cells (ECH, EL, ED) take the current background colour (terminfo's bce). Where they
  // take the terminal's default one (GNU screen), only cells of that background are erased.
  bool erase_fills_background = true;
  // The terminal repeats the character before on REP (CSI n b): it said so at start-up.
  bool repeat_character = false;
  // The terminal fills a rectangle with a character in the current rendition (DECFRA) and
  // copies one, characters and renditions (DECCRA): its device attributes listed rectangular
  // editing at start-up.
  bool rectangle_editing = false;
  // A door caller's terminal, as the BBS clients are (SyncTERM, NetRunner, qodem): bright
  // colours as SGR 1 with 30-37, which only SGR 0 ends; an immediate wrap at the last column, so
  // that the bottom-right cell of an 80 x 25 terminal is never written (it would scroll); a
  // hidden cursor that may still be seen (qodem ignores the hiding).
  bool ansi_bbs = false;
  // The locale's charset. Outside UTF-8, lines and corners go through the DEC special graphics
  // set and the rest through the charset or an ASCII look-alike; in code page 437 (a door
  // caller's line) every character goes as its own byte.
  Charset charset = Charset::utf8;
};

// Graphic rendition of one cell. Colours are PC colour numbers 0-15, kDefaultColour for the
// terminal's own; flags are 0 or 1. kAny marks a part that cannot be seen (the foreground of a
// blank), so a cell is not redrawn for it and the writer need not change it.
struct Rendition {
  static constexpr std::int8_t kAny = -1;
  static constexpr std::int8_t kDefaultColour = 16;
  std::int8_t fg = kDefaultColour;
  std::int8_t bg = kDefaultColour;
  std::int8_t bold = 0;
  std::int8_t underline = 0;
  std::int8_t reverse = 0;
  bool operator==(const Rendition&) const = default;
};

// How one cell looks: the code page 437 glyph it shows (code 0 and hidden cells as 32) and its
// rendition.
struct Look {
  std::uint8_t glyph = 32;
  Rendition style;
  bool operator==(const Look&) const = default;
};

// The look of a screen word in a blink phase (blink_visible false: blinking cells show only
// their background).
Look cell_look(Cell cell, bool blink_visible, ColourDepth colour);

// True when some cell looks different in the two blink phases, i.e. the screen needs timed
// redraws while it is shown.
bool screen_blinks(const std::array<Cell, kScreenCells>& cells, ColourDepth colour);

// What the terminal shows, as far as the writer's own output tells. A default-constructed view
// is unknown: the next frame clears and repaints everything.
struct TerminalView {
  bool painted = false;  // looks hold the terminal's 80 x 25 corner (80 x 24 on 24 rows)
  bool notice = false;   // the too-small notice is shown instead
  int rows = 0;          // terminal size the content was drawn for
  int cols = 0;
  std::array<Look, kScreenCells> looks{};
  int cursor_row = -1;  // where the terminal's cursor is; -1 when not known
  int cursor_col = -1;
  std::optional<Rendition> sgr;  // current rendition, every part set; empty when not known
  int cursor_visible = -1;       // 0, 1, or -1 when not known
  int cursor_block = -1;         // shape: 1 block, 0 underline, -1 not known
  bool dec_graphics = false;     // G0 holds the DEC special graphics set (only inside a frame)
};

// One frame to show.
struct FrameInput {
  const std::array<Cell, kScreenCells>& cells;
  CursorState cursor;
  bool blink_visible = true;
  int term_rows = kScreenRows;  // the terminal's size
  int term_cols = kScreenCols;
};

// Frames at most this long go out without hiding the cursor or synchronized-output brackets:
// one short write cannot be seen half done, and a typed letter must stay a single byte.
inline constexpr std::size_t kSmallFrameBytes = 32;

// The bytes that bring the terminal from `view` to the frame; updates `view` to match. Empty
// when nothing changed. On a terminal smaller than 80 x 24 the frame is the size notice; on
// one of 24 rows, row 25 is not drawn.
std::string write_frame(TerminalView& view, const FrameInput& frame, const WriterOptions& options);

}  // namespace nodeapp
