#include "screen/window_stack.h"

#include <algorithm>

#include "screen/screen.h"

namespace nodeapp {
namespace {

// Corner, edge and T-junction characters of each frame style (code page 437).
struct FrameChars {
  std::uint8_t top_left, top_right, bottom_left, bottom_right, vertical, horizontal;
};

constexpr FrameChars kFrames[9] = {
    {' ', ' ', ' ', ' ', ' ', ' '},
    {0xDA, 0xBF, 0xC0, 0xD9, 0xB3, 0xC4},
    {0xC9, 0xBB, 0xC8, 0xBC, 0xBA, 0xCD},
    {0xD5, 0xB8, 0xD4, 0xBE, 0xB3, 0xCD},
    {0xD6, 0xB7, 0xD3, 0xBD, 0xBA, 0xC4},
    {0xD1, 0xD1, 0xD4, 0xBE, 0xB3, 0xCD},
    {0xCB, 0xCB, 0xC8, 0xBC, 0xBA, 0xCD},
    {0xC2, 0xC2, 0xC0, 0xD9, 0xB3, 0xC4},
    {0xD2, 0xD2, 0xD3, 0xBD, 0xBA, 0xC4},
};

constexpr int kDefaultSpeed = 20;
constexpr Cell kShadowBlank = 0x0720;
constexpr std::uint8_t kShadowAttribute = 8;

// What the video services report about the screen; read afresh by every call. Colour and
// monochrome modes share one video memory here, and it never snows, so the mode decides nothing.
struct Geometry {
  int mode;
  int rows;
  int cols;
  int page_start;
};

Geometry read_geometry(const Screen& s) {
  return Geometry{s.pc.video_mode(), kScreenRows, kScreenCols, 0};
}

// The save area is addressed by position (kFirstPosition is its first byte).
std::uint8_t& byte_at(WindowStack& w, int pos) {
  return w.area[static_cast<std::size_t>(pos - WindowStack::kFirstPosition)];
}
std::uint8_t byte_at(const WindowStack& w, int pos) {
  return w.area[static_cast<std::size_t>(pos - WindowStack::kFirstPosition)];
}
int word_at(const WindowStack& w, int pos) { return byte_at(w, pos) | (byte_at(w, pos + 1) << 8); }
void put_word(WindowStack& w, int pos, int value) {
  byte_at(w, pos) = static_cast<std::uint8_t>(value & 0xFF);
  byte_at(w, pos + 1) = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// Position of the first zero link: where the next entry goes.
int chain_end(const WindowStack& w) {
  int p = WindowStack::kFirstPosition;
  while (word_at(w, p) != 0) p = word_at(w, p);
  return p;
}

// Video memory as the byte offsets the save area records.
Cell& video_word(Screen& s, const Geometry& g, int offset) {
  return s.pc.video[static_cast<std::size_t>((offset - g.page_start) / 2)];
}
int cell_offset(const Geometry& g, int row0, int col0) {
  return g.page_start + row0 * 2 * g.cols + 2 * col0;
}

void explode(Screen& s, const Geometry& g, int t, int l, int b, int r, std::uint8_t attribute, int speed) {
  const int n = std::max(speed, 1);
  b = std::min(b, g.rows - 1);
  r = std::min(r, g.cols - 1);
  if (t >= b || l >= r) return;
  int ct = (t + b) / 2;
  int cb = ct;
  int cl = (l + r) / 2;
  int cr = cl;
  const Cell blank = make_cell(' ', attribute);
  do {
    if (t < ct) --ct;
    if (b > cb) ++cb;
    for (int i = 0; i < 3 && l < cl; ++i) --cl;
    for (int i = 0; i < 3 && r > cr; ++i) ++cr;
    for (int row = ct; row <= cb; ++row)
      for (int col = cl; col <= cr; ++col) s.pc.cell(row, col) = blank;
    // The platform presents a frame at each wait, so every step is seen.
    s.pc.delay_units(n);
  } while (!(ct == t && cl == l && cb == b && cr == r));
}

void draw_frame(Screen& s, int t, int l, int b, int r, std::uint8_t attribute, const FrameChars& f) {
  s.pc.cell(t, l) = make_cell(f.top_left, attribute);
  for (int col = l + 1; col < r; ++col) s.pc.cell(t, col) = make_cell(f.horizontal, attribute);
  s.pc.cell(t, r) = make_cell(f.top_right, attribute);
  for (int row = t + 1; row < b; ++row) {
    s.pc.cell(row, l) = make_cell(f.vertical, attribute);
    s.pc.cell(row, r) = make_cell(f.vertical, attribute);
  }
  s.pc.cell(b, l) = make_cell(f.bottom_left, attribute);
  for (int col = l + 1; col < r; ++col) s.pc.cell(b, col) = make_cell(f.horizontal, attribute);
  s.pc.cell(b, r) = make_cell(f.bottom_right, attribute);
}

void shadow_cell(Cell& cell, int style) {
  if (style == 1 || style == 2) {
    cell = kShadowBlank;
  } else {
    cell = make_cell(cell_char(cell), kShadowAttribute);
  }
}

void draw_shadow(Screen& s, int t, int l, int b, int r, int w, int style) {
  const bool left_side = style == 1 || style == 3;
  const int strip_col = left_side ? l - 1 : r + 1;
  for (int row = t + 1; row <= b + 1; ++row) shadow_cell(s.pc.cell(row, strip_col), style);
  const int first = left_side ? l - 1 : l + 1;
  for (int col = first; col < first + w; ++col) shadow_cell(s.pc.cell(b + 1, col), style);
}

}  // namespace

int open_window(Screen& s, int top, int left, int height, int width, int attribute, int frame,
                int shadow, int speed) {
  WindowStack& ws = s.windows;
  const Geometry g = read_geometry(s);

  // Coordinates are bytes, 0-based; column 1 is never used so that a left shadow always fits.
  const int t = (top - 1) & 0xFF;
  const int left_byte = left & 0xFF;
  const int l = left_byte == 1 ? 1 : (left_byte - 1) & 0xFF;
  const int h = std::max(height & 0xFF, 3);
  const int w = std::max(width & 0xFF, 3);

  if (t + h >= g.rows) return h * 256 + ((t + h) & 0xFF);
  const int b = t + h - 1;
  if (l + w >= g.cols) return w * 256 + ((l + w) & 0xFF);
  const int r = l + w - 1;

  int frame_style = frame & 0xFF;
  if (frame_style > 8) frame_style = 1;
  int shadow_style = shadow & 0xFF;
  if (shadow_style > 4) shadow_style = 0;
  int n = static_cast<std::int16_t>(speed);
  if (n < 0) n = kDefaultSpeed;

  s.pc.delay_units(1);

  const int rows = h + (shadow_style != 0 ? 1 : 0);
  const int cols = w + (shadow_style != 0 ? 1 : 0);
  const int p = chain_end(ws);
  const int end = p + 6 + 2 * rows * cols;
  if (end > WindowStack::kLastEnd) return end;

  const bool left_shadow = shadow_style == 1 || shadow_style == 3;
  const int offset = cell_offset(g, t, l) - (left_shadow ? 2 : 0);
  put_word(ws, p, end);
  put_word(ws, p + 2, offset);
  byte_at(ws, p + 4) = static_cast<std::uint8_t>(cols);
  byte_at(ws, p + 5) = static_cast<std::uint8_t>(rows);
  int pos = p + 6;
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      put_word(ws, pos, video_word(s, g, offset + row * 2 * g.cols + 2 * col));
      pos += 2;
    }
  }

