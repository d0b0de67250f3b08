#include "terminal/rectangles.h"

#include <algorithm>

#include "platform/cp437.h"

namespace nodeapp::writer {
namespace {

// The cells around a changed blank that one fill in its look may take.
struct FillArea {
  const Looks& wants;
  const Looks& shown;
  int shown_rows;
  Look want;

  bool to_fill(int r, int c) const { return wants[at(r, c)] == want && !(shown[at(r, c)] == want); }
  // A cell the fill may cover: one to show the look, or one to change to something else, which
  // is drawn after the fill (a title across the column of an implode, say).
  bool may_cover(int r, int c) const { return wants[at(r, c)] == want || !(shown[at(r, c)] == wants[at(r, c)]); }
  bool covers_row(const Rect& k, int r) const {
    for (int c = k.left; c <= k.right; ++c)
      if (!may_cover(r, c)) return false;
    return true;
  }
  bool fills_row(const Rect& k, int r) const {
    for (int c = k.left; c <= k.right; ++c)
      if (to_fill(r, c)) return true;
    return false;
  }
  bool fills_col(const Rect& k, int c) const {
    for (int r = k.top; r <= k.bottom; ++r)
      if (to_fill(r, c)) return true;
    return false;
  }

  // As far along the row as the fill may cover, then up and down as long as it may cover the
  // whole width; then without the edges where nothing is to be filled.
  Rect grown_from(int row, int col) const {
    Rect k{row, col, row, col};
    while (k.left > 0 && may_cover(row, k.left - 1)) --k.left;
    while (k.right + 1 < kScreenCols && may_cover(row, k.right + 1)) ++k.right;
    while (k.bottom + 1 < shown_rows && covers_row(k, k.bottom + 1)) ++k.bottom;
    while (k.top > 0 && covers_row(k, k.top - 1)) --k.top;
    while (!fills_row(k, k.top)) ++k.top;
    while (!fills_row(k, k.bottom)) --k.bottom;
    while (!fills_col(k, k.left)) ++k.left;
    while (!fills_col(k, k.right)) --k.right;
    return k;
  }

  // Erasing row by row: each run of changed cells a move (a line feed and back) and an erase or
  // the blanks.
  std::size_t cost_by_rows(const Rect& k) const {
    std::size_t cost = 0;
    for (int r = k.top; r <= k.bottom; ++r) {
      for (int c = k.left; c <= k.right;) {
        if (!to_fill(r, c)) {
          ++c;
          continue;
        }
        int n = 0;
        while (c + n <= k.right && to_fill(r, c + n)) ++n;
        const std::size_t back = n <= 3 ? static_cast<std::size_t>(n) : csi_count(n, 'D').size();
        cost += 1 + back + std::min(static_cast<std::size_t>(n), csi_count(n, 'X').size());
        c += n;
      }
    }
    return cost;
  }
};

// The longest stretch of rows row .. bottom of column `col` that another column repeats, from
// cells no copy writes.
ColumnCopy longest_repeat(const Looks& wants, const std::array<bool, kScreenCells>& written, int col, int row,
                          int bottom) {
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
  return best;
}

// What drawing the copy's cells one at a time would cost: each a line feed and a step back, and
// its glyph.
std::size_t drawn_cost(const Looks& wants, const ColumnCopy& copy, Charset charset) {
  std::size_t drawn = 0;
  for (int r = copy.top; r <= copy.bottom; ++r)
    drawn += 2 + (charset == Charset::utf8 ? cp437_utf8(wants[at(r, copy.to)].glyph).size() : 1);
  return drawn;
}

}  // namespace

void fill_rectangles(const Looks& wants, int shown_rows, TerminalView& view, Painter& painter) {
  // Cells already in a rectangle that was weighed: not the start of another.
  std::array<bool, kScreenCells> weighed{};
  for (int row = 0; row < shown_rows; ++row) {
    for (int col = 0; col < kScreenCols; ++col) {
      const Look want = wants[at(row, col)];
      if (view.looks[at(row, col)] == want || weighed[at(row, col)] || !painter.fill_shows(want)) continue;
      const FillArea area{wants, view.looks, shown_rows, want};
      const Rect k = area.grown_from(row, col);
      // A single row is erased as cheaply.
      if (k.bottom > k.top && fill_rectangle_bytes(k).size() < area.cost_by_rows(k)) {
        painter.fill(k, want);
      } else {
        for (int r = k.top; r <= k.bottom; ++r)
          for (int c = k.left; c <= k.right; ++c)
            if (area.to_fill(r, c)) weighed[at(r, c)] = true;
      }
    }
  }
}

std::vector<ColumnCopy> plan_column_copies(const Looks& wants, int shown_rows, TerminalView& view,
                                           const FamilyRules& rules) {
  std::vector<ColumnCopy> copies;
  // Cells a copy reads, and cells it writes: neither may be the other's.
  std::array<bool, kScreenCells> read{};
  std::array<bool, kScreenCells> written{};
  auto changes = [&](int r, int c) { return !(view.looks[at(r, c)] == wants[at(r, c)]) && !read[at(r, c)]; };
  for (int col = 0; col < kScreenCols; ++col) {
    for (int row = 0; row < shown_rows; ++row) {
      if (!changes(row, col)) continue;
      int bottom = row;
      while (bottom + 1 < shown_rows && changes(bottom + 1, col)) ++bottom;
      const ColumnCopy best = longest_repeat(wants, written, col, row, bottom);
      if (best.bottom >= best.top && copy_column_bytes(best).size() < drawn_cost(wants, best, rules.charset)) {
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

}  // namespace nodeapp::writer
