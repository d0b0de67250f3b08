#include "terminal/screen_writer.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/cp437.h"

namespace nodeapp {
namespace {

constexpr std::int8_t kAny = Rendition::kAny;
constexpr std::int8_t kDefault = Rendition::kDefaultColour;

// PC colour order is blue-green-red in bits 0-2; ANSI order is red-green-blue.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Rgb {
  int r, g, b;
};
constexpr Rgb kCgaPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

const std::string_view kSyncBegin = "\x1b[?2026h";
const std::string_view kSyncEnd = "\x1b[?2026l";
const std::string_view kCursorShow = "\x1b[?25h";
const std::string_view kCursorHide = "\x1b[?25l";
const std::string_view kClear = "\x1b[0m\x1b[2J";
const std::string_view kDecGraphics = "\x1b(0";
const std::string_view kAsciiSet = "\x1b(B";

// The look of a cell right after the screen was cleared with the default rendition.
constexpr Look kClearedLook{32, Rendition{kAny, kDefault, kAny, 0, 0}};

Look colour_look(std::uint8_t ch, std::uint8_t attr, bool blink_visible) {
  Look look;
  look.glyph = ch == 0 ? 32 : ch;
  if ((attr & 0x80) && !blink_visible) look.glyph = 32;
  look.style.fg = static_cast<std::int8_t>(attr & 0x0F);
  look.style.bg = static_cast<std::int8_t>((attr >> 4) & 0x07);
  if (look.glyph == 32) look.style.fg = kAny;
  return look;
}

// A monochrome adapter knows only: nothing shown (foreground and background 0), reverse video
// (black on white), underline (foreground 1, whatever the background) and normal; bit 3
// brightens, except in reverse video, where it only greys the black characters.
Look mono_look(std::uint8_t ch, std::uint8_t attr, bool blink_visible) {
  Look look;
  look.glyph = ch == 0 ? 32 : ch;
  const int fg = attr & 0x07;
  const int bg = (attr >> 4) & 0x07;
  look.style.bold = (attr & 0x08) ? 1 : 0;
  if (fg == 0 && bg == 0) {
    look.glyph = 32;
  } else if (fg == 0 && bg == 7) {
    look.style.reverse = 1;
    look.style.bold = 0;
  } else if (fg == 1) {
    look.style.underline = 1;
  }
  if ((attr & 0x80) && !blink_visible) {
    look.glyph = 32;
    look.style.underline = 0;
  }
  if (look.glyph == 32 && !look.style.underline) {
    look.style.fg = kAny;
    if (!look.style.reverse) look.style.bold = kAny;
  }
  return look;
}

// The rendition after asking for `want` while `current` is set: parts left open keep theirs.
Rendition merged(const Rendition& current, const Rendition& want) {
  Rendition next = current;
  if (want.fg != kAny) next.fg = want.fg;
  if (want.bg != kAny) next.bg = want.bg;
  if (want.bold != kAny) next.bold = want.bold;
  if (want.underline != kAny) next.underline = want.underline;
  if (want.reverse != kAny) next.reverse = want.reverse;
  return next;
}

void append_param(std::string& params, std::string_view p) {
  if (!params.empty()) params += ';';
  params += p;
}

void append_colour(std::string& params, bool foreground, int colour, ColourDepth depth) {
  if (colour == kDefault) {
    append_param(params, foreground ? "39" : "49");
    return;
  }
  if (depth == ColourDepth::truecolor) {
    const Rgb& c = kCgaPalette[colour & 0x0F];
    append_param(params, (foreground ? "38;2;" : "48;2;") + std::to_string(c.r) + ";" +
                             std::to_string(c.g) + ";" + std::to_string(c.b));
    return;
  }
  int code;
  if (foreground) {
    code = colour < 8 ? 30 + kPcToAnsi[colour] : 90 + kPcToAnsi[colour - 8];
  } else {
    code = 40 + kPcToAnsi[colour & 0x07];
  }
  append_param(params, std::to_string(code));
}

std::string sgr_params_from_reset(const Rendition& r, ColourDepth depth) {
  std::string params = "0";
  if (r.fg != kDefault) append_colour(params, true, r.fg, depth);
  if (r.bg != kDefault) append_colour(params, false, r.bg, depth);
  if (r.bold == 1) append_param(params, "1");
  if (r.underline == 1) append_param(params, "4");
  if (r.reverse == 1) append_param(params, "7");
  return params;
}

bool bright_ansi(std::int8_t fg) { return fg >= 8 && fg < 16; }

// On the Linux console SGR 90-97 also turn bold on, and SGR 30-37 and 39 leave it on: leaving a
// bright colour for another one there takes SGR 22 first.
std::string sgr_params_between(const Rendition& from, const Rendition& to, ColourDepth depth, bool linux_console) {
  std::string params;
  if (linux_console && depth == ColourDepth::ansi16 && bright_ansi(from.fg) && !bright_ansi(to.fg) && to.bold != 1)
    append_param(params, "22");
  if (from.fg != to.fg) append_colour(params, true, to.fg, depth);
  if (from.bg != to.bg) append_colour(params, false, to.bg, depth);
  if (from.bold != to.bold && !(params.starts_with("22") && !to.bold)) append_param(params, to.bold ? "1" : "22");
  if (from.underline != to.underline) append_param(params, to.underline ? "4" : "24");
  if (from.reverse != to.reverse) append_param(params, to.reverse ? "7" : "27");
  return params;
}

std::string csi_count(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) s += std::to_string(n);
  s += final;
  return s;
}

