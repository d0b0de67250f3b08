#pragma once
// How the screen's words and the cursor look in the Windows console. Pure, so it can be tested
// anywhere.
#include <cstdint>

#include "platform/platform.h"

namespace nodeapp::console {

// A console cell: the glyph as UTF-16 and the attribute.
struct ConsoleCell {
  char16_t glyph = u' ';
  std::uint16_t attributes = 0x07;
};

// The console shows a screen word's glyph through code page 437 and its attribute as it is: the
// console's 16 colours are the CGA palette. Its attribute bit 7 is a bright background, though,
// so a blinking cell loses that bit and, in the hidden phase (blink_visible false), shows only
// its background, as the terminal does it.
ConsoleCell console_cell(Cell cell, bool blink_visible);

// True when the cell looks different in the two blink phases.
bool cell_blinks(Cell cell);

// The cursor's height in per cent of the cell (1 to 100) from its scan lines, 8 to a cell in
// colour text mode.
int cursor_percent(const CursorState& cursor);

}  // namespace nodeapp::console
