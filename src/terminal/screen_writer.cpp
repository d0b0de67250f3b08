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

std::string sgr_params_between(const Rendition& from, const Rendition& to, ColourDepth depth) {
  std::string params;
  if (from.fg != to.fg) append_colour(params, true, to.fg, depth);
  if (from.bg != to.bg) append_colour(params, false, to.bg, depth);
  if (from.bold != to.bold) append_param(params, to.bold ? "1" : "22");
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

std::string horizontal_move(int from_col, int to_col) {
  std::string rel = to_col > from_col ? csi_count(to_col - from_col, 'C') : csi_count(from_col - to_col, 'D');
  std::string abs = csi_count(to_col + 1, 'G');
  return rel.size() <= abs.size() ? rel : abs;
}

std::string vertical_move(int from_row, int to_row) {
  std::string rel = to_row > from_row ? csi_count(to_row - from_row, 'B') : csi_count(from_row - to_row, 'A');
  std::string abs = csi_count(to_row + 1, 'd');
  return rel.size() <= abs.size() ? rel : abs;
}

// The shortest way from one cursor position to another; from_row < 0 means not known.
std::string cursor_move(int from_row, int from_col, int to_row, int to_col) {
  if (from_row == to_row && from_col == to_col && from_row >= 0 && from_col >= 0) return {};
  std::string best = cursor_position(to_row, to_col);
  if (from_row < 0 || from_col < 0) return best;
  std::string other;
  if (from_row == to_row) {
    other = horizontal_move(from_col, to_col);
  } else if (from_col == to_col) {
    other = vertical_move(from_row, to_row);
  } else {
    other = vertical_move(from_row, to_row) + horizontal_move(from_col, to_col);
  }
  return other.size() < best.size() ? other : best;
}

std::vector<std::string> wrap_words(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t pos = 0;
  const auto w = static_cast<std::size_t>(std::max(width, 1));
  while (pos < text.size()) {
    std::size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(pos, end - pos);
    pos = end + 1;
    while (word.size() > w) {
      if (!line.empty()) lines.push_back(std::move(line));
      line.clear();
      lines.push_back(word.substr(0, w));
      word.erase(0, w);
    }
    if (line.empty()) {
      line = word;
    } else if (line.size() + 1 + word.size() <= w) {
      line += ' ';
      line += word;
    } else {
      lines.push_back(std::move(line));
      line = word;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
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
    if (!view_.sgr) {
      const Rendition next = merged(Rendition{}, want);
      out_ += "\x1b[" + sgr_params_from_reset(next, options_.colour) + "m";
      view_.sgr = next;
      return;
    }
    const Rendition next = merged(*view_.sgr, want);
    if (next == *view_.sgr) return;
    const std::string step = sgr_params_between(*view_.sgr, next, options_.colour);
    const std::string reset = sgr_params_from_reset(next, options_.colour);
    out_ += "\x1b[" + (step.size() <= reset.size() ? step : reset) + "m";
    view_.sgr = next;
  }

  // The glyph at the cursor; the terminal's cursor moves one right, and its place is no longer
  // certain once it reaches the terminal's last column.
  void put_glyph(std::uint8_t glyph) {
    if (options_.charset == Charset::utf8) {
      out_ += cp437_utf8(glyph);
    } else {
      const EightBitGlyph g = cp437_eight_bit(glyph, options_.charset);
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
    if (view_.cursor_row != row || view_.cursor_col < 0 || view_.cursor_col >= col || !view_.sgr) return;
    const std::size_t move_cost = cursor_move(view_.cursor_row, view_.cursor_col, row, col).size();
    std::size_t fill_cost = 0;
    for (int k = view_.cursor_col; k < col; ++k) {
      const Look& shown = view_.looks[static_cast<std::size_t>(row * kScreenCols + k)];
      if (merged(*view_.sgr, shown.style) != *view_.sgr) return;
      if (options_.charset == Charset::utf8) {
        fill_cost += cp437_utf8(shown.glyph).size();
      } else {
        // Only within one G0 set, so that the rewrite is one byte a cell.
        if (cp437_eight_bit(shown.glyph, options_.charset).dec_graphics != view_.dec_graphics) return;
        fill_cost += 1;
      }
      if (fill_cost >= move_cost) return;
    }
    for (int k = view_.cursor_col; k < col; ++k)
      put_glyph(view_.looks[static_cast<std::size_t>(row * kScreenCols + k)].glyph);
  }

  void draw(int row, int col, const Look& want) {
    bridge_to(row, col);
    move_to(row, col);
    set_style(want.style);
    put_glyph(want.glyph);
    view_.looks[static_cast<std::size_t>(row * kScreenCols + col)] = want;
  }

 private:
  TerminalView& view_;
  const WriterOptions& options_;
  int term_cols_;
  std::string& out_;
};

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
  const auto lines = wrap_words(size_notice(frame.term_cols, frame.term_rows), frame.term_cols);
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

std::string size_notice(int term_cols, int term_rows) {
  return "nodeapp needs a terminal of 80 x 25; this one is " + std::to_string(term_cols) + " x " +
         std::to_string(term_rows) + ". Enlarge it to go on, or press Ctrl C or Esc to quit.";
}

std::string write_frame(TerminalView& view, const FrameInput& frame, const WriterOptions& options) {
  if (frame.term_rows < kScreenRows || frame.term_cols < kScreenCols) return write_notice(view, frame, options);

  std::string cells_out;
  if (!view.painted || view.notice || view.rows != frame.term_rows || view.cols != frame.term_cols) {
    cells_out += kClear;
    // Whatever ran before may have left G0 on another set.
    if (options.charset != Charset::utf8) cells_out += kAsciiSet;
    view.dec_graphics = false;
    view.painted = true;
    view.notice = false;
    view.rows = frame.term_rows;
    view.cols = frame.term_cols;
    view.looks.fill(kClearedLook);
    view.sgr = Rendition{};
    view.cursor_row = -1;  // a resize may have moved it
    view.cursor_col = -1;
  }

  Painter painter(view, options, frame.term_cols, cells_out);
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenCols; ++col) {
      const auto i = static_cast<std::size_t>(row * kScreenCols + col);
      const Look want = cell_look(frame.cells[i], frame.blink_visible, options.colour);
      if (view.looks[i] == want) continue;
      painter.draw(row, col, want);
    }
  }

  // Between frames G0 is ASCII again, for whatever else is written to the terminal.
  if (view.dec_graphics) {
    cells_out += kAsciiSet;
    view.dec_graphics = false;
  }

  const bool want_visible = frame.cursor.visible;
  if (want_visible) {
    painter.move_to(std::clamp(frame.cursor.row, 0, kScreenRows - 1), std::clamp(frame.cursor.col, 0, kScreenCols - 1));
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
  } else if (view.cursor_visible != 1) {
    show = true;
  } else if (big && !synced) {
    // Without synchronized output the cursor would be seen running over the screen.
    body += kCursorHide;
    show = true;
  }
  body += cells_out;
  if (show) {
    body += kCursorShow;
    view.cursor_visible = 1;
  }
  return bracket(std::move(body), options);
}

}  // namespace nodeapp