// Absolute position (0-based in, 1-based out), with the defaults left out.
std::string cursor_position(int row, int col) {
  std::string s = "\x1b[";
  if (row != 0) s += std::to_string(row + 1);
  if (col != 0) {
    s += ';';
    s += std::to_string(col + 1);
  }
  s += 'H';
  return s;
}

// The shortest of two ways.
std::string shorter(std::string a, std::string b) { return b.size() < a.size() ? b : a; }

// Along a row: CR to the first column, BS one column left (cheaper than a sequence for up to
// three), or a relative or absolute CSI move.
std::string horizontal_move(int from_col, int to_col) {
  if (from_col == to_col) return {};
  std::string best = to_col > from_col                ? csi_count(to_col - from_col, 'C')
                     : from_col - to_col <= 3 ? std::string(static_cast<std::size_t>(from_col - to_col), '\b')
                                              : csi_count(from_col - to_col, 'D');
  best = shorter(best, csi_count(to_col + 1, 'G'));
  return shorter(best, "\r" + (to_col == 0 ? std::string() : csi_count(to_col, 'C')));
}

// Up or down a column: LF one row down and RI (ESC M) one up (the target row is on the screen,
// so neither scrolls; output processing is off, so LF adds no CR), or a relative or absolute CSI
// move.
std::string vertical_move(int from_row, int to_row) {
  if (from_row == to_row) return {};
  const std::string best = to_row == from_row - 1    ? std::string("\x1bM")
                           : to_row < from_row        ? csi_count(from_row - to_row, 'A')
                           : to_row - from_row <= 3 ? std::string(static_cast<std::size_t>(to_row - from_row), '\n')
                                                    : csi_count(to_row - from_row, 'B');
  return shorter(best, csi_count(to_row + 1, 'd'));
}

// The shortest way from one cursor position to another; from_row < 0 means not known.
std::string cursor_move(int from_row, int from_col, int to_row, int to_col) {
  if (from_row == to_row && from_col == to_col && from_row >= 0 && from_col >= 0) return {};
  std::string best = cursor_position(to_row, to_col);
  if (from_row < 0 || from_col < 0) return best;
  return shorter(best, vertical_move(from_row, to_row) + horizontal_move(from_col, to_col));
}

// How a glyph goes out outside UTF-8. The Linux console in its UTF-8 mode ignores ESC ( 0, so
// there it gets no DEC graphics: lines and corners go as ASCII look-alikes.
EightBitGlyph eight_bit_glyph(std::uint8_t glyph, const WriterOptions& options) {
  if (options.linux_console) return {cp437_plain_byte(glyph, options.charset), false};
  return cp437_eight_bit(glyph, options.charset);
}

