/*
 * Opens and closes text windows on a fake PC and checks the returned codes, the cells on screen,
 * the bytes in the save area and the waits on a virtual clock. A test starts from a shown pattern;
 * open_window stores the cells it will cover in s.windows.area and draws over them, and
 * close_window puts the newest entry back. Waits also present the picture, so the tests read
 * pc.presents, pc.frames and pc.now_us() to follow the animation step by step. Rows and columns
 * are 1-based in the tests and in at(), but 0-based in pc.cell(), hence the many "- 1" terms.
 */
#include "screen/window_stack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "screen/screen.h"
#include "support/fake_platform.h"
#include "support/frames.h"

namespace nodeapp {
namespace {

using testing_support::at;
using testing_support::pattern;
using testing_support::Video;

// How long n delay units last on the virtual clock.
std::int64_t units_us(int n) {
  // A fresh platform starts its clock at zero, so the time read after the delay is the length of
  // the delay itself. Expected times built from this stay right if the length of a unit changes.
  FakePlatform p;
  p.delay_units(n);
  return p.now_us();
}

// A 1-based rectangle of rows top..bottom and columns left..right.
struct Rect {
  // All four bounds are inclusive. The order is top, left, bottom, right, whereas open_window
  // takes a height and width in the last two places: top 5 with height 6 means bottom 10.
  int top, left, bottom, right;
  bool contains(int row, int col) const { return row >= top && row <= bottom && col >= left && col <= right; }
};

class WindowStackTest : public ::testing::Test {
 protected:
  // Declared before the screen because members are initialised in this order and the Screen is
  // constructed from it.
  FakePlatform pc;
  Screen s{pc};
  Video before = pattern(7);

  void SetUp() override {
    pc.video = before;
    pc.present();  // the picture the tests start from has been shown
  }

  // Bounding rectangle of every cell that differs from `before` (all zero when none differs).
  Rect changed_area() const {
    // The minima start beyond the last row and column and the maxima below the first, so the first
    // differing cell sets all four bounds and later ones can only widen them.
    Rect r{99, 99, 0, 0};
    for (int row = 1; row <= kScreenRows; ++row)
      for (int col = 1; col <= kScreenCols; ++col)
        if (pc.cell(row - 1, col - 1) != at(before, row, col)) {
          r.top = std::min(r.top, row);
          r.bottom = std::max(r.bottom, row);
          r.left = std::min(r.left, col);
          r.right = std::max(r.right, col);
        }
    return r;
  }

