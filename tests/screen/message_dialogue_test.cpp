/*
 * Runs the modal message box against a fake PC with scripted keys, mouse events and clock. A test
 * queues its input first, then calls run(), which returns once the dialogue has closed and checks
 * that the screen and cursor are as before. What the open box looked like is read afterwards from
 * the frame recorded before the closing input, and expect_layout compares it cell by cell with a
 * box built here from text. RecordingPlatform adds counts of the mouse calls, which show whether
 * the mouse was used at all.
 */
#include "screen/message_dialogue.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "screen/screen.h"
#include "support/fake_platform.h"
#include "support/frames.h"

namespace nodeapp {
namespace {

using testing_support::at;
using testing_support::frame_before;
using testing_support::pattern;
using testing_support::Video;

// Code page 437 bytes of a text written with the glyphs it shows.
std::string cp437(std::u32string_view glyphs) {
  // One byte goes out for each glyph, so a position in the result is also a column of the box.
  // UTF-8 text would break that, as a line-drawing glyph takes three bytes there.
  std::string out;
  for (char32_t g : glyphs) out += static_cast<char>(unicode_to_cp437(g));
  return out;
}

std::u32string times(int n, char32_t g) { return std::u32string(static_cast<std::size_t>(n), g); }

// Appends the parts in turn: GCC 12 at -O3 falsely warns (-Wrestrict) on "literal" + string.
std::u32string joined(std::initializer_list<std::u32string_view> parts) {
  std::u32string out;
  for (std::u32string_view part : parts) out += part;
  return out;
}

// The box as it should look, row by row.
std::vector<std::string> expected_box() {
  // The button rows add up to 50 columns: 1 + 17 + 1 + 10 + 1 + 19 + 1, counting both the box's
  // and the button's sides.
  const std::u32string blanks17 = times(17, U' ');
  const std::u32string blanks19 = times(19, U' ');
  std::vector<std::string> rows = {
      cp437(joined({U"╔", times(48, U'═'), U"╗"})),
      cp437(joined({U"║  ┌─Error", times(36, U'─'), U"┐  ║"})),
      cp437(joined({U"║  │", times(42, U' '), U"│  ║"})),
      cp437(joined({U"║  └", times(42, U'─'), U"┘  ║"})),
      cp437(joined({U"║", blanks17, U"┌", times(10, U'─'), U"╖", blanks19, U"║"})),
      cp437(joined({U"║", blanks17, U"│   Okay   ║", blanks19, U"║"})),
      cp437(joined({U"║", blanks17, U"╘", times(10, U'═'), U"╝", blanks19, U"║"})),
      cp437(joined({U"╚", times(48, U'═'), U"╝"})),
  };
  return rows;
}

// Records every mouse service the dialogue asks for.
class RecordingPlatform : public FakePlatform {
 public:
  int resets = 0;
  int state_reads = 0;
  // Keeps the order of the calls and not just their number, so a test can tell show-then-hide from
  // the reverse.
  std::vector<bool> enables;
  bool mouse_reset() override {
    // Counts first and then passes the call on, so the fake behaves as it would without the
    // recording.
    ++resets;
    return FakePlatform::mouse_reset();
  }
  void mouse_enable(bool on) override {
    enables.push_back(on);
    FakePlatform::mouse_enable(on);
  }
  MouseState mouse_state() override {
    ++state_reads;
    return FakePlatform::mouse_state();
  }
};

class MessageDialogueTest : public ::testing::Test {
 protected:
  // Must stay declared before s, which is built from it: members are initialised in the order of
  // their declaration.
  RecordingPlatform pc;
  Screen s{pc};
  Video before = pattern(5);
  CursorState cursor{6, 11, true, 0, 7};

  void SetUp() override {
    // Set directly in the fake and not through s, so the row and column that s keeps for itself
    // stay at their starting values.
    pc.video = before;
    pc.cursor = cursor;
  }