// Where a cell is in the arrays of looks.
constexpr std::size_t at(int row, int col) { return static_cast<std::size_t>(row * kScreenCols + col); }

// Cells top .. bottom by left .. right (0-based, inclusive).
struct Rect {
  int top, left, bottom, right;
};

// DECFRA: the rectangle filled with blanks in the current rendition. The cursor does not move.
std::string fill_rectangle_bytes(const Rect& r) {
  return "\x1b[32;" + std::to_string(r.top + 1) + ';' + std::to_string(r.left + 1) + ';' +
         std::to_string(r.bottom + 1) + ';' + std::to_string(r.right + 1) + "$x";
}

// DECCRA: the cells of column `from`, rows top .. bottom, copied with their renditions to the
// same rows of column `to`. The cursor does not move.
struct ColumnCopy {
  int top, bottom, from, to;
};

std::string copy_column_bytes(const ColumnCopy& c) {
  const std::string top = std::to_string(c.top + 1);
  const std::string bottom = std::to_string(c.bottom + 1);
  return "\x1b[" + top + ';' + std::to_string(c.from + 1) + ';' + bottom + ';' + std::to_string(c.from + 1) + ";1;" +
         top + ';' + std::to_string(c.to + 1) + ";1$v";
}

// Writes cells, keeping the view in step with what the bytes do to the terminal.
class Painter {
 public:
  Painter(TerminalView& view, const WriterOptions& options, int term_cols, std::string& out)
      : view_(view), options_(options), term_cols_(term_cols), out_(out) {}

  void move_to(int row, int col) {
    out_ += cursor_move(view_.cursor_row, view_.cursor_col, row, col);
    view_.cursor_row = row;
    view_.cursor_col = col;
  }

  void set_style(const Rendition& want) {
    out_ += style_bytes(want);
    view_.sgr = merged(view_.sgr ? *view_.sgr : Rendition{}, want);
  }

  // The SGR sequence that asks for `want` from the current rendition; empty when nothing changes.
  std::string style_bytes(const Rendition& want) const {
    if (!view_.sgr) return "\x1b[" + sgr_params_from_reset(merged(Rendition{}, want), options_.colour) + "m";
    const Rendition next = merged(*view_.sgr, want);
    if (next == *view_.sgr) return {};
    const std::string step = sgr_params_between(*view_.sgr, next, options_.colour, options_.linux_console);
    const std::string reset = sgr_params_from_reset(next, options_.colour);
    return "\x1b[" + (step.size() <= reset.size() ? step : reset) + "m";
  }

  // The glyph at the cursor; the terminal's cursor moves one right, and its place is no longer
  // certain once it reaches the terminal's last column.
  void put_glyph(std::uint8_t glyph) {
    if (options_.charset == Charset::utf8) {
      out_ += cp437_utf8(glyph);
    } else {
      const EightBitGlyph g = eight_bit_glyph(glyph, options_);
      if (g.dec_graphics != view_.dec_graphics) {
        out_ += g.dec_graphics ? kDecGraphics : kAsciiSet;
        view_.dec_graphics = g.dec_graphics;
      }
      out_ += g.byte;
    }
    view_.cursor_col += 1;
    if (view_.cursor_col >= term_cols_) {
      view_.cursor_row = -1;
      view_.cursor_col = -1;
    }
  }

  // Before drawing at (row, col): when the cursor stands a little to the left on the same row,
  // rewriting the unchanged cells between can be cheaper than a cursor move.
  void bridge_to(int row, int col) {
    const std::size_t move_cost = cursor_move(view_.cursor_row, view_.cursor_col, row, col).size();
    if (bridge_cost(row, col, move_cost) >= move_cost) return;
    for (int k = view_.cursor_col; k < col; ++k)
      put_glyph(view_.looks[static_cast<std::size_t>(row * kScreenCols + k)].glyph);
  }

