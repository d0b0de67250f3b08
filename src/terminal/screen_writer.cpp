#include "terminal/screen_writer.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "terminal/painter.h"
#include "terminal/rectangles.h"
#include "terminal/sequences.h"

namespace nodeapp {
namespace {

using namespace writer;

constexpr std::int8_t kAny = Rendition::kAny;
constexpr std::int8_t kDefault = Rendition::kDefaultColour;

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

// What the frame is to show: each cell's look on this terminal, and how much of the screen the
// terminal shows.
struct Wanted {
  Looks looks;
  int shown_rows;  // 25, or 24 on a terminal of 24 rows, where row 25 is never drawn
  std::ptrdiff_t shown_cells;
  // The terminal is exactly as large as what it shows (80 x 25, or 80 x 24), so the whole screen
  // can be erased in one colour (ED) and a line to its end (EL); on a larger one that would
  // colour what lies outside the screen.
  bool exact_size;
};

// The look a cell is to have on the terminal. Where the cursor is drawn in the foreground of the
// cell under it (the Linux console) a blank keeps its foreground: an untouched field shows the
// cursor in the field's colour, not in that of whatever was erased last.
// Where bright colours are the bold of the eight (ANSI-BBS), a foreground of 8 to 15 is its
// colour less 8 in bold.
Look frame_look(Cell cell, bool blink_visible, const FamilyRules& rules) {
  Look look = cell_look(cell, blink_visible, rules.colour);
  if (rules.cursor_in_cell_foreground && look.style.fg == kAny)
    look.style.fg = static_cast<std::int8_t>(cell_attr(cell) & 0x0F);
  if (rules.bright_by_bold && look.style.fg != kAny) {
    look.style.bold = look.style.fg >= 8 ? 1 : 0;
    look.style.fg = static_cast<std::int8_t>(look.style.fg & 0x07);
  }
  return look;
}

Wanted wanted_looks(const FrameInput& frame, const FamilyRules& rules) {
  Wanted w;
  for (std::size_t i = 0; i < w.looks.size(); ++i) w.looks[i] = frame_look(frame.cells[i], frame.blink_visible, rules);
  w.shown_rows = std::min(frame.term_rows, kScreenRows);
  w.shown_cells = static_cast<std::ptrdiff_t>(w.shown_rows * kScreenCols);
  w.exact_size = frame.term_rows == w.shown_rows && frame.term_cols == kScreenCols;
  return w;
}

// The look that most shown cells of the frame are to have, when an erase can give it.
std::optional<Look> most_common_erasable(const Wanted& w, const Painter& painter) {
  std::vector<std::pair<Look, int>> counts;
  for (auto it = w.looks.begin(); it != w.looks.begin() + w.shown_cells; ++it) {
    const Look& l = *it;
    if (!painter.erase_shows(l)) continue;
    auto found = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == l; });
    if (found == counts.end()) {
      if (counts.size() < 16) counts.emplace_back(l, 1);
    } else {
      ++found->second;
    }
  }
  if (counts.empty()) return std::nullopt;
  return std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
      ->first;
}

// Where writing the last column wraps at once, the bottom-right cell of a terminal as large as
// the screen is taken as shown: writing it would scroll the screen (row 25 holds only blanks).
void keep_last_cell(Wanted& w, const TerminalView& view, const FamilyRules& rules) {
  if (!rules.last_cell_wraps || !w.exact_size) return;
  const std::size_t last = at(w.shown_rows - 1, kScreenCols - 1);
  w.looks[last] = view.looks[last];
}

bool needs_repaint(const TerminalView& view, const FrameInput& frame) {
  return !view.painted || view.notice || view.rows != frame.term_rows || view.cols != frame.term_cols;
}

// Pass, where the terminal's content is not known (the first frame, a resize, after the notice):
// ED in the look most cells are to have where an erase can give it, and G0 back to ASCII, which
// whatever ran before may have left on another set.
void clear_for_repaint(const Wanted& w, const FrameInput& frame, TerminalView& view, const Painter& painter,
                       const FamilyRules& rules, std::string& out) {
  const std::optional<Look> base = w.exact_size ? most_common_erasable(w, painter) : std::nullopt;
  const Rendition sgr = base ? merged(Rendition{}, base->style) : Rendition{};
  out += "\x1b[" + sgr_params_from_reset(sgr, rules.colour) + "m\x1b[2J";
  if (rules.charset != Charset::utf8 && rules.charset != Charset::cp437 && rules.resets_g0) out += kAsciiSet;
  view.dec_graphics = false;
  view.painted = true;
  view.notice = false;
  view.rows = frame.term_rows;
  view.cols = frame.term_cols;
  view.looks.fill(base ? *base : kClearedLook);
  view.sgr = sgr;
  view.cursor_row = -1;  // a resize may have moved it
  view.cursor_col = -1;
}

