/*
 * Checks how a text-mode cell becomes a console glyph and colour, which cells need repainting as
 * the blink phase changes, and how the cursor's scan lines become a height in percent. Bit 7 of an
 * attribute marks blinking and must not reach the console as a bright background.
 */
#include "console/console_cells.h"

#include <gtest/gtest.h>

namespace nodeapp::console {
namespace {

TEST(ConsoleCells, GlyphsThroughCodePage437AndAttributesAsTheyAre) {
  struct Case {
    const char* what;
    Cell cell;
    bool blink_visible;
    char16_t glyph;
    std::uint16_t attributes;
  };
  // For the blinking cell, 0xCE without bit 7 is 0x4E in both phases; the hidden phase swaps the
  // glyph for a space. A cell without that bit ignores the phase.
  const Case cases[] = {
      {"letter, yellow on blue", make_cell('A', 0x1E), true, u'A', 0x1E},
      {"code 0 is a blank", make_cell(0, 0x07), true, u' ', 0x07},
      {"double corner", make_cell(0xC9, 0x3B), true, u'\u2554', 0x3B},
      {"shade", make_cell(0xB1, 0x07), true, u'\u2592', 0x07},
      {"smiley of code 1", make_cell(1, 0x07), true, u'\u263A', 0x07},
      {"bright foreground kept", make_cell('x', 0x0F), true, u'x', 0x0F},
      {"blinking, shown phase: no bright background", make_cell('C', 0xCE), true, u'C', 0x4E},
      {"blinking, hidden phase: the background only", make_cell('C', 0xCE), false, u' ', 0x4E},
      {"not blinking, hidden phase: shown", make_cell('C', 0x4E), false, u'C', 0x4E},
  };
  for (const Case& c : cases) {
    const ConsoleCell look = console_cell(c.cell, c.blink_visible);
    EXPECT_EQ(look.glyph, c.glyph) << c.what;
    EXPECT_EQ(look.attributes, c.attributes) << c.what;
  }
}

TEST(ConsoleCells, OnlyVisibleBlinkingCellsBlink) {
  EXPECT_TRUE(cell_blinks(make_cell('C', 0x8F)));
  EXPECT_FALSE(cell_blinks(make_cell('C', 0x0F)));
  // A blank looks the same in both phases, so it does not count as blinking even with bit 7 set.
  EXPECT_FALSE(cell_blinks(make_cell(' ', 0x8F)));
  EXPECT_FALSE(cell_blinks(make_cell(0, 0x8F)));
}

TEST(ConsoleCells, CursorHeightFromItsScanLines) {
  struct Case {
    int start, stop, percent;
  };
  // The height is the share of 8 scan lines, rounded down: 6-7 is 2 of 8, or 25, and 7-7 is 12.5,
  // so 12. A stop above the start still gives 12, and 0-13 is held at 100.
  const Case cases[] = {{6, 7, 25}, {0, 7, 100}, {7, 7, 12}, {4, 7, 50}, {7, 6, 12}, {0, 13, 100}};
  for (const Case& c : cases) {
    CursorState cursor;
    cursor.start = c.start;
    cursor.stop = c.stop;
    EXPECT_EQ(cursor_percent(cursor), c.percent) << c.start << "-" << c.stop;
  }
}

}  // namespace
}  // namespace nodeapp::console