  // Bytes it takes to rewrite the cells from the cursor to (row, col) as they are; `limit` or
  // more when that cannot be done or costs that much.
  std::size_t bridge_cost(int row, int col, std::size_t limit) const {
    if (view_.cursor_row != row || view_.cursor_col < 0 || view_.cursor_col >= col || !view_.sgr) return limit;
    std::size_t fill_cost = 0;
    for (int k = view_.cursor_col; k < col; ++k) {
      const Look& shown = view_.looks[static_cast<std::size_t>(row * kScreenCols + k)];
      if (merged(*view_.sgr, shown.style) != *view_.sgr) return limit;
      if (options_.charset == Charset::utf8) {
        fill_cost += cp437_utf8(shown.glyph).size();
      } else {
        // Only within one G0 set, so that the rewrite is one byte a cell.
        if (eight_bit_glyph(shown.glyph, options_).dec_graphics != view_.dec_graphics) return limit;
        fill_cost += 1;
      }
      if (fill_cost >= limit) return limit;
    }
    return fill_cost;
  }

  void draw(int row, int col, const Look& want) {
    note_move(row, col);
    bridge_to(row, col);
    move_to(row, col);
    set_style(want.style);
    put_glyph(want.glyph);
    view_.looks[static_cast<std::size_t>(row * kScreenCols + col)] = want;
  }

  // The glyph just written, n more times (REP), in the look `want`, from (row, col) on.
  void repeat(int row, int col, int n, const Look& want) {
    out_ += csi_count(n, 'b');
    for (int k = col; k < col + n; ++k) view_.looks[static_cast<std::size_t>(row * kScreenCols + k)] = want;
    view_.cursor_col += n;
    if (view_.cursor_col >= term_cols_) {
      view_.cursor_row = -1;
      view_.cursor_col = -1;
    }
  }

  // Whether erasing a cell in the rendition `want` asks for leaves it looking as `want` says:
  // a blank, neither underlined nor reversed (erased cells take neither), of a background that
  // the erase gives.
  bool erase_shows(const Look& want) const {
    const Rendition& r = want.style;
    return want.glyph == 32 && r.fg == kAny && r.underline == 0 && r.reverse == 0 && r.bold != 1 &&
           (options_.erase_fills_background || r.bg == kDefault);
  }

  // Blanks n cells from (row, col) in the look `want` (erase_shows) by an erase, ECH, or EL
  // when to_line_end. The cursor stays where it is.
  void erase(int row, int col, int n, bool to_line_end, const Look& want) {
    note_move(row, col);
    move_to(row, col);
    set_style(want.style);
    out_ += to_line_end ? "\x1b[K" : csi_count(n, 'X');
    for (int k = col; k < col + n; ++k) view_.looks[static_cast<std::size_t>(row * kScreenCols + k)] = want;
  }

  // Whether a rectangle fill can give the look: a blank of a colour of its own (a fill of the
  // default background is drawn in another colour by some terminals), neither underlined,
  // reversed nor bold.
  bool fill_shows(const Look& want) const {
    const Rendition& r = want.style;
    return options_.rectangle_editing && want.glyph == 32 && r.fg == kAny && r.underline == 0 && r.reverse == 0 &&
           r.bold != 1 && r.bg != kAny && r.bg != kDefault;
  }

  // Blanks the rectangle in the look `want` (fill_shows) by one fill, which takes every part of
  // the current rendition.
  void fill(const Rect& rect, const Look& want) {
    moved_to_draw_ = true;
    Rendition style = want.style;
    if (style.bold == kAny) style.bold = 0;
    set_style(style);
    out_ += fill_rectangle_bytes(rect);
    for (int row = rect.top; row <= rect.bottom; ++row)
      for (int col = rect.left; col <= rect.right; ++col) view_.looks[at(row, col)] = want;
  }

  // The whole screen blanked in the look `want` (erase_shows) by one erase (ED).
  void erase_screen(const Look& want) {
    moved_to_draw_ = true;
    set_style(want.style);
    out_ += "\x1b[2J";
    view_.looks.fill(want);
  }

  // Bytes it takes to move the cursor to (row, col).
  std::size_t move_cost(int row, int col) const {
    const std::size_t move = cursor_move(view_.cursor_row, view_.cursor_col, row, col).size();
    return std::min(move, bridge_cost(row, col, move));
  }

  // True when the frame drew somewhere other than where the cursor stood, as typing does not.
  bool moved_to_draw() const { return moved_to_draw_; }