// Pass: a screen cleared to one look that an erase gives, where more than a row of it changes,
// is one ED.
void erase_to_one_look(const Wanted& w, const TerminalView& view, Painter& painter) {
  const Look& first = w.looks[0];
  const bool one_look =
      std::all_of(w.looks.begin(), w.looks.begin() + w.shown_cells, [&](const Look& l) { return l == first; });
  if (!one_look || !w.exact_size || !painter.erase_shows(first) || !view.sgr) return;
  if (std::count(view.looks.begin(), view.looks.begin() + w.shown_cells, first) < w.shown_cells - kScreenCols)
    painter.erase_screen(first);
}

// Pass, where the terminal has rectangle editing: blocks of blanks in one look go as fills now;
// the copies of columns are planned, to be sent once what they copy is drawn.
std::vector<ColumnCopy> rectangle_pass(const Wanted& w, TerminalView& view, Painter& painter, const FamilyRules& rules) {
  if (!rules.rectangles) return {};
  fill_rectangles(w.looks, w.shown_rows, view, painter);
  return plan_column_copies(w.looks, w.shown_rows, view, rules);
}

// What changes, as segments of a row: a run of cells erased at once, or cells drawn one by one.
struct Segment {
  int row, col, end;  // cells col .. end - 1
  bool erase;
  bool to_line_end;
};

// The erase that blanks the run of changed cells from (row, col) in their look, where it is
// cheaper than writing the blanks out (which cost a byte each but leave the cursor after them, as
// the next change often wants it); none otherwise.
std::optional<Segment> erase_from(const Wanted& w, const TerminalView& view, int row, int col) {
  const Look& want = w.looks[at(row, col)];
  // The cells from here on that are to look the same, and the last of them that changes.
  int end = col;
  while (end + 1 < kScreenCols && w.looks[at(row, end + 1)] == want) ++end;
  int last = end;
  while (view.looks[at(row, last)] == want) --last;
  const int n = last - col + 1;
  const bool to_line_end = end == kScreenCols - 1 && w.exact_size;
  const std::size_t erase_cost = to_line_end ? 3 : csi_count(n, 'X').size();
  if (erase_cost + 3 >= static_cast<std::size_t>(n)) return std::nullopt;
  return Segment{row, col, to_line_end ? kScreenCols : last + 1, true, to_line_end};
}

