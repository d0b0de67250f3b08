/*
 * Runs the title animation, the two notices and the credits box on a fake machine, and checks what
 * they draw, how long they take and which keys end them. Expected pictures are kept as tables of
 * texts with positions and attributes. Keys are queued with their arrival times before a notice
 * starts, because the call returns only after it has read its closing key. Afterwards the finished
 * screen is read cell by cell from the platform, while passing states and timing come from the
 * recorded frames and their time stamps.
 */
#include "shell/info_screens.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/keys.h"
#include "screen/screen.h"
#include "screen/window_stack.h"
#include "shell/settings.h"
#include "shell/shell_rig.h"
#include "support/fake_platform.h"

namespace nodeapp {
namespace {

using testing_support::frame_attr;
using testing_support::frame_text;
using testing_support::tick_of;

// An attribute byte holds the background in bits 4-6 and the foreground in the low four bits, with
// bit 7 for blinking. So 0x10 is background 1 with foreground 0, and 142 is 0x80 + 14.
constexpr std::uint8_t kDarkTitle = 0x10;  // black on blue
constexpr std::uint8_t kLitTitle = 0x1F;   // bright white on blue
constexpr std::uint8_t kPromptAttr = 142;  // blinking yellow on black
const std::string kTitle(settings::kTitle);

// The colour is set before the clear so that the blanks take it: cells the animation never touches
// must still compare equal to kDarkTitle. The platform is declared before the screen because the
// screen is constructed from it.
struct BlueScreen : ::testing::Test {
  FakePlatform pc;
  Screen s{pc};
  void SetUp() override {
    move_cursor(s, 1, 1);
    set_colour(s, 0, 1);
    clear_screen(s);
  }
};

// ---- title animation -------------------------------------------------------------------------

using TitleAnimation = BlueScreen;

bool is_title_row(int row) { return row >= 3 && row <= 23; }
// The title moves two columns right for each row down and is ten columns wide: row 3 covers
// columns 7-16, row 23 columns 47-56.
bool in_title(int row, int col) { return is_title_row(row) && col >= 2 * row + 1 && col <= 2 * row + 10; }

TEST_F(TitleAnimation, LeavesTheDiagonalOfDarkTitlesOnTheBlueScreen) {
  title_animation(s);
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      SCOPED_TRACE("row " + std::to_string(row) + " col " + std::to_string(col));
      // The subtraction turns a screen column into an index into the title: on row 3, column 7
      // gives 0 and column 16 gives 9. The in_title test must come first, as it keeps the index
      // within 0-9.
      const char want = in_title(row, col) ? kTitle[static_cast<std::size_t>(col - 2 * row - 1)] : ' ';
      EXPECT_EQ(pc.char_at(row, col), static_cast<std::uint8_t>(want));
      EXPECT_EQ(pc.attr_at(row, col), kDarkTitle);
    }
  }
  EXPECT_EQ(pc.text_at(23, 47, 10), kTitle);
  EXPECT_EQ(s.foreground, 0);
  EXPECT_EQ(s.background, 1);
  EXPECT_EQ(open_window_count(s), 0);
}

// The rows whose title is shown lit in a frame; any other lit cell is a fault.
std::vector<int> lit_rows(const testing_support::Frame& f) {
  // Rows are collected from top to bottom. The checks inside are non-fatal, so a stray lit cell is
  // reported and the scan still goes on to return a result.
  std::vector<int> rows;
  for (int row = 1; row <= kScreenRows; ++row) {
    int lit = 0;
    for (int col = 1; col <= kScreenCols; ++col) {
      if (frame_attr(f, row, col) != kLitTitle) continue;
      EXPECT_TRUE(in_title(row, col)) << "lit cell outside a title at row " << row << " col " << col;
      ++lit;
    }
    if (lit == 0) continue;
    EXPECT_EQ(lit, 10) << "row " << row << " only partly lit";
    EXPECT_EQ(frame_text(f, row, 2 * row + 1, 10), kTitle);
    rows.push_back(row);
  }
  return rows;
}