 private:
  void note_move(int row, int col) {
    if (view_.cursor_row != row || view_.cursor_col != col) moved_to_draw_ = true;
  }

  TerminalView& view_;
  const WriterOptions& options_;
  int term_cols_;
  std::string& out_;
  bool moved_to_draw_ = false;
};

// Where the terminal fills rectangles: each block of two rows or more of changed blanks in one
// look, as windows open, goes as one fill where that is shorter than erasing it row by row.
void fill_rectangles(const std::array<Look, kScreenCells>& wants, TerminalView& view, Painter& painter) {
  // Cells already in a rectangle that was weighed: not the start of another.
  std::array<bool, kScreenCells> weighed{};
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenCols; ++col) {
      const Look want = wants[at(row, col)];
      if (view.looks[at(row, col)] == want || weighed[at(row, col)] || !painter.fill_shows(want)) continue;
      auto to_fill = [&](int r, int c) { return wants[at(r, c)] == want && !(view.looks[at(r, c)] == want); };
      // A cell the fill may cover: one to show the look, or one to change to something else,
      // which is drawn after the fill (a title across the column of an implode, say).
      auto may_cover = [&](int r, int c) { return wants[at(r, c)] == want || !(view.looks[at(r, c)] == wants[at(r, c)]); };
      // As far along the row as the fill may cover, then up and down as long as it may cover the
      // whole width; then without the edges where nothing is to be filled.
      Rect k{row, col, row, col};
      while (k.left > 0 && may_cover(row, k.left - 1)) --k.left;
      while (k.right + 1 < kScreenCols && may_cover(row, k.right + 1)) ++k.right;
      auto covers_row = [&](int r) {
        for (int c = k.left; c <= k.right; ++c)
          if (!may_cover(r, c)) return false;
        return true;
      };
      while (k.bottom + 1 < kScreenRows && covers_row(k.bottom + 1)) ++k.bottom;
      while (k.top > 0 && covers_row(k.top - 1)) --k.top;
      auto fills_row = [&](int r) {
        for (int c = k.left; c <= k.right; ++c)
          if (to_fill(r, c)) return true;
        return false;
      };
      auto fills_col = [&](int c) {
        for (int r = k.top; r <= k.bottom; ++r)
          if (to_fill(r, c)) return true;
        return false;
      };
      while (!fills_row(k.top)) ++k.top;
      while (!fills_row(k.bottom)) --k.bottom;
      while (!fills_col(k.left)) ++k.left;
      while (!fills_col(k.right)) --k.right;
      // Erasing row by row: each run of changed cells a move (a line feed and back) and an erase
      // or the blanks.
      std::size_t by_rows = 0;
      for (int r = k.top; r <= k.bottom; ++r) {
        for (int c = k.left; c <= k.right;) {
          if (!to_fill(r, c)) {
            ++c;
            continue;
          }
          int n = 0;
          while (c + n <= k.right && to_fill(r, c + n)) ++n;
          const std::size_t back = n <= 3 ? static_cast<std::size_t>(n) : csi_count(n, 'D').size();
          by_rows += 1 + back + std::min(static_cast<std::size_t>(n), csi_count(n, 'X').size());
          c += n;
        }
      }
      // A single row is erased as cheaply.
      if (k.bottom > k.top && fill_rectangle_bytes(k).size() < by_rows) {
        painter.fill(k, want);
      } else {
        for (int r = k.top; r <= k.bottom; ++r)
          for (int c = k.left; c <= k.right; ++c)
            if (to_fill(r, c)) weighed[at(r, c)] = true;
      }
    }
  }
}

