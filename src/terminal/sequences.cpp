/*
 * Each function builds its bytes from its arguments alone, so the caller tracks what the terminal
 * currently shows. The SGR functions return bare parameter lists that still need the CSI and the
 * final m, while the cursor and rectangle functions return complete sequences. A wanted rendition
 * with open parts goes through merged() first, because the SGR builders need every part set.
 */
#include "terminal/sequences.h"

#include <string_view>

namespace nodeapp::writer {
namespace {

constexpr std::int8_t kAny = Rendition::kAny;
constexpr std::int8_t kDefault = Rendition::kDefaultColour;

// PC colour order is blue-green-red in bits 0-2; ANSI order is red-green-blue.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Rgb {
  int r, g, b;
};
// Indexed by PC colour number, so entry 1 is blue and entry 4 red.
constexpr Rgb kCgaPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

void append_param(std::string& params, std::string_view p) {
  // A leading ';' would stand for an empty first parameter, which SGR reads as 0, a full reset.
  if (!params.empty()) params += ';';
  params += p;
}

void append_colour(std::string& params, bool foreground, int colour, ColourDepth depth) {
  // Tested before any table lookup: kDefault is 16, which the palette mask below would turn into
  // 0, black. Apart from it the colour must be 0-15, never kAny.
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
    // Only eight backgrounds exist here, so the bright bit is dropped: 12 becomes 4, then 1 in
    // ANSI order, giving 41. As a foreground, 12 gives 91.
    code = 40 + kPcToAnsi[colour & 0x07];
  }
  append_param(params, std::to_string(code));
}

// The upper bound keeps kDefault (16) from counting as bright.
bool bright_ansi(std::int8_t fg) { return fg >= 8 && fg < 16; }

}  // namespace

// The result has no open part as long as `current` has none.
Rendition merged(const Rendition& current, const Rendition& want) {
  Rendition next = current;
  if (want.fg != kAny) next.fg = want.fg;
  if (want.bg != kAny) next.bg = want.bg;
  if (want.bold != kAny) next.bold = want.bold;
  if (want.underline != kAny) next.underline = want.underline;
  if (want.reverse != kAny) next.reverse = want.reverse;
  return next;
}

std::string sgr_params_from_reset(const Rendition& r, ColourDepth depth) {
  // Starting with 0 means only parts that differ from the reset state follow: yellow (14) on blue
  // (1) in ansi16 gives "0;93;44".
  std::string params = "0";
  if (r.fg != kDefault) append_colour(params, true, r.fg, depth);
  if (r.bg != kDefault) append_colour(params, false, r.bg, depth);
  if (r.bold == 1) append_param(params, "1");
  if (r.underline == 1) append_param(params, "4");
  if (r.reverse == 1) append_param(params, "7");
  return params;
}

// Both renditions must be complete. Equal ones give an empty string, which must not be sent as CSI
// m, since that resets everything.
std::string sgr_params_between(const Rendition& from, const Rendition& to, ColourDepth depth, bool bright_sets_bold) {
  std::string params;
  // Must come before the colour and bold parameters: going from 12 to 7 without bold gives
  // "22;37".
  if (bright_sets_bold && depth == ColourDepth::ansi16 && bright_ansi(from.fg) && !bright_ansi(to.fg) && to.bold != 1)
    append_param(params, "22");
  if (from.fg != to.fg) append_colour(params, true, to.fg, depth);
  if (from.bg != to.bg) append_colour(params, false, to.bg, depth);
  // Colour codes begin with 3, 4 or 9, so a leading "22" can only be the one added above, and bold
  // is not turned off twice.
  if (from.bold != to.bold && !(params.starts_with("22") && !to.bold)) append_param(params, to.bold ? "1" : "22");
  if (from.underline != to.underline) append_param(params, to.underline ? "4" : "24");
  if (from.reverse != to.reverse) append_param(params, to.reverse ? "7" : "27");
  return params;
}

std::string csi_count(int n, char final) {
  std::string s = "\x1b[";
  // Callers pass at least 1; a zero distance has to be handled before coming here.
  if (n != 1) s += std::to_string(n);
  s += final;
  return s;
}

std::string cursor_position(int row, int col) {
  std::string s = "\x1b[";
  // An omitted row still needs the ';' before a column: (0, 5) gives CSI ;6H, (3, 0) gives CSI 4H
  // and (0, 0) just CSI H.
  if (row != 0) s += std::to_string(row + 1);
  if (col != 0) {
    s += ';';
    s += std::to_string(col + 1);
  }
  s += 'H';
  return s;
}

namespace {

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
  // CR wins only for column 0; further right, CR plus a forward move is never shorter than the
  // absolute form, and shorter() keeps its first argument on a tie.
  return shorter(best, "\r" + (to_col == 0 ? std::string() : csi_count(to_col, 'C')));
}

// Up or down a column: LF one row down and RI (ESC M) one up (the target row is on the screen,
// so neither scrolls; output processing is off, so LF adds no CR), or a relative or absolute CSI
// move.
std::string vertical_move(int from_row, int to_row) {
  if (from_row == to_row) return {};
  // Three LFs beat the four bytes of CSI 3B; a fourth would only equal CSI 4B.
  const std::string best = to_row == from_row - 1    ? std::string("\x1bM")
                           : to_row < from_row        ? csi_count(from_row - to_row, 'A')
                           : to_row - from_row <= 3 ? std::string(static_cast<std::size_t>(to_row - from_row), '\n')
                                                    : csi_count(to_row - from_row, 'B');
  return shorter(best, csi_count(to_row + 1, 'd'));
}

}  // namespace

std::string cursor_move(int from_row, int from_col, int to_row, int to_col) {
  if (from_row == to_row && from_col == to_col && from_row >= 0 && from_col >= 0) return {};
  std::string best = cursor_position(to_row, to_col);
  // Relative moves need a known start, so one unknown coordinate forces the absolute form.
  if (from_row < 0 || from_col < 0) return best;
  // The two parts can be joined because neither changes the other's coordinate: (5, 10) to (6, 0)
  // is LF CR, two bytes against four for CSI 7H.
  return shorter(best, vertical_move(from_row, to_row) + horizontal_move(from_col, to_col));
}

std::string fill_rectangle_bytes(const Rect& r) {
  // 32 is the code of the blank used as fill; the edges follow as top, left, bottom, right.
  return "\x1b[32;" + std::to_string(r.top + 1) + ';' + std::to_string(r.left + 1) + ';' +
         std::to_string(r.bottom + 1) + ';' + std::to_string(r.right + 1) + "$x";
}

std::string copy_column_bytes(const ColumnCopy& c) {
  const std::string top = std::to_string(c.top + 1);
  const std::string bottom = std::to_string(c.bottom + 1);
  // The source's left and right edges are the same column, and each 1 after an area is a page
  // number. The target needs only its top-left cell: rows 0-4 from column 2 to 7 give
  // 1;3;5;3;1;1;8;1.
  return "\x1b[" + top + ';' + std::to_string(c.from + 1) + ';' + bottom + ';' + std::to_string(c.from + 1) + ";1;" +
         top + ';' + std::to_string(c.to + 1) + ";1$v";
}

}  // namespace nodeapp::writer
