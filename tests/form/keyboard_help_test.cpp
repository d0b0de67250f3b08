/*
 * Runs the keyboard help window alone on a marked screen, then from inside the editor, with the
 * keys queued beforehand. Frames picked by key time show the window while it is open, since it has
 * closed again when the call returns. The editor tests look at what it must leave alone: field
 * text, cursor, insert mode and the form's picture.
 */
#include "form/keyboard_help.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "form/editor_rig.h"
#include "screen/window_stack.h"
#include "support/frames.h"

namespace nodeapp {
namespace {

using testing_support::EditorRig;
using testing_support::frame_before;
using testing_support::frame_cell;
using testing_support::frame_text;
using testing_support::script;

constexpr Cell kUntouched = make_cell('~', 0x52);
constexpr Cell kShadow = 0x0720;

TEST(KeyboardHelp, ShowsTheEditingKeysUntilC) {
  FakePlatform pc;
  Screen s{pc};
  pc.video.fill(kUntouched);
  const auto before = pc.video;
  pc.type_at(1.0, keys::kEnter);
  // Enter at 1.0 must not close the window: the picture taken before 2.0 still has to show it. The
  // lower-case c closes it.
  pc.type_at(2.0, "c");
  show_keyboard_help(s);

  const FakePlatform::Frame& open = frame_before(pc, 2.0);
  EXPECT_FALSE(open.cursor.visible);
  EXPECT_EQ(frame_text(open, 4, 22, 13), "KEYBOARD HELP");
  EXPECT_EQ(cell_attr(frame_cell(open, 4, 22)), 0x0F);
  const std::map<int, std::string> lines = {
      {6, "PgUp/PgDn - first/last field"},  {7, "Home/End - Begin/End of field"},
      {8, "Arrow Up/Dn - Prev/Next field"}, {9, "Insert - Toggle insert/overtype"},
      {11, "Ctrl Backspace - Erase field"}, {12, "Ctrl F8 - Clear all fields"},
      {13, "Ctrl F5 - Load application"},   {14, "Ctrl F10 - quit/save"},
  };
  // Inside the frame: row 4 the heading, the eight lines, and blanks in the window colour.
  for (int row = 4; row <= 17; ++row) {
    SCOPED_TRACE(row);
    // Rows such as 5 and 10 are missing from the map and stay blank; count is asked first because
    // at would throw for them.
    const std::string text = row == 4 ? "KEYBOARD HELP" : lines.count(row) != 0 ? lines.at(row) : "";
    const std::uint8_t text_attr = row == 4 ? 0x0F : 0x07;
    std::string expected(38, ' ');
    expected.replace(1, text.size(), text);
    EXPECT_EQ(frame_text(open, row, 21, 38), expected);
    for (int col = 21; col <= 58; ++col) {
      const bool on_text = col >= 22 && col < 22 + static_cast<int>(text.size());
      EXPECT_EQ(cell_attr(frame_cell(open, row, col)), on_text ? text_attr : 0x0E) << "column " << col;
    }
  }
  EXPECT_EQ(frame_text(open, 18, 35, 10), "(C)ontinue");
  // 0x8E is the frame's 0x0E with the blink bit, 0x80, set.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(cell_attr(frame_cell(open, 18, 35 + i)), 0x8E) << i;
  // Single-line frame in yellow on black over rows 3-18, columns 20-59; shadow right and below.
  EXPECT_EQ(frame_cell(open, 3, 20), make_cell(0xDA, 0x0E));
  EXPECT_EQ(frame_cell(open, 3, 59), make_cell(0xBF, 0x0E));
  EXPECT_EQ(frame_cell(open, 18, 20), make_cell(0xC0, 0x0E));
  EXPECT_EQ(frame_cell(open, 18, 59), make_cell(0xD9, 0x0E));
  // The shadow is the window's outline shifted one row down and one column right, so it starts at
  // row 4 beside the window and at column 21 below it.
  EXPECT_EQ(frame_cell(open, 4, 60), kShadow);
  EXPECT_EQ(frame_cell(open, 19, 21), kShadow);
  EXPECT_EQ(frame_cell(open, 3, 60), kUntouched);
  EXPECT_EQ(frame_cell(open, 19, 20), kUntouched);

  EXPECT_EQ(pc.video, before) << "closing puts back every cell";
  EXPECT_EQ(open_window_count(s), 0);
  EXPECT_EQ(pc.keys_left(), 0u);
}

TEST(KeyboardHelp, SwallowsEveryKeyButC) {
  EditorRig rig;
  // Left to the editor, Ctrl F10 would finish it and Down would leave field 1. Only the z, typed
  // after the closing C, may arrive.
  rig.run(script({keys::kF1, keys::kCtrlF10, keys::kCtrlF5, keys::kCtrlF8, keys::kEnter, keys::kDown, "xy",
                  "C", "z"}));
  EXPECT_EQ(rig.pc.keys_left(), 0u) << "a key in the help window finished the editor";
  EXPECT_FALSE(rig.load_requested);
  EXPECT_FALSE(rig.clear_requested);
  EXPECT_EQ(rig.fields.value[1], "z") << "F1 types nothing and the help keys reach no field";
  EXPECT_EQ(rig.cursor_row(), rig.fields.row[1]);
  EXPECT_EQ(rig.cursor_col(), rig.fields.column[1] + 1);
}

TEST(KeyboardHelp, InsertModeSurvivesTheHelpWindow) {
  EditorRig rig;
  // Overtyping would turn abc into Xbc, so Xabc shows that insert mode is still on; the C itself
  // is not typed.
  rig.run(script({"abc", keys::kHome, keys::kIns, keys::kF1, "C", "X"}));
  EXPECT_EQ(rig.fields.value[1], "Xabc");
  EXPECT_EQ(rig.last_cursor().start, 0);
  EXPECT_EQ(rig.last_cursor().stop, 7);
  EXPECT_TRUE(rig.last_cursor().visible);
}

TEST(KeyboardHelp, TheFormComesBackAsItWas) {
  EditorRig rig;
  open_window(rig.s, 2, 3, 22, 75, 3, 2, 2, -1);
  draw_form(rig.s);
  rig.pc.type_text_at(0.0, "ab");
  rig.pc.type_at(1.0, keys::kF1);
  rig.pc.type_at(2.0, "C");
  rig.pc.type_at(3.0, keys::kCtrlF10);
  // Called directly, after keys with times of their own, so that frames before, during and after
  // the help can be picked out.
  edit_form(rig.s, rig.fields, rig.load_requested, rig.clear_requested);

  const FakePlatform::Frame& before = frame_before(rig.pc, 1.0);
  const FakePlatform::Frame& during = frame_before(rig.pc, 2.0);
  const FakePlatform::Frame& after = rig.pc.frames.back();
  // Without this check the comparison below would also pass if the help never opened.
  EXPECT_EQ(frame_text(during, 4, 22, 13), "KEYBOARD HELP");
  EXPECT_EQ(frame_text(before, 4, 16, 2), "ab");
  EXPECT_TRUE(after.video == before.video) << "the help window left marks on the form";
  EXPECT_EQ(after.cursor, before.cursor);
  EXPECT_EQ(open_window_count(rig.s), 1);
  EXPECT_EQ(rig.fields.value[1], "ab");
}

}  // namespace
}  // namespace nodeapp