// Where the terminal copies rectangles: a column of changes that another column of the frame
// repeats over the same rows (the two sides of a window's frame) is copied from it once the rest
// is drawn, rather than drawn a cell at a time. The copied cells count as drawn from here on.
std::vector<ColumnCopy> plan_column_copies(const std::array<Look, kScreenCells>& wants, TerminalView& view,
                                           const WriterOptions& options) {
  std::vector<ColumnCopy> copies;
  // Cells a copy reads, and cells it writes: neither may be the other's.
  std::array<bool, kScreenCells> read{};
  std::array<bool, kScreenCells> written{};
  for (int col = 0; col < kScreenCols; ++col) {
    for (int row = 0; row < kScreenRows; ++row) {
      if (view.looks[at(row, col)] == wants[at(row, col)] || read[at(row, col)]) continue;
      int bottom = row;
      while (bottom + 1 < kScreenRows && !(view.looks[at(bottom + 1, col)] == wants[at(bottom + 1, col)]) &&
             !read[at(bottom + 1, col)])
        ++bottom;
      // The longest stretch of the run that another column repeats over the same rows.
      ColumnCopy best{0, -1, 0, col};
      for (int from = 0; from < kScreenCols; ++from) {
        if (from == col) continue;
        for (int r = row; r <= bottom; ++r) {
          int end = r;
          while (end <= bottom && wants[at(end, from)] == wants[at(end, col)] && !written[at(end, from)]) ++end;
          if (end - r > best.bottom - best.top + 1) best = {r, end - 1, from, col};
          r = end;
        }
      }
      // Drawn a cell at a time: each a line feed and a step back, and its glyph.
      std::size_t drawn = 0;
      for (int r = best.top; r <= best.bottom; ++r)
        drawn += 2 + (options.charset == Charset::utf8 ? cp437_utf8(wants[at(r, col)].glyph).size() : 1);
      if (best.bottom >= best.top && copy_column_bytes(best).size() < drawn) {
        copies.push_back(best);
        for (int r = best.top; r <= best.bottom; ++r) {
          read[at(r, best.from)] = true;
          written[at(r, col)] = true;
          view.looks[at(r, col)] = wants[at(r, col)];
        }
      }
      row = bottom;
    }
  }
  return copies;
}

// The look that most cells of the frame are to have, when an erase can give it.
std::optional<Look> most_common_erasable(const std::array<Look, kScreenCells>& wants, const Painter& painter) {
  std::vector<std::pair<Look, int>> counts;
  for (const Look& l : wants) {
    if (!painter.erase_shows(l)) continue;
    auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == l; });
    if (it == counts.end()) {
      if (counts.size() < 16) counts.emplace_back(l, 1);
    } else {
      ++it->second;
    }
  }
  if (counts.empty()) return std::nullopt;
  return std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
      ->first;
}

std::string cursor_shape(bool block, const WriterOptions& options) {
  // On the Linux console any size above 6 is the full block.
  if (options.linux_console) return block ? "\x1b[?8c" : "\x1b[?2c";
  // Blinking, as the PC's hardware cursor blinks.
  return block ? "\x1b[1 q" : "\x1b[3 q";
}

std::string bracket(std::string body, const WriterOptions& options) {
  if (!options.synchronized_output || body.size() <= kSmallFrameBytes) return body;
  std::string out;
  out.reserve(body.size() + kSyncBegin.size() + kSyncEnd.size());
  out += kSyncBegin;
  out += body;
  out += kSyncEnd;
  return out;
}

std::string write_notice(TerminalView& view, const FrameInput& frame, const WriterOptions& options) {
  if (view.notice && view.rows == frame.term_rows && view.cols == frame.term_cols) return {};
  std::string body(kClear);
  if (view.cursor_visible != 0) body.insert(0, kCursorHide);
  const auto lines = size_notice_lines(frame.term_cols, frame.term_rows);
  for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < frame.term_rows; ++i) {
    body += cursor_position(static_cast<int>(i), 0);
    body += lines[i];
  }
  const int block = view.cursor_block;
  view = TerminalView{};
  view.notice = true;
  view.rows = frame.term_rows;
  view.cols = frame.term_cols;
  view.sgr = Rendition{};
  view.cursor_visible = 0;
  view.cursor_block = block;
  return bracket(std::move(body), options);
}

}  // namespace

Look cell_look(Cell cell, bool blink_visible, ColourDepth colour) {
  if (colour == ColourDepth::monochrome) return mono_look(cell_char(cell), cell_attr(cell), blink_visible);
  return colour_look(cell_char(cell), cell_attr(cell), blink_visible);
}