std::vector<Segment> changed_segments(const Wanted& w, const TerminalView& view, const Painter& painter) {
  std::vector<Segment> segments;
  for (int row = 0; row < w.shown_rows; ++row) {
    for (int col = 0; col < kScreenCols;) {
      if (view.looks[at(row, col)] == w.looks[at(row, col)]) {
        ++col;
        continue;
      }
      if (painter.erase_shows(w.looks[at(row, col)])) {
        if (const std::optional<Segment> erase = erase_from(w, view, row, col)) {
          segments.push_back(*erase);
          col = erase->end;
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
  return segments;
}

// One segment: its erase, or its cells, a run of the same glyph in the same colours as the glyph
// and REP where that is shorter (in UTF-8 only, where no G0 switch can come between).
void paint_segment(const Segment& g, const Wanted& w, Painter& painter, const FamilyRules& rules) {
  if (g.erase) {
    painter.erase(g.row, g.col, g.end - g.col, g.to_line_end, w.looks[at(g.row, g.col)]);
    return;
  }
  for (int col = g.col; col < g.end;) {
    const Look& look = w.looks[at(g.row, col)];
    painter.draw(g.row, col, look);
    ++col;
    int n = 0;
    while (col + n < g.end && w.looks[at(g.row, col + n)] == look) ++n;
    if (n > 0 && rules.repeat && rules.charset == Charset::utf8 &&
        csi_count(n, 'b').size() < static_cast<std::size_t>(n) * cp437_utf8(look.glyph).size()) {
      painter.repeat(g.row, col, n, look);
      col += n;
    }
  }
}

// Pass: the text runs and erases, in the order that costs the least, each time the segment
// nearest to where the cursor stands counting a change of colours (the implode's columns top to
// bottom, say, rather than row by row); row by row for frames of many pieces, where looking
// costs more than it saves.
void paint_segments(const std::vector<Segment>& segments, const Wanted& w, Painter& painter, const FamilyRules& rules) {
  constexpr std::size_t kOrderedSegments = 160;
  if (segments.size() > kOrderedSegments) {
    for (const Segment& g : segments) paint_segment(g, w, painter, rules);
    return;
  }
  std::vector<bool> done(segments.size(), false);
  for (std::size_t left = segments.size(); left > 0; --left) {
    std::size_t best = 0;
    std::size_t best_cost = static_cast<std::size_t>(-1);
    for (std::size_t k = 0; k < segments.size(); ++k) {
      if (done[k]) continue;
      const Look& first = w.looks[at(segments[k].row, segments[k].col)];
      const std::size_t cost = painter.move_cost(segments[k].row, segments[k].col) + painter.style_bytes(first.style).size();
      if (cost < best_cost) best = k, best_cost = cost;
      if (cost == 0) break;
    }
    done[best] = true;
    paint_segment(segments[best], w, painter, rules);
  }
}

// Pass: the column copies, now that what they copy is drawn; then G0 back to ASCII, for
// whatever else is written to the terminal between frames.
void copy_columns_and_leave_graphics(const std::vector<ColumnCopy>& copies, TerminalView& view, std::string& out) {
  for (const ColumnCopy& c : copies) out += copy_column_bytes(c);
  if (view.dec_graphics) {
    out += kAsciiSet;
    view.dec_graphics = false;
  }
}

std::string cursor_shape(bool block, const FamilyRules& rules) {
  // On the Linux console any size above 6 is the full block.
  if (rules.console_cursor_shape) return block ? "\x1b[?8c" : "\x1b[?2c";
  // Blinking, as the PC's hardware cursor blinks.
  return block ? "\x1b[1 q" : "\x1b[3 q";
}

// Pass: the cursor to its place, where it is shown or where a hidden one may still be seen (a
// blank typed over a blank: the blank again is one byte, the move right three), and its shape.
void place_cursor(const CursorState& cursor, const Wanted& w, TerminalView& view, Painter& painter,
                  const FamilyRules& rules, std::string& out) {
  if (cursor.visible || rules.cursor_seen_hidden) {
    const int row = std::clamp(cursor.row, 0, w.shown_rows - 1);
    const int col = std::clamp(cursor.col, 0, kScreenCols - 1);
    painter.bridge_to(row, col);
    painter.move_to(row, col);
  }
  if (!cursor.visible) return;
  const int block = cursor.start <= 3 ? 1 : 0;
  if (view.cursor_block != block) {
    out += cursor_shape(block == 1, rules);
    view.cursor_block = block;
  }
}

std::string bracket(std::string body, const FamilyRules& rules) {
  if (!rules.synchronized || body.size() <= kSmallFrameBytes) return body;
  std::string out;
  out.reserve(body.size() + kSyncBegin.size() + kSyncEnd.size());
  out += kSyncBegin;
  out += body;
  out += kSyncEnd;
  return out;
}

// Pass: the cursor hidden or shown around the drawing, and the frame in synchronized-output
// brackets where the terminal has them and the frame is not small. Without synchronized output
// the cursor would be seen running over the screen; a console that shows a hidden cursor shows
// it moving with the drawing even in one short write.
std::string with_modes(std::string cells_out, bool want_visible, bool moved_to_draw, TerminalView& view,
                       const FamilyRules& rules) {
  const bool big = cells_out.size() > kSmallFrameBytes;
  const bool synced = rules.synchronized && big;
  std::string body;
  bool show = false;
  if (!want_visible) {
    if (view.cursor_visible != 0) body += kCursorHide;
    view.cursor_visible = 0;
  } else {
    const bool hide_while_drawing = (big && !synced) || (rules.cursor_seen_hidden && moved_to_draw);
    if (hide_while_drawing && view.cursor_visible != 0) body += kCursorHide;
    show = hide_while_drawing || view.cursor_visible != 1;
  }
  body += cells_out;
  if (show) {
    body += kCursorShow;
    view.cursor_visible = 1;
  }
  return bracket(std::move(body), rules);
}

std::string write_notice(TerminalView& view, const FrameInput& frame, const FamilyRules& rules) {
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
  return bracket(std::move(body), rules);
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
  const FamilyRules rules = family_rules(options);
  if (frame.term_rows < kFewestShownRows || frame.term_cols < kScreenCols) return write_notice(view, frame, rules);
  Wanted wanted = wanted_looks(frame, rules);
  std::string cells_out;
  Painter painter(view, rules, frame.term_cols, cells_out);
  const bool repaint = needs_repaint(view, frame);
  if (repaint) {
    clear_for_repaint(wanted, frame, view, painter, rules, cells_out);
  } else {
    erase_to_one_look(wanted, view, painter);
  }
  keep_last_cell(wanted, view, rules);
  const std::vector<ColumnCopy> copies = rectangle_pass(wanted, view, painter, rules);
  paint_segments(changed_segments(wanted, view, painter), wanted, painter, rules);
  copy_columns_and_leave_graphics(copies, view, cells_out);
  const bool moved_to_draw = repaint || painter.moved_to_draw();
  place_cursor(frame.cursor, wanted, view, painter, rules, cells_out);
  return with_modes(std::move(cells_out), frame.cursor.visible, moved_to_draw, view, rules);
}

}  // namespace nodeapp