TEST_F(TitleAnimation, HighlightRunsDownTheDiagonalAndBackUpOneRowAtATime) {
  title_animation(s);
  std::vector<int> sweep;
  for (const auto& f : pc.frames) {
    const auto rows = lit_rows(f);
    ASSERT_LE(rows.size(), 1u) << "two rows lit at once";
    // Frames without a lit row, such as those of the build-up and the closing picture, add
    // nothing, so the sweep holds just the order in which rows light up.
    if (!rows.empty()) sweep.push_back(rows.front());
  }
  // Down is 21 rows and back up is 20, since row 23 is the turning point and is not repeated: 41
  // entries in all.
  std::vector<int> want;
  for (int r = 3; r <= 23; ++r) want.push_back(r);
  for (int r = 22; r >= 3; --r) want.push_back(r);
  EXPECT_EQ(sweep, want);  // rows 3-22 lit twice, row 23 once at the turn

  std::map<int, int> times_lit;
  for (int r : sweep) ++times_lit[r];
  // A row that was never lit is missing from the map; operator[] then supplies 0, which fails here
  // under that row's number.
  for (int r = 3; r <= 23; ++r) EXPECT_EQ(times_lit[r], r == 23 ? 1 : 2) << "row " << r;
}

TEST_F(TitleAnimation, BuildsTheDiagonalRowByRow) {
  title_animation(s);
  ASSERT_GE(pc.frames.size(), 21u);
  for (int i = 0; i < 21; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const auto& f = pc.frames[static_cast<std::size_t>(i)];
    for (int row = 3; row <= 23; ++row) {
      // Frame 0 shows row 3 alone, and frame 20 is the first to show all rows down to 23.
      const bool shown = row <= 3 + i;
      EXPECT_EQ(frame_text(f, row, 2 * row + 1, 10) == kTitle, shown) << "row " << row;
      if (shown) {
        EXPECT_EQ(frame_attr(f, row, 2 * row + 1), kDarkTitle);
      }
    }
  }
}

TEST_F(TitleAnimation, WaitsOneTickPerStepThenOneSecond) {
  title_animation(s);
  // 21 + 21 + 20 steps of 0.1 s (one tick each), then the picture stands for 18 ticks.
  ASSERT_EQ(pc.frames.size(), 63u);
  // The first frame is stamped tick 0, so a frame's index equals the number of one-tick waits
  // before it; the last of the 63 stands at tick 62.
  for (std::size_t i = 0; i < pc.frames.size(); ++i)
    EXPECT_EQ(tick_of(pc.frames[i].at_us), static_cast<std::int64_t>(i)) << "frame " << i;
  EXPECT_TRUE(lit_rows(pc.frames.back()).empty());
  EXPECT_EQ(pc.ticks(), 62u + 18u);
}

// ---- notices ---------------------------------------------------------------------------------

struct Text {
  int row;
  int col;
  std::string text;
  std::uint8_t attr;
};

// The corners are inclusive, the frame itself being drawn on them. The prompt must stay the last
// entry of the texts, because the pause test takes it from the back.
struct Notice {
  const char* name;
  void (*show)(Screen&);
  int top, left, bottom, right;
  std::vector<Text> texts;
};

const std::vector<Notice>& notices() {
  static const std::vector<Notice> all = {
      {"instruction",
       instruction_notice,
       4, 10, 16, 59,
       {
           {5, 11, "Please complete the entire form and forward the", 0x0F},
           {6, 13, "application file as a message attachment to:", 0x0F},
           {8, 30, std::string(settings::kCoordinatorName), 0x04},
           {10, 28, "c/o Vardenholm", 0x04},
           {11, 20, std::string(settings::kCoordinatorData), 0x04},
           {12, 20, std::string(settings::kCoordinatorVoice), 0x04},
           {13, 28, std::string(settings::kCoordinatorNode), 0x04},
           {14, 27, std::string(settings::kCoordinatorOtherNode), 0x04},
           {16, 30, "(C)ontinue", kPromptAttr},
       }},
      {"payment",
       payment_notice,
       11, 20, 21, 69,
       {
           {12, 30, "Please make payments payable to:", 0x0F},
           {14, 42, std::string(settings::kPayee), 0x04},
           {16, 39, std::string(settings::kPayeeCareOf), 0x04},
           {17, 36, std::string(settings::kPayeeStreet), 0x04},
           {18, 29, std::string(settings::kPayeeTown), 0x04},
           {19, 43, std::string(settings::kPayeePostalCode), 0x04},
           {21, 40, "(C)ontinue", kPromptAttr},
       }},
  };
  return all;
}

