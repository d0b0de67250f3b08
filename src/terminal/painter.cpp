#include "terminal/painter.h"

#include <algorithm>

#include "platform/cp437.h"

namespace nodeapp::writer {
namespace {

constexpr std::int8_t kAny = Rendition::kAny;
constexpr std::int8_t kDefault = Rendition::kDefaultColour;

// How a glyph goes out outside UTF-8: through the DEC special graphics set where the terminal
// has it, else lines and corners as ASCII look-alikes.
EightBitGlyph eight_bit_glyph(std::uint8_t glyph, const FamilyRules& rules) {
  if (rules.charset == Charset::cp437) return {cp437_line_byte(glyph), false};
  if (!rules.line_graphics) return {cp437_plain_byte(glyph, rules.charset), false};
  return cp437_eight_bit(glyph, rules.charset);
}

}  // namespace

FamilyRules family_rules(const WriterOptions& options) {
  FamilyRules rules;
  rules.colour = options.colour;
  rules.charset = options.charset;
  rules.erase_takes_background = options.erase_fills_background;
  // The Linux console: ESC ( 0 is ignored in its UTF-8 mode, so outside UTF-8 lines and corners
  // are ASCII look-alikes; SGR 90-97 also turn bold on; the cursor is drawn in the cell's
  // foreground, which its erases take; a hidden cursor may still be seen; the cursor's shape by
  // its own sequence.
  rules.erase_takes_foreground = options.linux_console;
  rules.cursor_in_cell_foreground = options.linux_console && options.colour != ColourDepth::monochrome;
  rules.bright_sets_bold = options.linux_console;
  rules.line_graphics = !options.linux_console;
  rules.cursor_seen_hidden = options.linux_console;
  rules.console_cursor_shape = options.linux_console;
  // A BBS client: ANSI-BBS colours, an immediate wrap, a cursor that may show though hidden,
  // and on an ASCII line no line-drawing set it may lack.
  if (options.ansi_bbs) {
    rules.line_graphics = false;
    rules.resets_g0 = false;
    rules.bright_by_bold = options.colour == ColourDepth::ansi16;
    rules.attributes_end_by_reset = true;
    rules.last_cell_wraps = true;
    rules.cursor_seen_hidden = true;
    rules.erase_takes_foreground = true;
  }
  rules.repeat = options.repeat_character;
  rules.rectangles = options.rectangle_editing;
  rules.synchronized = options.synchronized_output;
  return rules;
}

void Painter::move_to(int row, int col) {
  out_ += cursor_move(view_.cursor_row, view_.cursor_col, row, col);
  view_.cursor_row = row;
  view_.cursor_col = col;
}

void Painter::set_style(const Rendition& want) {
  out_ += style_bytes(want);
  view_.sgr = merged(view_.sgr ? *view_.sgr : Rendition{}, want);
}

std::string Painter::style_bytes(const Rendition& want) const {
  if (!view_.sgr) return "\x1b[" + sgr_params_from_reset(merged(Rendition{}, want), rules_.colour) + "m";
  const Rendition next = merged(*view_.sgr, want);
  if (next == *view_.sgr) return {};
  const std::string reset = sgr_params_from_reset(next, rules_.colour);
  const Rendition& now = *view_.sgr;
  const bool ends_one = (now.bold == 1 && next.bold == 0) || (now.underline == 1 && next.underline == 0) ||
                        (now.reverse == 1 && next.reverse == 0);
  if (rules_.attributes_end_by_reset && ends_one) return "\x1b[" + reset + "m";
  const std::string step = sgr_params_between(*view_.sgr, next, rules_.colour, rules_.bright_sets_bold);
  return "\x1b[" + (step.size() <= reset.size() ? step : reset) + "m";
}

void Painter::advance_to(int col) {
  view_.cursor_col = col;
  if (view_.cursor_col >= term_cols_) {
    view_.cursor_row = -1;
    view_.cursor_col = -1;
  }
}

void Painter::put_glyph(std::uint8_t glyph) {
  if (rules_.charset == Charset::utf8) {
    out_ += cp437_utf8(glyph);
  } else {
    const EightBitGlyph g = eight_bit_glyph(glyph, rules_);
    if (g.dec_graphics != view_.dec_graphics) {
      out_ += g.dec_graphics ? kDecGraphics : kAsciiSet;
      view_.dec_graphics = g.dec_graphics;
    }
    out_ += g.byte;
  }
  advance_to(view_.cursor_col + 1);
}

void Painter::bridge_to(int row, int col) {
  const std::size_t move_cost = cursor_move(view_.cursor_row, view_.cursor_col, row, col).size();
  if (bridge_cost(row, col, move_cost) >= move_cost) return;
  for (int k = view_.cursor_col; k < col; ++k) put_glyph(view_.looks[at(row, k)].glyph);
}

std::size_t Painter::bridge_cost(int row, int col, std::size_t limit) const {
  if (view_.cursor_row != row || view_.cursor_col < 0 || view_.cursor_col >= col || !view_.sgr) return limit;
  std::size_t fill_cost = 0;
  for (int k = view_.cursor_col; k < col; ++k) {
    const Look& shown = view_.looks[at(row, k)];
    if (merged(*view_.sgr, shown.style) != *view_.sgr) return limit;
    if (rules_.charset == Charset::utf8) {
      fill_cost += cp437_utf8(shown.glyph).size();
    } else {
      // Only within one G0 set, so that the rewrite is one byte a cell.
      if (eight_bit_glyph(shown.glyph, rules_).dec_graphics != view_.dec_graphics) return limit;
      fill_cost += 1;
    }
    if (fill_cost >= limit) return limit;
  }
  return fill_cost;
}

void Painter::draw(int row, int col, const Look& want) {
  note_move(row, col);
  bridge_to(row, col);
  move_to(row, col);
  set_style(want.style);
  put_glyph(want.glyph);
  view_.looks[at(row, col)] = want;
}

void Painter::repeat(int row, int col, int n, const Look& want) {
  out_ += csi_count(n, 'b');
  for (int k = col; k < col + n; ++k) view_.looks[at(row, k)] = want;
  advance_to(view_.cursor_col + n);
}

bool Painter::erase_shows(const Look& want) const {
  const Rendition& r = want.style;
  // Where erased cells take the current foreground too, set_style gives them the one asked for.
  return want.glyph == 32 && (r.fg == kAny || rules_.erase_takes_foreground) && r.underline == 0 &&
         r.reverse == 0 && r.bold != 1 && (rules_.erase_takes_background || r.bg == kDefault);
}

void Painter::erase(int row, int col, int n, bool to_line_end, const Look& want) {
  note_move(row, col);
  move_to(row, col);
  set_style(want.style);
  out_ += to_line_end ? "\x1b[K" : csi_count(n, 'X');
  for (int k = col; k < col + n; ++k) view_.looks[at(row, k)] = want;
}

bool Painter::fill_shows(const Look& want) const {
  const Rendition& r = want.style;
  return rules_.rectangles && want.glyph == 32 && r.fg == kAny && r.underline == 0 && r.reverse == 0 &&
         r.bold != 1 && r.bg != kAny && r.bg != kDefault;
}

void Painter::fill(const Rect& rect, const Look& want) {
  moved_to_draw_ = true;
  Rendition style = want.style;
  if (style.bold == kAny) style.bold = 0;
  set_style(style);
  out_ += fill_rectangle_bytes(rect);
  for (int row = rect.top; row <= rect.bottom; ++row)
    for (int col = rect.left; col <= rect.right; ++col) view_.looks[at(row, col)] = want;
}

void Painter::erase_screen(const Look& want) {
  moved_to_draw_ = true;
  set_style(want.style);
  out_ += "\x1b[2J";
  view_.looks.fill(want);
}

std::size_t Painter::move_cost(int row, int col) const {
  const std::size_t move = cursor_move(view_.cursor_row, view_.cursor_col, row, col).size();
  return std::min(move, bridge_cost(row, col, move));
}

}  // namespace nodeapp::writer
