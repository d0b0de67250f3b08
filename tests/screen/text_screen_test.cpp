/*
 * Checks the text layer over a simulated PC: colours, cursor movement, line ends, clearing,
 * argument checks, tick waits, key reading and the report of a failure. The tests call free
 * functions on a Screen built over a FakePlatform, then compare the position and colours held in
 * the Screen with the cells, cursor, clock and waiting keys of the fake. Rows and columns count
 * from 1 in the Screen calls and in pc.text_at, but from 0 in pc.cell and pc.cursor. Keys are
 * scheduled on the fake's clock before the call that reads them, and the clock afterwards tells
 * how long that call waited.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/keys.h"
#include "platform/text.h"
#include "screen/screen.h"
#include "screen/window_stack.h"
#include "support/fake_platform.h"
#include "support/frames.h"

namespace nodeapp {
namespace {

using testing_support::pattern;
using testing_support::Video;

class TextScreenTest : public ::testing::Test {
 protected:
  // Must stay declared before the screen: members are constructed in this order and destroyed in
  // reverse, so the platform outlives the Screen built on it.
  FakePlatform pc;
  Screen s{pc};
};

// Foregrounds 16 to 31 are the colours 0 to 15 with the blink bit, 128, added, and a background
// counts modulo 8. So 31 on 0 is 128 + 15 = 143, and 14 on 15 uses background 7, giving 7 * 16 +
// 14 = 126.
TEST(ColourAttribute, BlinkBackgroundAndForeground) {
  struct Case {
    int foreground, background;
    std::uint8_t attribute;
  };
  const Case cases[] = {
      {31, 0, 143}, {30, 0, 142}, {7, 8, 7}, {15, 1, 31}, {0, 1, 16},
      {16, 7, 128 + 112}, {7, 0, 7}, {14, 15, 7 * 16 + 14}, {0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.foreground << " on " << c.background);
    EXPECT_EQ(colour_attribute(c.foreground, c.background), c.attribute);
  }
}

TEST_F(TextScreenTest, WriteTextUsesTheCurrentColourAndMovesTheCursor) {
  set_colour(s, 31, 0);
  move_cursor(s, 4, 10);
  write_text(s, "Hi");
  // Row 4, column 10 is cell (3, 9), as cells count from 0. After two characters the Screen stands
  // at column 12 and the platform's cursor at 11, the same place in the two countings.
  EXPECT_EQ(pc.cell(3, 9), make_cell('H', 143));
  EXPECT_EQ(pc.cell(3, 10), make_cell('i', 143));
  EXPECT_EQ(s.row, 4);
  EXPECT_EQ(s.col, 12);
  EXPECT_EQ(pc.cursor.row, 3);
  EXPECT_EQ(pc.cursor.col, 11);

  set_colour(s, std::nullopt, 1);  // an omitted part keeps its value
  write_line(s, "!");
  // Foreground 31 is kept from the first call, so on background 1 the attribute is 128 + 16 + 15 =
  // 159.
  EXPECT_EQ(pc.cell(3, 11), make_cell('!', 31 + 128));
  EXPECT_EQ(s.row, 5);
  EXPECT_EQ(s.col, 1);
}

// A text that fits its row ends the line once, even when it reaches column 80.
TEST_F(TextScreenTest, WriteLineGoesToTheNextRowOnce) {
  // From column 71 ten characters end exactly in column 80, and the row must advance by one, not
  // by a wrap and a line end together. From column 72 the tenth character really lands on row 6,
  // so the line end moves on to row 7.
  struct Case {
    int col;
    std::string text;
    int row_after;
  } cases[] = {
      {71, "ABCDEFGHIJ", 6}, {70, "ABCDEFGHIJ", 6}, {80, "X", 6}, {80, "", 6},
      {1, std::string(80, 'w'), 6}, {1, std::string(79, 'w'), 6}, {72, "ABCDEFGHIJ", 7},  // runs past 80
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "column " << c.col << ", " << c.text.size() << " characters");
    clear_screen(s);
    move_cursor(s, 5, c.col);
    write_line(s, c.text);
    EXPECT_EQ(s.row, c.row_after);
    EXPECT_EQ(s.col, 1);
    EXPECT_EQ(pc.cursor.row, c.row_after - 1);
    EXPECT_EQ(pc.cursor.col, 0);
    // The part of the text that fits on row 5: from column 72 that is 81 - 72 = 9 of the 10
    // characters. The rest has wrapped and is not compared.
    const int on_row_5 = std::min<int>(static_cast<int>(c.text.size()), 81 - c.col);
    EXPECT_EQ(pc.text_at(5, c.col, on_row_5), c.text.substr(0, static_cast<std::size_t>(on_row_5)));
  }
}

TEST_F(TextScreenTest, BackgroundEightGivesTheSameCellsAsZero) {
  set_colour(s, 7, 8);
  clear_screen(s);
  const Video eight = pc.video;
  set_colour(s, 7, 0);
  clear_screen(s);
  EXPECT_EQ(pc.video, eight);
}

TEST_F(TextScreenTest, ClearScreenBlanksEveryCellAndHomesTheCursor) {
  // A filled picture to start from, so that a cell the clearing missed would show.
  pc.video = pattern(3);
  set_cursor(s, 1, 0, 7);
  move_cursor(s, 20, 40);
  set_colour(s, 0, 1);
  clear_screen(s);
  // The attribute is the high byte and the character the low one: 0x10 is foreground 0 on
  // background 1, 0x20 a space.
  for (Cell c : pc.video) ASSERT_EQ(c, 0x1020);
  EXPECT_EQ(s.row, 1);
  EXPECT_EQ(s.col, 1);
  // Clearing moves the cursor home but keeps its visibility and its shape, 0 to 7.
  EXPECT_EQ(pc.cursor, (CursorState{0, 0, true, 0, 7}));
}

TEST_F(TextScreenTest, ArgumentsOutOfRangeAreRefusedAndChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(Screen&)> call;
  };
  // The pairs with one good and one bad part matter most: both parts have to be checked before
  // either is stored, or the good foreground 5 would remain after background 16 is refused.
  const Case cases[] = {
      {"row 0", [](Screen& sc) { move_cursor(sc, 0, 1); }},
      {"row 26", [](Screen& sc) { move_cursor(sc, 26, 1); }},
      {"column 0", [](Screen& sc) { move_cursor(sc, 5, 0); }},
      {"column 81", [](Screen& sc) { move_cursor(sc, 5, 81); }},
      {"visible 2", [](Screen& sc) { set_cursor(sc, 2); }},
      {"visible -1", [](Screen& sc) { set_cursor(sc, -1); }},
      {"visible 2 with shape", [](Screen& sc) { set_cursor(sc, 2, 6, 7); }},
      {"start 32", [](Screen& sc) { set_cursor(sc, 1, 32, 7); }},
      {"stop 32", [](Screen& sc) { set_cursor(sc, 1, 0, 32); }},
      {"start -1", [](Screen& sc) { set_cursor(sc, 1, -1, 7); }},
      {"foreground 32", [](Screen& sc) { set_colour(sc, 32); }},
      {"foreground -1", [](Screen& sc) { set_colour(sc, -1); }},
      {"background 16", [](Screen& sc) { set_colour(sc, std::nullopt, 16); }},
      {"good foreground, background 16", [](Screen& sc) { set_colour(sc, 5, 16); }},
      {"foreground 32, good background", [](Screen& sc) { set_colour(sc, 32, 3); }},
  };
  pc.video = pattern(3);
  set_colour(s, 14, 2);
  move_cursor(s, 7, 9);
  set_cursor(s, 1, 0, 7);
  const Video video = pc.video;
  const CursorState cursor = pc.cursor;
  // The state is set once, before the loop, and not restored between cases, so a change left by
  // one refused call also fails the cases after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.call(s);
      // Records the failure without leaving the test, so the state checks below and the remaining
      // cases still run.
      ADD_FAILURE() << "not refused";
    } catch (const Failure& f) {
      EXPECT_STREQ(f.what(), "Illegal function call");
      EXPECT_EQ(f.code(), FailureCode::illegal_function_call);
    }
    EXPECT_EQ(s.foreground, 14);
    EXPECT_EQ(s.background, 2);
    EXPECT_EQ(s.row, 7);
    EXPECT_EQ(s.col, 9);
    EXPECT_TRUE(s.cursor_visible);
    EXPECT_EQ(s.cursor_start, 0);
    EXPECT_EQ(s.cursor_stop, 7);
    EXPECT_EQ(pc.cursor, cursor);
    EXPECT_EQ(pc.video, video);
  }
}

TEST_F(TextScreenTest, LimitsOfTheRangesAreAccepted) {
  move_cursor(s, 25, 80);
  EXPECT_EQ(pc.cursor.row, 24);
  EXPECT_EQ(pc.cursor.col, 79);
  set_colour(s, 31, 15);
  // The highest values fill the whole byte: 128 + 112 + 15 = 255, with background 15 reduced to 7.
  EXPECT_EQ(current_attribute(s), 128 + 7 * 16 + 15);
  set_cursor(s, 0, 31, 31);
  EXPECT_EQ(pc.cursor, (CursorState{24, 79, false, 31, 31}));
  set_cursor(s, 1);  // the visible flag alone keeps the shape
  EXPECT_EQ(pc.cursor, (CursorState{24, 79, true, 31, 31}));
}

TEST_F(TextScreenTest, WaitSecondsCountsTickChanges) {
  struct Case {
    float seconds;
    std::uint32_t ticks;
  };
  // The clock ticks 18.2 times a second and the count is cut to a whole number: 0.7 s is 12.74
  // ticks, so 12, and 3 s is 54.6, so 54. Zero, negative times and times from 3600 s up give no
  // wait at all.
  const Case cases[] = {{0.1f, 1}, {0.7f, 12}, {1.0f, 18}, {3.0f, 54}, {0.0f, 0},
                        {-1.0f, 0}, {3600.0f, 0}, {5000.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.seconds << " s");
    const std::uint32_t start = pc.ticks();
    const int presents = pc.presents;
    wait_seconds(s, c.seconds);
    EXPECT_EQ(pc.ticks() - start, c.ticks);
    if (c.ticks == 0) {
      EXPECT_EQ(pc.presents, presents) << "returns at once";
    }
  }
}

TEST_F(TextScreenTest, WaitStartedMidTickLastsLessThanItsTicks) {
  pc.delay_units(30);  // part way into the first tick
  const double start = pc.now();
  wait_seconds(s, 1.0f);
  EXPECT_EQ(pc.ticks(), 18u);
  // The wait counts changes of the tick, so the tick already under way counts as the first. It
  // lasts between 17 and 18 tick lengths, about 0.93 to 0.99 s, instead of a full 18.
  EXPECT_GT(pc.now() - start, 17 / 18.2);
  EXPECT_LT(pc.now() - start, 18 / 18.2);
}

TEST_F(TextScreenTest, FlushKeysDiscardsOnlyWhatIsWaiting) {
  pc.type_keys_at(0, {"a", keys::kF1, keys::kEnter});
  // Due only at 5 s. With the clock still at 0 it is not waiting yet, so a flush must neither take
  // it nor wait for it.
  pc.type_at(5, "z");
  flush_keys(s);
  EXPECT_EQ(pc.keys_left(), 1u);
  EXPECT_EQ(pc.now(), 0.0);
  flush_keys(s);  // nothing waiting: returns at once
  EXPECT_EQ(pc.keys_left(), 1u);
  EXPECT_EQ(pc.now(), 0.0);
}

TEST_F(TextScreenTest, ReadKeyNowNeverWaits) {
  EXPECT_EQ(read_key_now(s), "");
  EXPECT_EQ(pc.now(), 0.0);
  pc.type_keys_at(0, {keys::kF1, keys::kCtrlF10, "y"});
  // The length is given because the first byte is NUL; a string built from the literal alone would
  // be empty.
  EXPECT_EQ(read_key_now(s), std::string("\0\x3b", 2));
  EXPECT_EQ(read_key_now(s), std::string("\0\x67", 2));
  EXPECT_EQ(read_key_now(s), "y");
  EXPECT_EQ(read_key_now(s), "");
}

TEST_F(TextScreenTest, ReadKeyCodeWaitsAndSignsExtendedKeys) {
  struct Case {
    std::string key;
    int code;
  };
  // An extended key, two bytes led by NUL or 0xE0, gives its second byte negated: 0x48 is 72, so
  // -72. A plain key with the code 0xE0 must not be taken for such a prefix and gives 224.
  const Case cases[] = {
      {keys::kUp, -72},   {keys::kEnter, 13},   {keys::kEsc, 27},     {keys::kDown, -80},
      {keys::kLeft, -75}, {keys::kRight, -77},  {keys::kF1, -59},     {std::string("\xE0\x48", 2), -72},
      {"a", 97},          {keys::plain(0xE0), 224}, {keys::plain(255), 255},
  };
  double t = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    t += 0.5;
    pc.type_at(t, c.key);
    EXPECT_EQ(read_key_code(s), c.code);
    // The read returned at the very moment the key came. Steps of 0.5 add up exactly in a double,
    // so the times can be compared for equality.
    EXPECT_EQ(pc.now(), t);
  }
}

TEST(ToUpper, OnlyLowerCaseLettersChange) {
  struct Case {
    std::string in, out;
  };
  // The backquote and the brace are the ASCII neighbours of a and z, and catch a range that is one
  // too wide. The change works on bytes, so the second byte of an extended key is changed too: 98
  // becomes 66, 0x42.
  const Case cases[] = {
      {"y", "Y"},
      {"", ""},
      {keys::kCtrlF5, std::string("\0\x42", 2)},  // byte 98 is the letter b
      {"azAZ`{09", "AZAZ`{09"},
      {"\xe1\x84", "\xe1\x84"},
  };
  for (const Case& c : cases) EXPECT_EQ(to_upper(c.in), c.out);
}

TEST_F(TextScreenTest, FailureIsWrittenBelowTheCursorRowInTheColoursOnScreen) {
  pc.video = pattern(3);
  open_window(s, 3, 5, 10, 40, 0x1F, 2, 2, 0);
  set_colour(s, 14, 1);
  move_cursor(s, 5, 10);
  write_text(s, "typed");
  const Video before = pc.video;
  pc.type_at(0, "x");  // typed ahead: must not dismiss the message
  pc.type_at(2, "k");

  try {
    // Raises a real failure for the report to show; row 0 is out of range, so the cursor stays on
    // row 5 and the message goes to row 6.
    move_cursor(s, 0, 0);
    FAIL() << "not refused";
  } catch (const Failure& f) {
    report_failure(s, f);
  }

  const std::string message = "Illegal function call";
  EXPECT_EQ(pc.text_at(6, 1, static_cast<int>(message.size())), message);
  const std::string hit = "Hit any key to return to system";
  EXPECT_EQ(pc.text_at(8, 1, static_cast<int>(hit.size())), hit);
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      const Cell was = before[static_cast<std::size_t>((row - 1) * kScreenCols + col - 1)];
      const Cell now = pc.cell(row - 1, col - 1);
      // Only rows 6 and 8 get text, and only characters: the colours stay as they were.
      if (row == 6 || row == 8) {
        EXPECT_EQ(cell_attr(now), cell_attr(was)) << "row " << row << " col " << col;
      } else {
        EXPECT_EQ(now, was) << "row " << row << " col " << col;
      }
    }
  }
  EXPECT_EQ(open_window_count(s), 1);  // the window stays on the screen
  EXPECT_EQ(pc.keys_left(), 0u);
  // Had the "x" typed ahead ended the wait, the clock would have stopped short of 2 s and "k"
  // would still be waiting.
  EXPECT_GE(pc.now(), 2.0);
  EXPECT_EQ(s.row, 9);
  EXPECT_EQ(s.col, 1);
}

// The failure line ends once, also when the where-text reaches column 80.
TEST_F(TextScreenTest, FailureLineFillingItsRowEndsOnce) {
  // With 54 or 55 characters the line is 79 or 80 columns long and stays on row 11, so the prompt
  // comes on row 13. With 56 it is 81 long, one character wraps to row 12, and the prompt moves to
  // 14.
  struct Case {
    std::size_t where_length;  // "Illegal function call in " takes 25 columns
    int hit_row;
  } cases[] = {{54, 13}, {55, 13}, {56, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where_length);
    clear_screen(s);
    move_cursor(s, 10, 30);
    pc.type_at(pc.now() + 1, keys::kEnter);  // after the pause, so the flush leaves it
    report_failure(s, Failure(FailureCode::illegal_function_call, std::string(c.where_length, 'w')));
    EXPECT_EQ(pc.text_at(11, 1, 25), "Illegal function call in ");
    EXPECT_EQ(pc.text_at(c.hit_row, 1, 31), "Hit any key to return to system");
    EXPECT_EQ(s.row, c.hit_row + 1);
    EXPECT_EQ(s.col, 1);
  }
}

// The text of a frame's row (1-based).
std::string frame_row(const FakePlatform::Frame& f, int row) {
  std::string out;
  for (int c = 0; c < kScreenCols; ++c)
    out += static_cast<char>(cell_char(f.video[static_cast<std::size_t>((row - 1) * kScreenCols + c)]));
  return out;
}

// While "Hit any key" waits, the message and the prompt stand on rows the display shows: on a
// display of 24 rows the lines scroll at row 24, as they do at row 25 on a full one, and row 25
// is left alone.
TEST_F(TextScreenTest, FailureStaysOnTheRowsTheDisplayShows) {
  struct Case {
    int shown_rows;
    int cursor_row;
    int message_row, hit_row;
  };
  // The prompt belongs two rows below the message. On 25 rows with the cursor on row 23, they
  // would fall on rows 24 and 26, so the picture scrolls by one and they stand on 23 and 25. On 24
  // rows the same happens from cursor row 22 on.
  const Case cases[] = {
      {25, 20, 21, 23}, {25, 22, 23, 25}, {25, 23, 23, 25}, {25, 25, 23, 25},
      {24, 20, 21, 23}, {24, 21, 22, 24}, {24, 22, 22, 24}, {24, 25, 22, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.shown_rows << " rows, cursor on row " << c.cursor_row);
    // These hide the fixture's members: each case gets a clock, a key queue and a list of frames
    // of its own.
    FakePlatform pc;
    Screen s(pc);
    pc.rows_shown = c.shown_rows;
    set_colour(s, kGrey, kBlue);
    clear_screen(s);
    write_text_at(s, 25, 1, "last row");
    move_cursor(s, c.cursor_row, 40);
    pc.type_at(5, keys::kEnter);
    report_failure(s, Failure(FailureCode::disk_full, "write_application_file"));
    // Searches backwards for the newest frame presented before the key at 5 s, the picture that
    // stood during the wait. The final picture would not do, as the cursor moves on once the key
    // is read.
    const auto waiting = std::find_if(pc.frames.rbegin(), pc.frames.rend(),
                                      [](const FakePlatform::Frame& f) { return f.at_us < 5'000'000; });
    ASSERT_NE(waiting, pc.frames.rend());
    EXPECT_EQ(frame_row(*waiting, c.message_row).substr(0, 9), "Disk full");
    EXPECT_EQ(frame_row(*waiting, c.hit_row).substr(0, 31), "Hit any key to return to system");
    // On a full display the prompt or the scrolling may use row 25, so its old text is checked
    // only on the shorter one.
    if (c.shown_rows == 24) {
      EXPECT_EQ(frame_row(*waiting, 25).substr(0, 8), "last row");
    }
  }
}

// A key typed during the pause after the prompt is thrown away with the keys typed before: only
// a key typed after it ends the wait.
TEST_F(TextScreenTest, KeyTypedDuringThePauseDoesNotEndTheFailure) {
  move_cursor(s, 10, 30);
  pc.type_at(0.05, "x");
  pc.type_at(3, "k");
  report_failure(s, Failure(FailureCode::disk_full, "write_application_file"));
  // Both keys are gone and the clock has reached 3 s, so "x" was discarded in the pause and "k"
  // ended the wait.
  EXPECT_EQ(pc.keys_left(), 0u);
  EXPECT_GE(pc.now(), 3.0);
}

TEST_F(TextScreenTest, FailureWithRedirectedStreamsDoesNotWaitForAKey) {
  pc.redirected = true;
  move_cursor(s, 10, 30);
  report_failure(s, Failure(FailureCode::disk_full, "write_application_file"));
  EXPECT_EQ(pc.text_at(11, 1, 9), "Disk full");
  for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(pc.row_text(row).find("Hit any key"), std::string::npos);
  // The clock has not moved: with redirected streams the pause is left out along with the prompt
  // and the key. The cursor ends on row 12, just below the message.
  EXPECT_EQ(pc.now(), 0.0);
  EXPECT_EQ(s.row, 12);
}

}  // namespace
}  // namespace nodeapp