  const auto a = static_cast<std::uint8_t>(attribute & 0xFF);
  explode(s, g, t, l, b, r, a, n);
  if (frame_style != 0) draw_frame(s, t, l, b, r, a, kFrames[frame_style]);
  if (shadow_style != 0) draw_shadow(s, t, l, b, r, w, shadow_style);
  return 0;
}

int close_window(Screen& s, int speed) {
  WindowStack& ws = s.windows;
  const Geometry g = read_geometry(s);
  const int first = WindowStack::kFirstPosition;
  if (word_at(ws, first) == 0) return 1;
  int p = first;
  while (word_at(ws, word_at(ws, p)) != 0) p = word_at(ws, p);
  const int end = word_at(ws, p);

  int n = static_cast<std::int16_t>(speed);
  if (n < 0) n = kDefaultSpeed;

  const int offset = word_at(ws, p + 2);
  const int cols = byte_at(ws, p + 4);
  const int rows = byte_at(ws, p + 5);
  auto restore = [&](int row, int col) {
    const int saved = word_at(ws, p + 6 + 2 * (row * cols + col));
    video_word(s, g, offset + row * 2 * g.cols + 2 * col) = static_cast<Cell>(saved);
  };

  // Implode: ring by ring from the outside in, every saved cell put back once.
  int top = 0;
  int bottom = rows - 1;
  int lft = 0;
  int rgt = cols - 1;
  int rows_left = rows;
  int cols_left = cols;
  for (;;) {
    for (int col = lft; col <= rgt; ++col) restore(top, col);
    if (--rows_left == 0) break;
    for (int col = lft; col <= rgt; ++col) restore(bottom, col);
    if (--rows_left == 0) break;
    ++top;
    --bottom;
    for (int row = top; row <= bottom; ++row) restore(row, lft);
    if (--cols_left == 0) break;
    for (int row = top; row <= bottom; ++row) restore(row, rgt);
    if (--cols_left == 0) break;
    ++lft;
    --rgt;
    if (n != 0) s.pc.delay_units(n);
  }

  for (int pos = p; pos <= end; ++pos) byte_at(ws, pos) = 0;
  return 0;
}

int open_window_count(const Screen& s) {
  int count = 0;
  int p = WindowStack::kFirstPosition;
  while (word_at(s.windows, p) != 0) {
    p = word_at(s.windows, p);
    ++count;
  }
  return count;
}

}  // namespace nodeapp