  // Runs the dialogue, expecting it to put everything back.
  void run(int top, std::string_view message, int colour, int mouse_flag) {
    // The input that closes the box must be queued before this call, as the test gets no turn
    // until the dialogue returns.
    EXPECT_EQ(message_dialogue(s, top, message, colour, mouse_flag), 0);
    EXPECT_EQ(pc.video, before);
    EXPECT_EQ(pc.cursor, cursor);
  }
};

// Checks every cell of the screen against the box at row r with the given message and colours.
void expect_layout(const Video& v, const Video& before, int r, const std::string& message, std::uint8_t box,
                   std::uint8_t text) {
  const auto image = expected_box();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      const Cell was = at(before, row, col);
      Cell want = was;
      // The box covers 8 rows from r and columns 15 to 64; row - r and col - 15 turn a screen
      // position into one in the image.
      if (row >= r && row <= r + 7 && col >= 15 && col <= 64) {
        std::uint8_t ch = static_cast<std::uint8_t>(image[static_cast<std::size_t>(row - r)][static_cast<std::size_t>(col - 15)]);
        std::uint8_t attr = box;
        // The inner frame's left side is at column 18, so the message starts at 20 after one
        // blank. Its 40 characters at most end at column 59, which leaves column 60 blank as well.
        if (row == r + 2 && col >= 20 && col < 20 + static_cast<int>(message.size())) {
          ch = static_cast<std::uint8_t>(message[static_cast<std::size_t>(col - 20)]);
          attr = text;
        }
        // The button's label area, columns 35 to 42, is "Okay" with two blanks on either side; the
        // outermost blanks inside the button, 34 and 43, keep the box colour.
        if (row == r + 5 && col >= 35 && col <= 42) attr = 14;
        want = make_cell(ch, attr);
      } else if ((col == 65 && row >= r + 1 && row <= r + 7) || (row == r + 8 && col >= 16 && col <= 65)) {
        // The shadow lies one row down and one column right of the box. It keeps the character
        // underneath and changes just the attribute.
        want = make_cell(cell_char(was), 8);
      }
      // ASSERT leaves this helper at the first wrong cell; a shifted box would otherwise report
      // hundreds of the 2000 cells.
      ASSERT_EQ(at(v, row, col), want) << "row " << row << " col " << col;
    }
  }
}

TEST(MessageBoxImage, RowsAreFiftyCharacters) {
  // expect_layout indexes these rows up to 49, so a shorter one would be read past its end.
  for (const auto& row : expected_box()) EXPECT_EQ(row.size(), 50u);
}

TEST_F(MessageDialogueTest, LayoutAtRowNine) {
  pc.type_at(1, keys::kEnter);
  run(9, "No match found!", 0, 0);
  // The screen has been restored by now, so the open box has to come from the frame shown before
  // the Enter at second 1.
  const auto& shown = frame_before(pc, 1);
  expect_layout(shown.video, before, 9, "No match found!", 78, 79);
  EXPECT_FALSE(shown.cursor.visible);
  EXPECT_EQ(pc.bells, 1);
}

TEST_F(MessageDialogueTest, LongMessageShowsItsFirstFortyCharacters) {
  const std::string message = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJ";
  pc.type_at(1, keys::kEnter);
  run(9, message, 0, 0);
  const auto& shown = frame_before(pc, 1);
  expect_layout(shown.video, before, 9, message.substr(0, 40), 78, 79);
  // Row 11 is the message row of a box at 9, and column 60 is where a 41st character would have
  // gone.
  EXPECT_EQ(at(shown.video, 11, 60), make_cell(' ', 78));
}

TEST_F(MessageDialogueTest, EmptyMessageAndControlBytes) {
  pc.type_at(1, keys::kEnter);
  run(9, "", 0, 0);
  expect_layout(frame_before(pc, 1).video, before, 9, "", 78, 79);

  // The explicit length carries the text past its zero byte, so that the z behind it counts too.
  const std::string raw = std::string("a\x07\x1b[2J\x00z", 8);  // any byte goes into the cells as it is
  // The fake's clock runs on from the first dialogue, so the second Enter needs a later time.
  pc.type_at(2, keys::kEnter);
  run(9, raw, 0, 0);
  expect_layout(frame_before(pc, 2).video, before, 9, raw, 78, 79);
}

