#include "screen/screen.h"

#include <algorithm>

namespace nodeapp {
namespace {

void check(bool ok, const char* where) {
  if (!ok) raise_failure(FailureCode::illegal_function_call, where);
}

void sync_cursor(Screen& s) {
  s.pc.cursor = CursorState{s.row - 1, s.col - 1, s.cursor_visible, s.cursor_start, s.cursor_stop};
}

// Scrolls rows 1 to `bottom` up one row, as the BIOS does when output runs past the last row.
void scroll_up(Screen& s, int bottom) {
  for (int r = 1; r < bottom; ++r)
    for (int c = 0; c < kScreenCols; ++c) s.pc.cell(r - 1, c) = s.pc.cell(r, c);
  for (int c = 0; c < kScreenCols; ++c) s.pc.cell(bottom - 1, c) = make_cell(' ', current_attribute(s));
}

// To column 1 of the next row; on row `bottom` (or below it) the rows up to it scroll instead.
void new_line(Screen& s, int bottom = kScreenRows) {
  s.col = 1;
  if (s.row >= bottom) {
    scroll_up(s, bottom);
    s.row = bottom;
  } else {
    ++s.row;
  }
}

// Puts characters at the cursor; with `attribute` empty the cells keep their colours. True when
// the last character went into column 80, so the cursor has already gone on to the next row.
bool put_text(Screen& s, std::string_view text, std::optional<std::uint8_t> attribute, int bottom = kScreenRows) {
  bool at_edge = false;
  for (char ch : text) {
    Cell& cell = s.pc.cell(s.row - 1, s.col - 1);
    const std::uint8_t attr = attribute ? *attribute : cell_attr(cell);
    cell = make_cell(static_cast<std::uint8_t>(ch), attr);
    at_edge = s.col == kScreenCols;
    if (at_edge) {
      new_line(s, bottom);
    } else {
      ++s.col;
    }
  }
  sync_cursor(s);
  return at_edge;
}

// Ends the line after a text; a text that filled its row to column 80 has ended it already.
void end_line(Screen& s, bool at_edge, int bottom = kScreenRows) {
  if (!at_edge) new_line(s, bottom);
  sync_cursor(s);
}

}  // namespace

std::uint8_t colour_attribute(int foreground, int background) {
  return static_cast<std::uint8_t>((foreground >= 16 ? 128 : 0) + (background % 8) * 16 + (foreground % 16));
}

std::uint8_t current_attribute(const Screen& s) { return colour_attribute(s.foreground, s.background); }

void move_cursor(Screen& s, int row, int col) {
  check(row >= 1 && row <= kScreenRows && col >= 1 && col <= kScreenCols, "move_cursor");
  s.row = row;
  s.col = col;
  sync_cursor(s);
}

void set_cursor(Screen& s, int visible) {
  check(visible == 0 || visible == 1, "set_cursor");
  s.cursor_visible = visible == 1;
  sync_cursor(s);
}

void set_cursor(Screen& s, int visible, int start, int stop) {
  check((visible == 0 || visible == 1) && start >= 0 && start <= 31 && stop >= 0 && stop <= 31,
        "set_cursor");
  s.cursor_visible = visible == 1;
  s.cursor_start = start;
  s.cursor_stop = stop;
  sync_cursor(s);
}

CursorState hide_shown_cursor(Screen& s) {
  const CursorState shown = s.pc.cursor;
  s.pc.cursor.visible = false;
  return shown;
}

void show_cursor_again(Screen& s, const CursorState& shown) {
  s.pc.cursor.visible = shown.visible;
  s.pc.cursor.start = shown.start;
  s.pc.cursor.stop = shown.stop;
}

void set_colour(Screen& s, std::optional<int> foreground, std::optional<int> background) {
  check((!foreground || (*foreground >= 0 && *foreground <= 31)) &&
            (!background || (*background >= 0 && *background <= 15)),
        "set_colour");
  if (foreground) s.foreground = *foreground;
  if (background) s.background = *background;
}

void write_text(Screen& s, std::string_view text) { put_text(s, text, current_attribute(s)); }

void write_text_at(Screen& s, int row, int col, std::string_view text) {
  move_cursor(s, row, col);
  write_text(s, text);
}

void write_line(Screen& s, std::string_view text) { end_line(s, put_text(s, text, current_attribute(s))); }

void clear_screen(Screen& s) {
  const Cell blank = make_cell(' ', current_attribute(s));
  s.pc.video.fill(blank);
  s.row = 1;
  s.col = 1;
  sync_cursor(s);
}

std::string read_key_now(Screen& s) { return s.pc.read_key(); }

std::string next_key(Screen& s) {
  for (;;) {
    std::string key = s.pc.read_key();
    if (!key.empty()) return key;
    s.pc.wait_input();
  }
}

int read_key_code(Screen& s) {
  const std::string key = next_key(s);
  const auto first = static_cast<unsigned char>(key[0]);
  if ((first == 0 || first == 0xE0) && key.size() == 2) return -static_cast<unsigned char>(key[1]);
  return first;
}

void flush_keys(Screen& s) {
  while (s.pc.key_waiting()) s.pc.read_key();
}

void wait_seconds(Screen& s, float seconds) {
  if (!(seconds > 0.0f && seconds < 3600.0f)) return;
  constexpr float kTicksPerSecond = 18.2f;
  // The product of the two single-precision values, taken exactly, then floored: the product is
  // positive, so the conversion floors it, and the program needs no maths library (whose
  // mapping alone costs 300 kB of memory).
  const auto ticks = static_cast<long>(static_cast<double>(seconds) * static_cast<double>(kTicksPerSecond));
  for (long i = 0; i < ticks; ++i) s.pc.wait_tick_change();
}

void direct_write(Screen& s, int row, int col, std::string_view text, std::uint8_t attribute) {
  row = std::clamp(row, 1, kScreenRows);
  col = std::clamp(col, 1, kScreenCols);
  int r = row - 1;
  int c = col - 1;
  for (char ch : text) {
    if (r >= kScreenRows) break;
    s.pc.cell(r, c) = make_cell(static_cast<std::uint8_t>(ch), attribute);
    if (++c == kScreenCols) {
      c = 0;
      ++r;
    }
  }
}

void report_failure(Screen& s, const Failure& failure) {
  // What the user must read stays on the rows the display shows: on one of 24 rows the lines
  // scroll at row 24, as they would at row 25 on a full screen.
  const int bottom = std::clamp(s.pc.shown_rows(), 1, kScreenRows);
  new_line(s, bottom);
  put_text(s, failure.what(), std::nullopt, bottom);
  end_line(s, put_text(s, " in " + failure.where(), std::nullopt, bottom), bottom);
  if (s.pc.streams_redirected()) {
    sync_cursor(s);
    s.pc.present();
    return;
  }
  new_line(s, bottom);
  put_text(s, "Hit any key to return to system", std::nullopt, bottom);
  // A short pause so a key already on its way does not dismiss the message unseen.
  for (int i = 0; i < 4; ++i) s.pc.wait_tick_change();
  flush_keys(s);
  next_key(s);
  new_line(s, bottom);
  sync_cursor(s);
  s.pc.present();
}

}  // namespace nodeapp