bool screen_blinks(const std::array<Cell, kScreenCells>& cells, ColourDepth colour) {
  return std::any_of(cells.begin(), cells.end(), [colour](Cell c) {
    return (cell_attr(c) & 0x80) && !(cell_look(c, true, colour) == cell_look(c, false, colour));
  });
}

std::string write_frame(TerminalView& view, const FrameInput& frame, const WriterOptions& options) {
  if (frame.term_rows < kScreenRows || frame.term_cols < kScreenCols) return write_notice(view, frame, options);

  std::array<Look, kScreenCells> wants;
  for (std::size_t i = 0; i < wants.size(); ++i) wants[i] = cell_look(frame.cells[i], frame.blink_visible, options.colour);
  // On a terminal of exactly 80 x 25 the whole screen can be erased in one colour (ED) and a
  // line to its end (EL); on a larger one that would colour what lies outside the screen.
  const bool exact_size = frame.term_rows == kScreenRows && frame.term_cols == kScreenCols;

  std::string cells_out;
  Painter painter(view, options, frame.term_cols, cells_out);
  const bool one_look = std::all_of(wants.begin(), wants.end(), [&](const Look& l) { return l == wants[0]; });
  const bool repaint = !view.painted || view.notice || view.rows != frame.term_rows || view.cols != frame.term_cols;
  if (repaint) {
    // Cleared in the look most cells are to have, where an erase can give it.
    const std::optional<Look> base = exact_size ? most_common_erasable(wants, painter) : std::nullopt;
    const Rendition sgr = base ? merged(Rendition{}, base->style) : Rendition{};
    cells_out += "\x1b[" + sgr_params_from_reset(sgr, options.colour) + "m\x1b[2J";
    // Whatever ran before may have left G0 on another set.
    if (options.charset != Charset::utf8) cells_out += kAsciiSet;
    view.dec_graphics = false;
    view.painted = true;
    view.notice = false;
    view.rows = frame.term_rows;
    view.cols = frame.term_cols;
    view.looks.fill(base ? *base : kClearedLook);
    view.sgr = sgr;
    view.cursor_row = -1;  // a resize may have moved it
    view.cursor_col = -1;
  } else if (one_look && exact_size && painter.erase_shows(wants[0]) && view.sgr &&
             std::count(view.looks.begin(), view.looks.end(), wants[0]) < kScreenCells - kScreenCols) {
    // The whole screen cleared to one colour.
    painter.erase_screen(wants[0]);
  }

  std::vector<ColumnCopy> copies;
  if (options.rectangle_editing) {
    fill_rectangles(wants, view, painter);
    copies = plan_column_copies(wants, view, options);
  }

  // What changes, as segments of a row: a run of cells erased at once, or cells drawn one by one.
  struct Segment {
    int row, col, end;  // cells col .. end - 1
    bool erase;
    bool to_line_end;
  };
  std::vector<Segment> segments;
  for (int row = 0; row < kScreenRows; ++row) {
    int col = 0;
    while (col < kScreenCols) {
      const auto i = static_cast<std::size_t>(row * kScreenCols + col);
      const Look& want = wants[i];
      if (view.looks[i] == want) {
        ++col;
        continue;
      }
      if (painter.erase_shows(want)) {
        // The cells from here on that are to look the same, and the last of them that changes.
        int end = col;
        while (end + 1 < kScreenCols && wants[i + static_cast<std::size_t>(end + 1 - col)] == want) ++end;
        int last = end;
        while (view.looks[static_cast<std::size_t>(row * kScreenCols + last)] == want) --last;
        const int n = last - col + 1;
        const bool to_line_end = end == kScreenCols - 1 && exact_size;
        const std::size_t erase_cost = to_line_end ? 3 : csi_count(n, 'X').size();
        // Blanks written out cost a byte each but leave the cursor after them, as the next
        // change often wants it.
        if (erase_cost + 3 < static_cast<std::size_t>(n)) {
          segments.push_back({row, col, to_line_end ? kScreenCols : last + 1, true, to_line_end});
          col = to_line_end ? kScreenCols : last + 1;
          continue;
        }
      }
      if (!segments.empty() && !segments.back().erase && segments.back().row == row && segments.back().end == col) {
        ++segments.back().end;
      } else {
        segments.push_back({row, col, col + 1, false, false});
      }
      ++col;
    }
  }
  auto paint = [&](const Segment& g) {
    const Look& want = wants[static_cast<std::size_t>(g.row * kScreenCols + g.col)];
    if (g.erase) {
      painter.erase(g.row, g.col, g.end - g.col, g.to_line_end, want);
      return;
    }
    for (int col = g.col; col < g.end;) {
      const Look& look = wants[static_cast<std::size_t>(g.row * kScreenCols + col)];
      painter.draw(g.row, col, look);
      ++col;
      // A run of the same glyph in the same colours: the rest by REP where that is shorter (in
      // UTF-8 only, where no G0 switch can come between).
      int n = 0;
      while (col + n < g.end && wants[static_cast<std::size_t>(g.row * kScreenCols + col + n)] == look) ++n;
      if (n > 0 && options.repeat_character && options.charset == Charset::utf8 &&
          csi_count(n, 'b').size() < static_cast<std::size_t>(n) * cp437_utf8(look.glyph).size()) {
        painter.repeat(g.row, col, n, look);
        col += n;
      }
    }
  };
  // In the order that costs the least, each time the segment nearest to where the cursor stands
  // counting a change of colours (the implode's columns top to bottom, say, rather than row by
  // row); row by row for frames of many pieces, where looking costs more than it saves.
  constexpr std::size_t kOrderedSegments = 160;
  if (segments.size() > kOrderedSegments) {
    for (const Segment& g : segments) paint(g);
  } else {
    std::vector<bool> done(segments.size(), false);
    for (std::size_t left = segments.size(); left > 0; --left) {
      std::size_t best = 0;
      std::size_t best_cost = static_cast<std::size_t>(-1);
      for (std::size_t k = 0; k < segments.size(); ++k) {
        if (done[k]) continue;
        const Look& first = wants[static_cast<std::size_t>(segments[k].row * kScreenCols + segments[k].col)];
        const std::size_t cost =
            painter.move_cost(segments[k].row, segments[k].col) + painter.style_bytes(first.style).size();
        if (cost < best_cost) best = k, best_cost = cost;
        if (cost == 0) break;
      }
      done[best] = true;
      paint(segments[best]);
    }
  }

  // Now that what they copy is drawn.
  for (const ColumnCopy& c : copies) cells_out += copy_column_bytes(c);

  // Between frames G0 is ASCII again, for whatever else is written to the terminal.
  if (view.dec_graphics) {
    cells_out += kAsciiSet;
    view.dec_graphics = false;
  }

  const bool want_visible = frame.cursor.visible;
  const bool moved_to_draw = repaint || painter.moved_to_draw();
  // A console that shows its cursor even hidden shows it where the program left it.
  if (want_visible || options.linux_console) {
    const int row = std::clamp(frame.cursor.row, 0, kScreenRows - 1);
    const int col = std::clamp(frame.cursor.col, 0, kScreenCols - 1);
    // A blank typed over a blank: the blank again is one byte, the move right three.
    painter.bridge_to(row, col);
    painter.move_to(row, col);
  }
  if (want_visible) {
    const int block = frame.cursor.start <= 3 ? 1 : 0;
    if (view.cursor_block != block) {
      cells_out += cursor_shape(block == 1, options);
      view.cursor_block = block;
    }
  }

  const bool big = cells_out.size() > kSmallFrameBytes;
  const bool synced = options.synchronized_output && big;
  std::string body;
  bool show = false;
  if (!want_visible) {
    if (view.cursor_visible != 0) body += kCursorHide;
    view.cursor_visible = 0;
  } else {
    // Without synchronized output the cursor would be seen running over the screen; the
    // console shows it moving with the drawing even in one short write.
    const bool hide_while_drawing = (big && !synced) || (options.linux_console && moved_to_draw);
    if (hide_while_drawing && view.cursor_visible != 0) body += kCursorHide;
    show = hide_while_drawing || view.cursor_visible != 1;
  }
  body += cells_out;
  if (show) {
    body += kCursorShow;
    view.cursor_visible = 1;
  }
  return bracket(std::move(body), options);
}

}  // namespace nodeapp