// GoogleTest finds this by argument-dependent lookup and prints the notice by name in failure
// messages instead of dumping the bytes of the struct.
void PrintTo(const Notice& n, std::ostream* os) { *os << n.name << " notice"; }

class NoticeScreen : public ::testing::TestWithParam<Notice> {
 protected:
  FakePlatform pc;
  Screen s{pc};
};

TEST_P(NoticeScreen, ShowsItsTextsInItsWindowAndLeavesItOpen) {
  const Notice& n = GetParam();
  // The time is in seconds. Ten seconds lies well after the drawing and the pause, so the key is
  // accepted at the prompt.
  pc.type_at(10.0, "c");
  n.show(s);
  for (const auto& t : n.texts) {
    SCOPED_TRACE(t.text);
    EXPECT_EQ(pc.text_at(t.row, t.col, static_cast<int>(t.text.size())), t.text);
    for (int i = 0; i < static_cast<int>(t.text.size()); ++i) EXPECT_EQ(pc.attr_at(t.row, t.col + i), t.attr);
    // Nothing but the text itself was written: the window's blank stands on both sides.
    if (t.attr != kPromptAttr) {
      // A text that starts right beside the frame has no blank on its left: the first instruction
      // line starts at column 11 and the frame is at 10. The prompt is left out altogether because
      // it sits on the bottom frame row, between line characters.
      if (t.col - 1 > n.left) {
        EXPECT_EQ(pc.char_at(t.row, t.col - 1), ' ');
      }
      // No guard is needed on this side: the longest instruction line fills columns 11-57, leaving
      // column 58 blank before the frame at 59.
      EXPECT_EQ(pc.char_at(t.row, t.col + static_cast<int>(t.text.size())), ' ');
    }
  }
  // Black box with a blue single-line frame.
  EXPECT_EQ(pc.char_at(n.top, n.left), 0xDA);
  EXPECT_EQ(pc.char_at(n.bottom, n.right), 0xD9);
  EXPECT_EQ(pc.attr_at(n.top, n.left), 1);
  EXPECT_EQ(pc.attr_at(n.bottom, n.right), 1);
  EXPECT_EQ(open_window_count(s), 1);
  // The prompt's colours stay current after the return: 30 is yellow, 14, plus 16 for blinking,
  // which a cell stores as 142.
  EXPECT_EQ(s.foreground, 30);
  EXPECT_EQ(s.background, 0);
}

TEST_P(NoticeScreen, CentresTheContactLinesAsDesigned) {
  // Instruction lines: middle between columns 34 and 35; payment lines: about 45 to 46.
  const Notice& n = GetParam();
  for (const auto& t : n.texts) {
    if (t.attr != 0x04) continue;
    // The middle of the first and last columns, worked out in floating point so that half columns
    // survive. "c/o Vardenholm" has 14 characters from column 28, giving 28 + 6.5 = 34.5.
    const double middle = t.col + (static_cast<double>(t.text.size()) - 1) / 2;
    if (n.show == instruction_notice) {
      EXPECT_GE(middle, 34.0) << t.text;
      EXPECT_LE(middle, 35.0) << t.text;
    } else {
      EXPECT_GE(middle, 45.0) << t.text;
      EXPECT_LE(middle, 46.0) << t.text;
    }
  }
}

// Times are seconds from the start of the notice, and ends_at is the moment at which it should
// return.
struct KeyScript {
  const char* name;
  std::vector<std::pair<double, std::string>> keys;
  double ends_at;
};