TEST_F(MessageDialogueTest, TopRowIsLoweredSoTheShadowFitsOnTheScreen) {
  struct Case {
    int top, row;
  };
  // The shadow takes row r + 8, so 17 is the lowest top row that fits in 25 rows; 18 and beyond
  // end up there too.
  const Case cases[] = {{1, 1}, {9, 9}, {17, 17}, {18, 17}, {25, 17}, {300, 17}};
  double t = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "top " << c.top);
    t += 1;
    pc.type_at(t, keys::kEnter);
    run(c.top, "Message", 0, 0);
    expect_layout(frame_before(pc, t).video, before, c.row, "Message", 78, 79);
  }
}

TEST_F(MessageDialogueTest, ColoursOnColourAndMonochromeDisplays) {
  struct Case {
    bool mono;
    int colour;
    std::uint8_t box, text;
  };
  // Colour 0 selects the default, which depends on the display: 78 with text 79, or 112 for both
  // on monochrome. Another colour is used as given on either display, with the text one higher, as
  // 0x1E gives 0x1F, except that 112 stays 112 for the text.
  const Case cases[] = {
      {false, 0, 78, 79}, {true, 0, 112, 112}, {false, 112, 112, 112}, {false, 0x1E, 0x1E, 0x1F}, {true, 0x31, 0x31, 0x32},
  };
  double t = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mono " << c.mono << " colour " << c.colour);
    pc.mono = c.mono;
    t += 1;
    pc.type_at(t, keys::kEnter);
    run(9, "Illegal drive or directory!", c.colour, 0);
    expect_layout(frame_before(pc, t).video, before, 9, "Illegal drive or directory!", c.box, c.text);
  }
}

TEST_F(MessageDialogueTest, OnlyEnterClosesIt) {
  // The last of these has Enter's number, 13, but as an extended code, so a comparison of the
  // number alone would close the box at second 1. Ctrl with Enter must not close it either.
  pc.type_keys_at(1, {"x", keys::kEsc, keys::kF1, keys::text_of(keys::Key::enter, keys::kCtrl), " ", keys::extended(13)});
  pc.type_at(3, keys::kEnter);
  pc.type_at(5, "y");
  run(9, "Message", 0, 0);
  EXPECT_EQ(pc.now(), 3.0);
  EXPECT_EQ(pc.keys_left(), 1u) << "keys after the Enter are left for the caller";
}

TEST_F(MessageDialogueTest, KeysTypedBeforeItIsDrawnDoNotCloseIt) {
  // Three keys wait before the box opens, two of them Enters. Ending at second 2 with no key left
  // shows that they were dropped and not read as an answer.
  pc.type_keys_at(0, {keys::kEnter, "a", keys::kEnter});
  pc.type_at(2, keys::kEnter);
  run(9, "Message", 0, 0);
  EXPECT_EQ(pc.now(), 2.0);
  EXPECT_EQ(pc.keys_left(), 0u);
}

// The limits follow from 8 mouse units to a character cell. The label starts at column 35, so x =
// 34 * 8 = 272, and ends with column 42, so x = 42 * 8 = 336; it is on row 14, so y runs from 13 *
// 8 = 104 to 14 * 8 = 112. Both ends belong to the target, as the corner points check.
TEST_F(MessageDialogueTest, ClickInsideTheButtonTargetClosesItOnRelease) {
  // Top row 9: the target is x 272..336 and y 104..112.
  const MouseState points[] = {{272, 104, true}, {336, 112, true}, {300, 108, true}, {280, 112, true}};
  double t = 0;
  for (const MouseState& p : points) {
    SCOPED_TRACE(::testing::Message() << "x " << p.x << " y " << p.y);
    pc.mouse_at(t + 1, p);
    pc.mouse_at(t + 1.5, {p.x, p.y, false});
    run(9, "Message", 0, -1);
    EXPECT_EQ(pc.now(), t + 1.5) << "closes once the button is released";
    EXPECT_FALSE(pc.mouse_reporting);
    t += 2;
  }
  // The count runs on over the loop, so four dialogues with flag -1 made one reset each.
  EXPECT_EQ(pc.resets, 4);
}

