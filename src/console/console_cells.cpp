#include "console/console_cells.h"

#include <algorithm>

#include "platform/cp437.h"

namespace nodeapp::console {

namespace {
constexpr int kCellScanLines = 8;
}

ConsoleCell console_cell(Cell cell, bool blink_visible) {
  const std::uint8_t ch = cell_char(cell);
  std::uint8_t attr = cell_attr(cell);
  char32_t glyph = cp437_to_unicode(ch);
  if (attr & 0x80) {
    attr &= 0x7F;
    if (!blink_visible) glyph = U' ';
  }
  return {static_cast<char16_t>(glyph), attr};
}

bool cell_blinks(Cell cell) {
  const std::uint8_t ch = cell_char(cell);
  return (cell_attr(cell) & 0x80) && ch != 0 && ch != ' ';
}

int cursor_percent(const CursorState& cursor) {
  const int lines = std::clamp(cursor.stop - cursor.start + 1, 1, kCellScanLines);
  return lines * 100 / kCellScanLines;
}

}  // namespace nodeapp::console