// In each script the closing key is the last one and arrives at ends_at, so any earlier key that
// wrongly ended the notice would show up both as an early clock and as keys left over.
const std::vector<KeyScript> kKeyScripts = {
    {"lower-case c ends it", {{5.0, "c"}}, 5.0},
    {"capital C ends it", {{5.0, "C"}}, 5.0},
    {"C typed while drawn or during the pause does not count",
     {{0.0, "C"}, {0.5, "c"}, {0.9, "C"}, {7.0, "C"}},
     7.0},
    {"other keys are swallowed",
     {{3.0, "x"},
      {3.1, keys::kEsc},
      {3.2, keys::kEnter},
      {3.3, keys::kF1},
      {3.4, keys::text_of(keys::Key::f9)},  // its scan code is the code of "C"
      {3.5, keys::extended('c')},
      {3.6, "Y"},
      {8.0, "c"}},
     8.0},
};

TEST_P(NoticeScreen, WaitsForCTypedAfterThePrompt) {
  const Notice& n = GetParam();
  for (const auto& script : kKeyScripts) {
    SCOPED_TRACE(script.name);
    // Each script needs its own platform, since the clock and the key queue would otherwise carry
    // over from the script before and shift all its times.
    FakePlatform fresh;
    Screen screen{fresh};
    for (const auto& [at, key] : script.keys) fresh.type_at(at, key);
    n.show(screen);
    EXPECT_EQ(fresh.now_us(), static_cast<std::int64_t>(script.ends_at * 1e6));
    EXPECT_EQ(fresh.keys_left(), 0u);
  }
}

TEST_P(NoticeScreen, PausesOneSecondBeforeThePrompt) {
  const Notice& n = GetParam();
  pc.type_at(10.0, "c");
  n.show(s);
  const Text& prompt = n.texts.back();
  // The last frame without the prompt is the finished box, shown for the 18-tick pause.
  std::size_t first_prompt = 0;
  while (first_prompt < pc.frames.size() &&
         frame_text(pc.frames[first_prompt], prompt.row, prompt.col, 10) != prompt.text)
    ++first_prompt;
  // If the prompt never appeared, the search stops at the frame count; if it was there from the
  // start, there is no earlier frame to look at. Both cases must end the test before the index
  // below is used.
  ASSERT_LT(first_prompt, pc.frames.size());
  ASSERT_GT(first_prompt, 0u);
  const auto& box = pc.frames[first_prompt - 1];
  for (const auto& t : n.texts) {
    if (t.attr == kPromptAttr) continue;
    EXPECT_EQ(frame_text(box, t.row, t.col, static_cast<int>(t.text.size())), t.text);
  }
  EXPECT_EQ(tick_of(pc.frames[first_prompt].at_us) - tick_of(box.at_us), 18);
}