TEST_F(MessageDialogueTest, KeysTypedWhileTheButtonIsHeldStayWaiting) {
  pc.mouse_at(1, {300, 108, true});
  pc.type_at(1.2, "q");
  pc.mouse_at(1.5, {300, 108, false});
  run(9, "Message", 0, -1);
  // With a key waiting, the end is held to a span of a tenth of a second after the release and not
  // to an exact moment.
  EXPECT_GE(pc.now(), 1.5);
  EXPECT_LT(pc.now(), 1.6);
  EXPECT_EQ(pc.keys_left(), 1u);
  EXPECT_EQ(pc.read_key(), "q");
}

TEST_F(MessageDialogueTest, ClickOutsideTheTargetDoesNothing) {
  // The first four points miss the target by a single unit: left, right, above and below.
  const MouseState points[] = {{271, 104, true}, {337, 104, true}, {272, 103, true}, {272, 113, true},
                               {100, 20, true}};
  double t = 0;
  for (const MouseState& p : points) {
    SCOPED_TRACE(::testing::Message() << "x " << p.x << " y " << p.y);
    pc.mouse_at(t + 1, p);
    pc.mouse_at(t + 1.5, {p.x, p.y, false});
    pc.mouse_at(t + 1.7, {300, 108, false});  // moving over the button without pressing
    pc.type_at(t + 2, keys::kEnter);
    run(9, "Message", 0, -1);
    EXPECT_EQ(pc.now(), t + 2);
    t += 3;
  }
}

TEST_F(MessageDialogueTest, PointerIsShownOnlyWhileTheBoxWaits) {
  pc.type_at(1, keys::kEnter);
  run(9, "Message", 0, 1);
  EXPECT_EQ(pc.resets, 1);
  // One show and one hide, in this order; a pointer left on would follow the caller after the box
  // is gone.
  EXPECT_EQ(pc.enables, (std::vector<bool>{true, false}));
  EXPECT_GT(pc.state_reads, 0);
}

TEST_F(MessageDialogueTest, WithoutAMouseNoMouseServiceIsCalled) {
  pc.mouse_at(1, {300, 108, true});  // would be a click on the button
  pc.mouse_at(1.5, {300, 108, false});
  pc.type_at(2, keys::kEnter);
  run(9, "Message", 0, 0);
  EXPECT_EQ(pc.now(), 2.0);
  EXPECT_EQ(pc.resets, 0);
  EXPECT_EQ(pc.state_reads, 0);
  EXPECT_TRUE(pc.enables.empty());
  EXPECT_FALSE(pc.mouse_reporting);
}

TEST_F(MessageDialogueTest, MouseFlagBecomesTheResetsAnswer) {
  // A flag of -1 asks for a reset, and here the reset finds no mouse. The flag then counts as 0,
  // so the click at second 1 goes unread and the Enter closes the box.
  pc.mouse_present = false;
  pc.mouse_at(1, {300, 108, true});
  pc.mouse_at(1.5, {300, 108, false});
  pc.type_at(2, keys::kEnter);
  run(9, "Message", 0, -1);
  EXPECT_EQ(pc.now(), 2.0);
  EXPECT_EQ(pc.resets, 1);
  EXPECT_EQ(pc.state_reads, 0);
  EXPECT_TRUE(pc.enables.empty());
}

TEST_F(MessageDialogueTest, ScreenRowsAndCursorComeBack) {
  pc.type_at(1, keys::kEnter);
  run(17, "Message", 0, 0);  // rows 17 to 25
  EXPECT_EQ(pc.bells, 1);
  EXPECT_EQ(s.row, 1);  // the screen layer's cursor was not moved either
  EXPECT_EQ(s.col, 1);
}

}  // namespace
}  // namespace nodeapp