  // Reads a 16-bit value, low byte first, from the save area. Positions count from kFirstPosition,
  // not from zero: position 123 is two bytes in, so it reads area[2] and area[3].
  int word(int position) const {
    const auto i = static_cast<std::size_t>(position - WindowStack::kFirstPosition);
    return s.windows.area[i] | (s.windows.area[i + 1] << 8);
  }
};

TEST_F(WindowStackTest, RefusedWindowsReturnTheirFitResultAndChangeNothing) {
  struct Case {
    // A refusal carries the size in its high byte and the last row or column in its low byte.
    // Height 22 from row 4 ends on 4 + 22 - 1 = 25, giving 22 * 256 + 25. Height 250 from row 10
    // ends on 259, whose low byte is 3, yet it must be refused like the others.
    int top, left, height, width, shadow, result;
  };
  const Case cases[] = {
      {4, 10, 22, 20, 0, 22 * 256 + 25},     // would end on row 25, even without a shadow
      {4, 10, 22, 20, 2, 22 * 256 + 25},
      {20, 10, 10, 20, 2, 10 * 256 + 29},
      {10, 3, 5, 78, 0, 78 * 256 + 80},      // would end on column 80
      {10, 2, 5, 79, 2, 79 * 256 + 80},
      {10, 10, 250, 20, 0, 250 * 256 + 3},   // the sum runs past 255 and is still refused
      {10, 5, 5, 255, 0, 255 * 256 + 3},
      {1, 10, 256 + 25, 20, 0, 25 * 256 + 25},  // only the low byte of the height counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "top " << c.top << " left " << c.left << " height " << c.height
                                      << " width " << c.width);
    // Taken anew for each case, so that a stray wait is reported against the case that caused it.
    const int presents = pc.presents;
    EXPECT_EQ(open_window(s, c.top, c.left, c.height, c.width, 0x1E, 1, c.shadow, 5), c.result);
    EXPECT_EQ(pc.video, before);
    EXPECT_EQ(pc.presents, presents) << "a refused window waits for nothing";
    EXPECT_EQ(pc.now_us(), 0);
    EXPECT_EQ(open_window_count(s), 0);
  }
  // Checked once after the loop, since a byte left behind by any of the cases would still be
  // there.
  EXPECT_TRUE(std::all_of(s.windows.area.begin(), s.windows.area.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(WindowStackTest, TopOrLeftZeroDrawsNothingOffTheScreen) {
  // Only a nonzero result is asked for here; the exact code for a top or left below 1 is not fixed
  // by this test.
  EXPECT_NE(open_window(s, 0, 10, 5, 20, 0x1E, 1, 2, 0), 0);
  EXPECT_NE(open_window(s, 10, 0, 5, 20, 0x1E, 1, 1, 0), 0);
  EXPECT_NE(open_window(s, -3, -3, 5, 20, 0x1E, 1, 1, 0), 0);
  EXPECT_EQ(pc.video, before);
  EXPECT_EQ(open_window_count(s), 0);
}

TEST_F(WindowStackTest, LargestWindowsFillTheSaveAreaAfterFour) {
  // Size in bytes of one entry: a 6-byte header and two bytes per saved cell. A 24 by 78 window
  // with its right shadow covers 25 by 79 cells, so an entry takes 6 + 3950 = 3956 bytes.
  constexpr int kEntry = 6 + 2 * 25 * 79;
  std::vector<Video> beneath;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Copied after the previous window got its digit, so closing must bring back that text too and
    // not just an empty window.
    beneath.push_back(pc.video);
    ASSERT_EQ(open_window(s, 1, 2, 24, 78, 0x10 + i, 2, 2, 0), 0);
    // An entry begins with the position just past its own end, which is where the next one will
    // start: 121 + 3956 = 4077 for the first window.
    EXPECT_EQ(word(WindowStack::kFirstPosition + i * kEntry), WindowStack::kFirstPosition + (i + 1) * kEntry);
    pc.cell(5, 5) = make_cell('0' + static_cast<std::uint8_t>(i), 7);  // text inside the window
  }
  EXPECT_EQ(open_window_count(s), 4);

  const Video full = pc.video;
  const int presents = pc.presents;
  const std::int64_t start = pc.now_us();
  // This refusal returns the position at which the fifth entry would have ended, 121 + 5 * 3956 =
  // 19901. Unlike a window that does not fit the screen, it is found only after the first wait, so
  // time passes although nothing is drawn.
  EXPECT_EQ(open_window(s, 1, 2, 24, 78, 0x70, 2, 2, 0), 121 + 5 * kEntry);
  EXPECT_EQ(pc.video, full);
  EXPECT_EQ(pc.presents, presents + 1) << "one delay unit before the save area is looked at";
  EXPECT_EQ(pc.now_us() - start, units_us(1));
  EXPECT_EQ(open_window_count(s), 4);

  // The refused window left the stack alone: each close takes the most recent open one.
  for (int i = 3; i >= 0; --i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(close_window(s, 0), 0);
    EXPECT_EQ(pc.video, beneath[static_cast<std::size_t>(i)]);
  }
  EXPECT_EQ(close_window(s, 0), 1);
  // Closing must also wipe the entries, saved cells included, and not merely step back over them.
  EXPECT_TRUE(std::all_of(s.windows.area.begin(), s.windows.area.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(WindowStackTest, AWindowThatDoesNotFitStillLetsTheOneBeforeClose) {
  ASSERT_EQ(open_window(s, 5, 10, 6, 20, 0x1E, 1, 2, 0), 0);
  const Video with_window = pc.video;
  // Rows 15 to 25 are one too many, so this is refused before anything is saved and the first
  // window's entry stays on top.
  EXPECT_EQ(open_window(s, 15, 10, 11, 20, 0x2E, 1, 2, 0), 11 * 256 + 25);
  EXPECT_EQ(pc.video, with_window);
  EXPECT_EQ(close_window(s, 0), 0);
  EXPECT_EQ(pc.video, before);
  EXPECT_EQ(close_window(s, 0), 1);
}

TEST_F(WindowStackTest, EntryLayoutInTheSaveArea) {
  // Rows 5-10, columns 10-29 with a left shadow: the saved rectangle is 7 rows by 21 columns
  // from row 5, column 9.
  ASSERT_EQ(open_window(s, 5, 10, 6, 20, 0x1E, 1, 1, 0), 0);
  // The window's 6 rows and 20 columns grow by one each for the shadow. The header and 7 * 21
  // cells take 6 + 294 bytes, so the entry ends at 421.
  const int first_end = 121 + 6 + 2 * 7 * 21;
  EXPECT_EQ(word(121), first_end);
  // Byte offset of the rectangle's top left cell in screen memory, at 160 bytes a row and 2 a
  // cell: row 5, column 9 gives 4 * 160 + 2 * 8 = 656.
  EXPECT_EQ(word(123), 4 * 160 + 2 * 8);
  // The width comes before the height in the header.
  EXPECT_EQ(s.windows.area[4], 21);
  EXPECT_EQ(s.windows.area[5], 7);
  EXPECT_EQ(word(127), at(before, 5, 9));                  // first saved cell
  EXPECT_EQ(word(127 + 2 * 20), at(before, 5, 29));        // end of the first saved row
  EXPECT_EQ(word(127 + 2 * 21), at(before, 6, 9));         // start of the second
  EXPECT_EQ(word(first_end - 2), at(before, 11, 29));      // last saved cell
  // A zero where the next entry would start marks the end of the chain.
  EXPECT_EQ(word(first_end), 0);

  // A second window without a shadow goes right after the first, exactly its size.
  ASSERT_EQ(open_window(s, 12, 40, 4, 10, 0x1E, 0, 0, 0), 0);
  // The chain goes on from the old end: 421 + 6 + 80 = 507.
  EXPECT_EQ(word(first_end), first_end + 6 + 2 * 4 * 10);
  EXPECT_EQ(word(first_end + 2), 11 * 160 + 2 * 39);
  EXPECT_EQ(open_window_count(s), 2);

  EXPECT_EQ(close_window(s, 0), 0);
  // Closing the second window puts the end mark back where its entry began, while the first entry
  // still points there.
  EXPECT_EQ(word(first_end), 0);
  EXPECT_EQ(word(121), first_end);
  EXPECT_EQ(open_window_count(s), 1);
}

TEST_F(WindowStackTest, SizesAndLeftColumnAreCorrected) {
  struct Case {
    int left, height, width;
    // Heights and widths below 3 become 3, so height 1 at row 5 fills rows 5 to 7. Sizes are cut
    // to their low byte first (256 + 6 counts as 6), and a left column of 1 moves to 2 with the
    // width kept, giving columns 2 to 11.
    Rect window;  // 1-based, where the window lands
  };
  const Case cases[] = {
      {10, 1, 10, {5, 10, 7, 19}},
      {10, 2, 10, {5, 10, 7, 19}},
      {10, 0, 10, {5, 10, 7, 19}},
      {10, 6, 0, {5, 10, 10, 12}},
      {10, 6, 1, {5, 10, 10, 12}},
      {10, 6, 2, {5, 10, 10, 12}},
      {10, 256 + 6, 256 + 10, {5, 10, 10, 19}},  // low bytes only
      {1, 6, 10, {5, 2, 10, 11}},                 // column 1 is never used
      {2, 6, 10, {5, 2, 10, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "left " << c.left << " height " << c.height << " width " << c.width);
    ASSERT_EQ(open_window(s, 5, c.left, c.height, c.width, 0x4F, 1, 0, 0), 0);
    // With no shadow asked for, the changed cells are the window itself.
    const Rect got = changed_area();
    EXPECT_EQ(got.top, c.window.top);
    EXPECT_EQ(got.left, c.window.left);
    EXPECT_EQ(got.bottom, c.window.bottom);
    EXPECT_EQ(got.right, c.window.right);
    // Two opposite corner characters show that the frame follows the corrected size and not the
    // size asked for.
    EXPECT_EQ(pc.cell(c.window.top - 1, c.window.left - 1), make_cell(0xDA, 0x4F));
    EXPECT_EQ(pc.cell(c.window.bottom - 1, c.window.right - 1), make_cell(0xD9, 0x4F));
    // The window has to go before the next case, because changed_area() measures against the
    // starting picture.
    EXPECT_EQ(close_window(s, 0), 0);
    EXPECT_EQ(pc.video, before);
  }
}

TEST_F(WindowStackTest, LeftShadowFitsOnAWindowAskedForAtColumnOne) {
  // The window moves to columns 2 to 11, which leaves column 1 free for the shadow.
  ASSERT_EQ(open_window(s, 5, 1, 6, 10, 0x4F, 1, 3, 0), 0);
  const Rect got = changed_area();
  EXPECT_EQ(got.left, 1);
  EXPECT_EQ(got.right, 11);
  EXPECT_EQ(got.bottom, 11);
  // Row 6, column 1: the shadow starts one row below the window's top. Style 3 keeps the character
  // beneath and changes its attribute to 8.
  EXPECT_EQ(pc.cell(5, 0), make_cell(cell_char(at(before, 6, 1)), 8));
  EXPECT_EQ(close_window(s, 0), 0);
  EXPECT_EQ(pc.video, before);
}

TEST_F(WindowStackTest, FrameCharactersOfEveryStyle) {
  struct Case {
    int frame;
    // Two top corners are listed because they differ in styles 1 to 4, while styles 5 to 8 use one
    // character for both.
    std::uint8_t top_left, top_right, bottom_left, bottom_right, vertical, horizontal;
  };
  const Case cases[] = {
      {1, 0xDA, 0xBF, 0xC0, 0xD9, 0xB3, 0xC4}, {2, 0xC9, 0xBB, 0xC8, 0xBC, 0xBA, 0xCD},
      {3, 0xD5, 0xB8, 0xD4, 0xBE, 0xB3, 0xCD}, {4, 0xD6, 0xB7, 0xD3, 0xBD, 0xBA, 0xC4},
      {5, 0xD1, 0xD1, 0xD4, 0xBE, 0xB3, 0xCD}, {6, 0xCB, 0xCB, 0xC8, 0xBC, 0xBA, 0xCD},
      {7, 0xC2, 0xC2, 0xC0, 0xD9, 0xB3, 0xC4}, {8, 0xD2, 0xD2, 0xD3, 0xBD, 0xBA, 0xC4},
      // Out of range: taken as an unsigned byte, anything above 8 is the single line.
      {9, 0xDA, 0xBF, 0xC0, 0xD9, 0xB3, 0xC4}, {255, 0xDA, 0xBF, 0xC0, 0xD9, 0xB3, 0xC4},
      {-1, 0xDA, 0xBF, 0xC0, 0xD9, 0xB3, 0xC4}, {256 + 2, 0xC9, 0xBB, 0xC8, 0xBC, 0xBA, 0xCD},
  };
  constexpr std::uint8_t a = 0x3E;
  // Window rows 3-7, columns 5-14.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "frame " << c.frame);
    ASSERT_EQ(open_window(s, 3, 5, 5, 10, a, c.frame, 0, 0), 0);
    for (int row = 3; row <= 7; ++row) {
      for (int col = 5; col <= 14; ++col) {
        std::uint8_t ch = ' ';
        const bool top = row == 3, bottom = row == 7, left = col == 5, right = col == 14;
        // Corners are tested before edges, since a corner cell lies on two edges at once and would
        // otherwise be taken for a plain line.
        if (top && left) ch = c.top_left;
        else if (top && right) ch = c.top_right;
        else if (bottom && left) ch = c.bottom_left;
        else if (bottom && right) ch = c.bottom_right;
        else if (top || bottom) ch = c.horizontal;
        else if (left || right) ch = c.vertical;
        EXPECT_EQ(pc.cell(row - 1, col - 1), make_cell(ch, a)) << "row " << row << " col " << col;
      }
    }
    EXPECT_EQ(close_window(s, 0), 0);
  }
}

TEST_F(WindowStackTest, FrameStyleZeroLeavesABlankWindow) {
  ASSERT_EQ(open_window(s, 3, 5, 5, 10, 0x3E, 0, 0, 0), 0);
  for (int row = 3; row <= 7; ++row)
    for (int col = 5; col <= 14; ++col) EXPECT_EQ(pc.cell(row - 1, col - 1), make_cell(' ', 0x3E));
  // Columns 5 to 14 and no further: a window without a frame does not gain a shadow either.
  EXPECT_EQ(changed_area().right, 14);
}

// The instruction notice's place: rows 4-16, columns 10-59, attribute 1, single frame.
TEST_F(WindowStackTest, ShadowPlacementAndLookOfEveryStyle) {
  // The shadow lies one row down and one column to the side of the window. For rows 4-16 and
  // columns 10-59, the right one covers column 60 in rows 5-17 and row 17 in columns 11-60; the
  // sets hold the shared corner once.
  std::set<std::pair<int, int>> right_below, left_below;
  for (int row = 5; row <= 17; ++row) right_below.insert({row, 60});
  for (int col = 11; col <= 60; ++col) right_below.insert({17, col});
  for (int row = 5; row <= 17; ++row) left_below.insert({row, 9});
  for (int col = 9; col <= 58; ++col) left_below.insert({17, col});

  struct Case {
    int shadow;
    const std::set<std::pair<int, int>>* cells;  // null: no shadow
    bool keeps_character;
  };
  // Odd styles fall to the left and even ones to the right. Styles 1 and 2 blank the cells, 3 and
  // 4 leave the characters readable, and values outside 1 to 4 draw no shadow.
  const Case cases[] = {
      {0, nullptr, false},     {1, &left_below, false}, {2, &right_below, false},
      {3, &left_below, true},  {4, &right_below, true}, {5, nullptr, false},
      {-1, nullptr, false},    {255, nullptr, false},
  };
  const Rect window{4, 10, 16, 59};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "shadow " << c.shadow);
    ASSERT_EQ(open_window(s, 4, 10, 13, 50, 1, 1, c.shadow, 0), 0);
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int col = 1; col <= kScreenCols; ++col) {
        const Cell got = pc.cell(row - 1, col - 1);
        const Cell was = at(before, row, col);
        if (window.contains(row, col)) {
          // Inside the window only the attribute is compared; the frame and the blank interior
          // have tests of their own.
          ASSERT_EQ(cell_attr(got), 1) << "row " << row << " col " << col;
        } else if (c.cells && c.cells->count({row, col})) {
          // 0x0720 is a space in attribute 7, the attribute being the high byte.
          const Cell want = c.keeps_character ? make_cell(cell_char(was), 8) : Cell{0x0720};
          ASSERT_EQ(got, want) << "row " << row << " col " << col;
        } else {
          ASSERT_EQ(got, was) << "untouched cell at row " << row << " col " << col;
        }
      }
    }
    EXPECT_EQ(close_window(s, 0), 0);
    EXPECT_EQ(pc.video, before);
  }
}

// Checks that each frame shows exactly one blank box in `attribute` over the starting picture.
void expect_boxes(const std::vector<FakePlatform::Frame>& frames, std::size_t first, const Video& before,
                  std::uint8_t attribute, const std::vector<Rect>& boxes) {
  // The counts must agree before the loop indexes the frames. ASSERT leaves only this helper, so
  // the calling test carries on after a failure here.
  ASSERT_EQ(frames.size() - first, boxes.size());
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    SCOPED_TRACE(::testing::Message() << "step " << k + 1);
    const Video& v = frames[first + k].video;
    for (int row = 1; row <= kScreenRows; ++row)
      for (int col = 1; col <= kScreenCols; ++col) {
        const Cell want = boxes[k].contains(row, col) ? make_cell(' ', attribute) : at(before, row, col);
        ASSERT_EQ(at(v, row, col), want) << "row " << row << " col " << col;
      }
  }
}

TEST_F(WindowStackTest, CreditsWindowExplodesInTheNineBoxesOfTheWorkedExample) {
  const std::size_t first = pc.frames.size();
  const int presents = pc.presents;
  ASSERT_EQ(open_window(s, 10, 15, 9, 50, 4, 2, 2, 60), 0);
  // Each step adds a row above and below and three columns on both sides until an edge is reached.
  // Rows 13-15 become 10-18 in step 4, columns 36-42 become 15-63 in step 8, and step 9 adds the
  // one column left over. The last box is still blank, as frame and shadow are drawn after the
  // final wait.
  expect_boxes(pc.frames, first, before, 4,
               {{13, 36, 15, 42}, {12, 33, 16, 45}, {11, 30, 17, 48}, {10, 27, 18, 51}, {10, 24, 18, 54},
                {10, 21, 18, 57}, {10, 18, 18, 60}, {10, 15, 18, 63}, {10, 15, 18, 64}});
  // One unit before saving, then 60 units after each of the nine steps.
  EXPECT_EQ(pc.presents - presents, 10);
  // Starts at the second frame because each gap is measured from the one before it.
  for (std::size_t k = first + 1; k < pc.frames.size(); ++k)
    EXPECT_EQ(pc.frames[k].at_us - pc.frames[k - 1].at_us, units_us(60));
  // Presenting costs no time by itself; the waits make up the whole total.
  EXPECT_EQ(pc.now_us(), units_us(1) + 9 * units_us(60));
}

TEST_F(WindowStackTest, ExplodeStepCountsOfTheSystemsWindows) {
  struct Case {
    const char* name;
    int top, left, height, width, attribute, frame, shadow, speed, steps;
  };
  const Case cases[] = {
      {"form", 2, 3, 22, 75, 3, 2, 2, -1, 13},
      {"keyboard help", 3, 20, 16, 40, 14, 1, 2, -1, 8},
      {"save confirmation", 10, 20, 6, 25, 2, 4, 1, 40, 4},
      {"quit confirmation", 14, 24, 5, 25, 10, 4, 1, 40, 4},
      {"instruction notice", 4, 10, 13, 50, 1, 1, 2, -1, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t first = pc.frames.size();
    const int presents = pc.presents;
    const std::int64_t start = pc.now_us();
    ASSERT_EQ(open_window(s, c.top, c.left, c.height, c.width, c.attribute, c.frame, c.shadow, c.speed), 0);
    // A negative speed stands for 20 units.
    const int speed = c.speed < 0 ? 20 : c.speed;
    // One present more than there are steps, for the wait before saving. It comes before any
    // drawing, so the number of new frames below is the step count alone.
    EXPECT_EQ(pc.presents - presents, c.steps + 1);
    EXPECT_EQ(pc.now_us() - start, units_us(1) + c.steps * units_us(speed));
    ASSERT_EQ(pc.frames.size() - first, static_cast<std::size_t>(c.steps));
    // Each step's box contains the one before; the last is the whole window.
    const Video& last = pc.frames.back().video;
    for (int row = c.top; row < c.top + c.height; ++row)
      for (int col = c.left; col < c.left + c.width; ++col)
        ASSERT_EQ(at(last, row, col), make_cell(' ', static_cast<std::uint8_t>(c.attribute)));
    const Cell blank = make_cell(' ', static_cast<std::uint8_t>(c.attribute));
    // A cell that is blank in the window's attribute in one frame must be so in the next, which
    // proves that the boxes only grow without listing them.
    for (std::size_t k = first + 1; k < pc.frames.size(); ++k) {
      for (std::size_t i = 0; i < before.size(); ++i) {
        if (pc.frames[k - 1].video[i] == blank) {
          ASSERT_EQ(pc.frames[k].video[i], blank) << "step " << k - first + 1 << " cell " << i;
        }
      }
    }
    EXPECT_EQ(close_window(s, 0), 0);
    // Closing at speed 0 presents nothing. Without this, the next case's first wait would show the
    // restored picture as a further frame and upset its count.
    pc.present();
  }
}

TEST_F(WindowStackTest, FormWindowImplodesInTwelveRingsWithElevenWaits) {
  ASSERT_EQ(open_window(s, 2, 3, 22, 75, 3, 2, 2, -1), 0);
  const Video open = pc.video;
  pc.present();
  const std::size_t first = pc.frames.size();
  const int presents = pc.presents;
  const std::int64_t start = pc.now_us();

  EXPECT_EQ(close_window(s, -1), 0);
  EXPECT_EQ(pc.video, before);
  // The saved 23 rows make 12 rings, as each ring takes a row from both ends. The wait falls
  // between rings, so the last one is restored without a wait and there are 11.
  EXPECT_EQ(pc.presents - presents, 11);
  EXPECT_EQ(pc.now_us() - start, 11 * units_us(20));
  ASSERT_EQ(pc.frames.size() - first, 11u);

  // The saved rectangle is rows 2-24, columns 3-78; after k rings its k outer rings are back.
  const Rect saved{2, 3, 24, 78};
  for (int k = 1; k <= 11; ++k) {
    SCOPED_TRACE(::testing::Message() << "ring " << k);
    const Video& v = pc.frames[first + static_cast<std::size_t>(k) - 1].video;
    for (int row = 1; row <= kScreenRows; ++row)
      for (int col = 1; col <= kScreenCols; ++col) {
        // The smallest distance to an edge is the number of rings lying outside the cell. The
        // middle row, 13, is 11 away from rows 2 and 24, so it still shows the window after ring
        // 11 and returns with the twelfth.
        const bool restored = !saved.contains(row, col) ||
                              std::min({row - saved.top, saved.bottom - row, col - saved.left, saved.right - col}) < k;
        ASSERT_EQ(at(v, row, col), restored ? at(before, row, col) : at(open, row, col))
            << "row " << row << " col " << col;
      }
  }
}

TEST_F(WindowStackTest, TallNarrowWindowImplodesUntilItsColumnsRunOut) {
  // 20 rows by 5 columns: the columns are used up in the third ring.
  ASSERT_EQ(open_window(s, 2, 10, 20, 5, 0x5A, 1, 0, 0), 0);
  pc.present();
  const int presents = pc.presents;
  const std::int64_t start = pc.now_us();
  EXPECT_EQ(close_window(s, 10), 0);
  EXPECT_EQ(pc.video, before);
  EXPECT_EQ(pc.presents - presents, 2);
  EXPECT_EQ(pc.now_us() - start, 2 * units_us(10));
}

TEST_F(WindowStackTest, SpeedZeroExplodeWaitsOneUnitPerStepImplodeNotAtAll) {
  int presents = pc.presents;
  ASSERT_EQ(open_window(s, 10, 15, 9, 50, 4, 2, 2, 0), 0);
  // Nine steps and the wait before saving. Opening never waits less than one unit a step, even at
  // speed 0.
  EXPECT_EQ(pc.presents - presents, 10);
  EXPECT_EQ(pc.now_us(), 10 * units_us(1));

  presents = pc.presents;
  const std::int64_t start = pc.now_us();
  EXPECT_EQ(close_window(s, 0), 0);
  // The cells are restored but not presented, so showing the result is left to whatever waits or
  // presents next.
  EXPECT_EQ(pc.presents, presents);
  EXPECT_EQ(pc.now_us(), start);
  EXPECT_EQ(pc.video, before);
}

TEST_F(WindowStackTest, NegativeSpeedMeansTwentyUnits) {
  ASSERT_EQ(open_window(s, 10, 20, 6, 25, 2, 4, 1, -7), 0);
  // Four steps of 20 units after the single unit before saving; -7 counts the same as -1.
  EXPECT_EQ(pc.now_us(), units_us(1) + 4 * units_us(20));
  const std::int64_t start = pc.now_us();
  EXPECT_EQ(close_window(s, -3), 0);
  // 7 rows by 26 columns: four rings, three waits.
  EXPECT_EQ(pc.now_us() - start, 3 * units_us(20));
}

TEST_F(WindowStackTest, OverlappingWindowsClosedInReverseOrderRestoreEverything) {
  set_colour(s, 14, 1);
  move_cursor(s, 3, 4);
  const CursorState cursor = pc.cursor;

  ASSERT_EQ(open_window(s, 3, 5, 10, 40, 0x1F, 2, 4, 0), 0);
  move_cursor(s, 5, 7);
  write_text(s, "inside the first window");
  // Copied with the text already written, so closing the second window has to restore the first
  // one's contents as well.
  const Video first_open = pc.video;

  ASSERT_EQ(open_window(s, 8, 30, 12, 45, 0x4E, 1, 1, 0), 0);
  move_cursor(s, 10, 32);
  write_text(s, "second");
  // Row 20 and column 29 lie outside the window but inside its saved rectangle, so this text must
  // vanish on closing along with the shadow.
  direct_write(s, 20, 29, "over the shadow", 0x70);  // on the second window's shadow row
  EXPECT_EQ(open_window_count(s), 2);

  EXPECT_EQ(close_window(s, 1), 0);
  EXPECT_EQ(pc.video, first_open);
  EXPECT_EQ(close_window(s, 1), 0);
  EXPECT_EQ(pc.video, before);
  EXPECT_EQ(open_window_count(s), 0);
  EXPECT_TRUE(std::all_of(s.windows.area.begin(), s.windows.area.end(), [](std::uint8_t b) { return b == 0; }));

  // The window stack never touched the cursor or the current colour.
  EXPECT_EQ(s.foreground, 14);
  EXPECT_EQ(s.background, 1);
  EXPECT_EQ(s.row, 10);
  // Column 32 plus the six letters of "second". The direct write and both closings left the
  // position where write_text ended.
  EXPECT_EQ(s.col, 38);
  // Moving back to the first position lets the whole cursor state be compared with the copy taken
  // at the start.
  move_cursor(s, 3, 4);
  EXPECT_EQ(pc.cursor, cursor);
}

TEST_F(WindowStackTest, OpeningAndClosingLeavesCursorAlone) {
  set_cursor(s, 1, 0, 7);
  move_cursor(s, 12, 40);
  // The platform's cursor and the row and column kept by the Screen are separate records, so both
  // are checked.
  const CursorState cursor = pc.cursor;
  ASSERT_EQ(open_window(s, 10, 15, 9, 50, 4, 2, 2, 0), 0);
  EXPECT_EQ(pc.cursor, cursor);
  EXPECT_EQ(close_window(s, 0), 0);
  EXPECT_EQ(pc.cursor, cursor);
  EXPECT_EQ(s.row, 12);
  EXPECT_EQ(s.col, 40);
}

TEST_F(WindowStackTest, CloseWithNothingOpenReturnsOneAndDoesNothing) {
  const int presents = pc.presents;
  EXPECT_EQ(close_window(s, 5), 1);
  // A negative speed would mean 20 units per wait, yet the empty stack is noticed before any wait
  // and the clock stays at zero.
  EXPECT_EQ(close_window(s, -1), 1);
  EXPECT_EQ(pc.video, before);
  EXPECT_EQ(pc.presents, presents);
  EXPECT_EQ(pc.now_us(), 0);
  EXPECT_EQ(open_window_count(s), 0);
}

}  // namespace
}  // namespace nodeapp