// The name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores, and it must be unique among the notices.
INSTANTIATE_TEST_SUITE_P(Notices, NoticeScreen, ::testing::ValuesIn(notices()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Notices, PaymentNoticeCoversTheLowerPartOfTheInstructionNotice) {
  FakePlatform pc;
  Screen s{pc};
  // The first key closes the instruction notice; the second arrives later and is left for the
  // payment notice.
  pc.type_at(10.0, "c");
  pc.type_at(20.0, "c");
  instruction_notice(s);
  payment_notice(s);
  EXPECT_EQ(open_window_count(s), 2);
  EXPECT_EQ(pc.text_at(5, 11, 15), "Please complete");       // above the payment notice
  EXPECT_EQ(pc.char_at(16, 10), 0xC0);                        // instruction's corner, left of it
  // Columns 30-39 held the prompt. The payment notice now has blanks there up to column 38, and
  // its care-of line starts at 39 with the "c".
  EXPECT_EQ(pc.text_at(16, 30, 10), std::string(9, ' ') + "c");  // its prompt is covered
  EXPECT_EQ(pc.char_at(11, 20), 0xDA);
  EXPECT_EQ(pc.text_at(12, 30, 32), "Please make payments payable to:");
}

// ---- credits ---------------------------------------------------------------------------------

TEST(CreditsScreen, ShowsTheCreditsForThreeSecondsAndPutsBackTheScreen) {
  FakePlatform pc;
  Screen s{pc};
  // Something to be covered and given back: every cell different.
  for (int i = 0; i < kScreenCells; ++i)
    pc.video[static_cast<std::size_t>(i)] = make_cell(static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i));
  const auto before = pc.video;

  credits_screen(s);

  // No key was queued, so the credits must end by themselves.
  EXPECT_EQ(pc.video, before);
  EXPECT_EQ(open_window_count(s), 0);
  EXPECT_EQ(s.foreground, 7);
  EXPECT_EQ(s.background, 0);

  const auto still = testing_support::still_frames(pc, 2.5);
  ASSERT_EQ(still.size(), 1u);
  // The next frame marks the end of the display, so it has to exist before the two time stamps can
  // be subtracted.
  ASSERT_LT(still[0] + 1, pc.frames.size());
  const auto& f = pc.frames[still[0]];
  // Three seconds at the 18 ticks per second that the other pauses use.
  EXPECT_EQ(tick_of(pc.frames[still[0] + 1].at_us) - tick_of(f.at_us), 54);

  // Red double-line frame on rows 10-18, columns 15-64.
  EXPECT_EQ(testing_support::frame_cell(f, 10, 15), make_cell(0xC9, 4));
  EXPECT_EQ(testing_support::frame_cell(f, 10, 64), make_cell(0xBB, 4));
  EXPECT_EQ(testing_support::frame_cell(f, 18, 15), make_cell(0xC8, 4));
  EXPECT_EQ(testing_support::frame_cell(f, 18, 64), make_cell(0xBC, 4));
  for (int row = 11; row <= 17; ++row) {
    EXPECT_EQ(testing_support::frame_cell(f, row, 15), make_cell(0xBA, 4));
    EXPECT_EQ(testing_support::frame_cell(f, row, 64), make_cell(0xBA, 4));
  }
  // These columns touch the two texts set into the bottom frame: the version fills 17-27 and the
  // date 44-62, so the line must run right up to both.
  for (int col : {16, 28, 43, 63}) EXPECT_EQ(testing_support::frame_cell(f, 18, col), make_cell(0xCD, 4)) << col;

  const std::string date = "Shareware  " + std::string(settings::kReleaseDate);
  const std::vector<Text> texts = {
      {11, 17, "Coding by:", 0x0F},
      {11, 35, std::string(settings::kProgrammerName), 0x0E},
      {13, 35, std::string(settings::kProgrammerStreet), 0x0E},
      {14, 35, std::string(settings::kProgrammerTown), 0x0E},
      {15, 35, std::string(settings::kProgrammerPostalCode), 0x0E},
      {18, 17, "Version 1.0", 0x07},
      {18, 44, date, 0x07},  // ends at column 62, mirroring the version's start
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(t.text);
    EXPECT_EQ(frame_text(f, t.row, t.col, static_cast<int>(t.text.size())), t.text);
    for (int i = 0; i < static_cast<int>(t.text.size()); ++i) EXPECT_EQ(frame_attr(f, t.row, t.col + i), t.attr);
  }
  // 48 blanks from column 16 are the whole inside width of the box, so rows 12 and 16 must be
  // empty from frame to frame.
  EXPECT_EQ(frame_text(f, 12, 16, 48), std::string(48, ' '));
  EXPECT_EQ(frame_text(f, 16, 16, 48), std::string(48, ' '));
}

TEST(CreditsScreen, GrowsSlowerThanTheOtherWindows) {
  // Speed 60: nine steps of 60 delay units before the texts appear.
  FakePlatform pc;
  Screen s{pc};
  credits_screen(s);
  const auto still = testing_support::still_frames(pc, 2.5);
  ASSERT_EQ(still.size(), 1u);
  // One delay unit is 1/44 of a tick at 18.2 ticks per second, about 1249 microseconds. Nine steps
  // of 60 units then take about 674 ms.
  const double unit_us = 1e7 / (182.0 * 44.0);
  const auto shown_at = static_cast<double>(pc.frames[still[0]].at_us);
  // The 10 microseconds allow for rounding; the upper limit leaves one extra unit per step, about
  // 686 ms.
  EXPECT_GE(shown_at, 9 * 60 * unit_us - 10);
  EXPECT_LE(shown_at, 9 * 61 * unit_us);
}

}  // namespace
}  // namespace nodeapp
