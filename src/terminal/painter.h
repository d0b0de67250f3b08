#pragma once
// The screen writer's painter: writes cells, erases and fills, and moves the cursor, keeping the
// TerminalView in step with what the bytes do to the terminal; and the terminal family's choices
// that it and the writer's passes read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "terminal/screen_writer.h"
#include "terminal/sequences.h"

namespace nodeapp::writer {

// What the terminal does with the writer's bytes, decided once from the options: the passes and
// the painter read these, not the terminal's name.
struct FamilyRules {
  ColourDepth colour = ColourDepth::ansi16;
  Charset charset = Charset::utf8;
  bool erase_takes_background = true;   // erased cells take the current background (bce)
  bool erase_takes_foreground = false;  // and its foreground (the Linux console)
  // The cursor is drawn in the foreground of the cell under it (the Linux console), so blanks
  // keep theirs.
  bool cursor_in_cell_foreground = false;
  bool bright_sets_bold = false;     // SGR 90-97 turn bold on and 30-37 leave it on
  // Bright foregrounds go as SGR 1 with 30-37 (ANSI-BBS).
  bool bright_by_bold = false;
  // Only SGR 0 ends bold, underline and reverse: the BBS clients need not know 22, 24 and 27.
  bool attributes_end_by_reset = false;
  // Writing the last column moves on to the next row at once, so the bottom-right cell of a
  // terminal as large as the screen is never written (it would scroll the screen).
  bool last_cell_wraps = false;
  bool line_graphics = true;         // outside UTF-8, lines and corners through ESC ( 0
  // Outside UTF-8 G0 is set to ASCII (ESC ( B) when the screen is drawn anew, as whatever ran
  // before may have left another set there; a BBS client is sent no charset switch at all.
  bool resets_g0 = true;
  bool cursor_seen_hidden = false;   // a hidden cursor may still be seen, where it was left
  bool console_cursor_shape = false; // the shape by CSI ? n c rather than DECSCUSR
  bool repeat = false;               // REP repeats the character before
  bool rectangles = false;           // DECFRA fills and DECCRA copies
  bool synchronized = false;         // DEC mode 2026 brackets a frame
};
FamilyRules family_rules(const WriterOptions& options);

// Where a cell is in the arrays of looks.
constexpr std::size_t at(int row, int col) { return static_cast<std::size_t>(row * kScreenCols + col); }

// Writes cells, keeping the view in step with what the bytes do to the terminal.
class Painter {
 public:
  Painter(TerminalView& view, const FamilyRules& rules, int term_cols, std::string& out)
      : view_(view), rules_(rules), term_cols_(term_cols), out_(out) {}

  void move_to(int row, int col);
  void set_style(const Rendition& want);
  // The SGR sequence that asks for `want` from the current rendition; empty when nothing changes.
  std::string style_bytes(const Rendition& want) const;
  // The glyph at the cursor; the terminal's cursor moves one right, and its place is no longer
  // certain once it reaches the terminal's last column.
  void put_glyph(std::uint8_t glyph);
  // Before drawing at (row, col): when the cursor stands a little to the left on the same row,
  // rewriting the unchanged cells between can be cheaper than a cursor move.
  void bridge_to(int row, int col);
  // Bytes it takes to rewrite the cells from the cursor to (row, col) as they are; `limit` or
  // more when that cannot be done or costs that much.
  std::size_t bridge_cost(int row, int col, std::size_t limit) const;
  void draw(int row, int col, const Look& want);
  // The glyph just written, n more times (REP), in the look `want`, from (row, col) on.
  void repeat(int row, int col, int n, const Look& want);
  // Whether erasing a cell in the rendition `want` asks for leaves it looking as `want` says:
  // a blank, neither underlined nor reversed (erased cells take neither), of a background that
  // the erase gives.
  bool erase_shows(const Look& want) const;
  // Blanks n cells from (row, col) in the look `want` (erase_shows) by an erase, ECH, or EL
  // when to_line_end. The cursor stays where it is.
  void erase(int row, int col, int n, bool to_line_end, const Look& want);
  // Whether a rectangle fill can give the look: a blank of a colour of its own (a fill of the
  // default background is drawn in another colour by some terminals), neither underlined,
  // reversed nor bold.
  bool fill_shows(const Look& want) const;
  // Blanks the rectangle in the look `want` (fill_shows) by one fill, which takes every part of
  // the current rendition.
  void fill(const Rect& rect, const Look& want);
  // The whole screen blanked in the look `want` (erase_shows) by one erase (ED).
  void erase_screen(const Look& want);
  // Bytes it takes to move the cursor to (row, col).
  std::size_t move_cost(int row, int col) const;
  // True when the frame drew somewhere other than where the cursor stood, as typing does not.
  bool moved_to_draw() const { return moved_to_draw_; }

 private:
  void note_move(int row, int col) {
    if (view_.cursor_row != row || view_.cursor_col != col) moved_to_draw_ = true;
  }
  // The cursor's place after it has moved on to `col` on its row: not known at the last column.
  void advance_to(int col);

  TerminalView& view_;
  const FamilyRules& rules_;
  int term_cols_;
  std::string& out_;
  bool moved_to_draw_ = false;
};

}  // namespace nodeapp::writer
