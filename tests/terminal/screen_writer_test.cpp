#include "terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "form/field_table.h"
#include "platform/cp437.h"
#include "screen/screen.h"
#include "screen/window_stack.h"
#include "support/fake_platform.h"
#include "support/mini_terminal.h"

namespace nodeapp {
namespace {

using Cells = std::array<Cell, kScreenCells>;

using testing_support::expected_colour;
using testing_support::family_name;
using testing_support::kFamilies;
using testing_support::MiniTerminal;
using testing_support::shows;
using testing_support::TerminalFamily;

// 0 when every cell of the 80 x 25 corner shows what the cells say; else 1, the first cell
// that does not reported.
int mismatches(const MiniTerminal& t, const Cells& cells, bool blink_visible, ColourDepth depth) {
  const int at = testing_support::first_mismatch(t, cells, blink_visible, depth);
  if (at < 0) return 0;
  const int r = at / kScreenCols;
  const int c = at % kScreenCols;
  const Cell cell = cells[static_cast<std::size_t>(at)];
  const auto& g = t.at(r, c);
  ADD_FAILURE() << "cell " << r << "," << c << " char " << int(cell_char(cell)) << " attr " << int(cell_attr(cell))
                << " shows U+" << std::hex << static_cast<std::uint32_t>(g.cp) << " fg " << g.fg << " bg " << g.bg
                << std::dec << " bold " << g.bold << " ul " << g.underline << " rev " << g.reverse;
  return 1;
}

struct Rig {
  explicit Rig(ColourDepth depth = ColourDepth::ansi16, int rows = 25, int cols = 80,
               Charset charset = Charset::utf8, TerminalFamily family = TerminalFamily::xterm)
      : term(rows, cols) {
    options.colour = depth;
    options.charset = charset;
    testing_support::set_family(options, family);
    term.charset = charset;
    term.family = family;
    cells.fill(make_cell(' ', 0x07));
  }
  MiniTerminal term;
  TerminalView view;
  WriterOptions options;
  Cells cells{};
  CursorState cursor;
  bool blink_visible = true;

  // As the platform does on SIGWINCH: the terminal's content is no longer known.
  void resize(int rows, int cols) {
    term.resize(rows, cols);
    view = TerminalView{};
  }
  std::string frame() {
    const std::string out = write_frame(view, FrameInput{cells, cursor, blink_visible, term.rows, term.cols}, options);
    term.feed(out);
    return out;
  }
  // Each frame the fake PC presented, written in turn and checked shown; the bytes of each.
  std::vector<std::string> show_frames(const std::vector<FakePlatform::Frame>& frames) {
    std::vector<std::string> outs;
    for (const FakePlatform::Frame& f : frames) {
      cells = f.video;
      outs.push_back(frame());
      expect_shown();
    }
    return outs;
  }
  void put(int r, int c, std::string_view text, std::uint8_t attr) {
    for (char ch : text)
      cells[static_cast<std::size_t>(r * kScreenCols + c++)] = make_cell(static_cast<std::uint8_t>(ch), attr);
  }
  // The terminal shows the cells and the cursor.
  void expect_shown() {
    EXPECT_TRUE(term.errors.empty()) << term.errors.front();
    EXPECT_EQ(mismatches(term, cells, blink_visible, options.colour), 0);
    EXPECT_EQ(term.cursor_visible, cursor.visible);
    if (cursor.visible) {
      // On a terminal of 24 rows a cursor on row 25 stands on row 24.
      EXPECT_EQ(term.row, std::min(cursor.row, term.rows - 1));
      EXPECT_EQ(term.col, cursor.col);
    }
    EXPECT_EQ(term.sync_depth, 0);
    EXPECT_FALSE(term.g0_graphics);
  }
};

const ColourDepth kDepths[] = {ColourDepth::monochrome, ColourDepth::ansi16, ColourDepth::truecolor};
const char* depth_name(ColourDepth d) {
  return d == ColourDepth::monochrome ? "monochrome" : d == ColourDepth::ansi16 ? "ansi16" : "truecolor";
}

// A form: blue screen, a framed field; the editor draws the value and leaves the cursor after it.
Rig form_rig(ColourDepth depth) {
  Rig rig(depth);
  rig.cells.fill(make_cell(' ', 0x10));
  rig.put(4, 5, "NAME:", 0x1E);
  rig.put(4, 20, "                    ", 0x70);
  rig.cursor = CursorState{4, 20, true, 6, 7};
  rig.frame();
  rig.put(4, 20, "JO", 0x70);
  rig.cursor.col = 22;
  rig.frame();
  return rig;
}

TEST(ScreenWriter, TypedLetterIsOneByteInEveryColourDepth) {
  for (ColourDepth depth : kDepths) {
    for (bool sync : {false, true}) {
      SCOPED_TRACE(std::string(depth_name(depth)) + (sync ? " synchronized" : ""));
      Rig rig = form_rig(depth);
      rig.options.synchronized_output = sync;
      // A blank typed over the field's blank changes no cell; the cursor still moves on.
      for (char letter : std::string("H N")) {
        rig.put(4, rig.cursor.col, std::string(1, letter), 0x70);
        ++rig.cursor.col;
        EXPECT_EQ(rig.frame(), std::string(1, letter));
      }
      rig.expect_shown();
    }
  }
}

TEST(ScreenWriter, NothingChangedSendsNothing) {
  Rig rig = form_rig(ColourDepth::ansi16);
  EXPECT_EQ(rig.frame(), "");
  rig.expect_shown();
}

TEST(ScreenWriter, CursorMovesTakeTheShortestForm) {
  struct Case {
    int row, col;
    const char* bytes;
  };
  // From row 4, column 22 (0-based), where form_rig leaves the cursor: one right passes a blank
  // of the field in the colours set, which is cheaper written again.
  const Case cases[] = {
      {4, 23, " "},               {4, 18, "\x1b[4D"},   {4, 1, "\x1b[2G"},      {5, 22, "\n"},
      {8, 22, "\x1b[4B"},         {0, 22, "\x1b[d"},   {0, 0, "\x1b[H"},       {5, 23, "\n\x1b[C"},
      {3, 22, "\x1bM"},           {4, 0, "\r"},               {4, 19, "\b\b\b"},   {6, 21, "\n\n\b"},   {7, 22, "\n\n\n"},
      {9, 30, "\x1b[10;31H"},     {0, 30, "\x1b[;31H"}, {20, 0, "\x1b[21H"},    {24, 79, "\x1b[25;80H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
    Rig rig = form_rig(ColourDepth::ansi16);
    rig.cursor.row = c.row;
    rig.cursor.col = c.col;
    const std::string out = rig.frame();
    EXPECT_EQ(out, c.bytes);
    EXPECT_LE(out.size(), 10u);  // a move to another field
    rig.expect_shown();
  }
}

TEST(ScreenWriter, ShortGapsAreRewrittenInsteadOfJumpedWhenCheaper) {
  Rig rig;
  rig.put(5, 30, "abcdef", 0x07);
  rig.cursor = CursorState{0, 0, true, 6, 7};
  rig.frame();

  rig.put(5, 30, "A", 0x07);
  rig.put(5, 32, "C", 0x07);
  EXPECT_EQ(rig.frame(), "\x1b[6;31HAbC\x1b[H");  // "b" costs less than a move over it
  rig.expect_shown();

  rig.put(5, 31, "b", 0x0C);
  rig.frame();
  rig.put(5, 30, "X", 0x07);
  rig.put(5, 32, "Y", 0x07);
  // The red "b" would need a colour change both ways: jump it.
  EXPECT_EQ(rig.frame(), "\x1b[6;31H\x1b[37mX\x1b[CY\x1b[H");
  rig.expect_shown();
}

TEST(ScreenWriter, ColourChangesSendOnlyWhatDiffers) {
  struct Case {
    std::uint8_t attr;
    const char* bytes;
  };
  // Current rendition: yellow on blue (0x1E); the cell under the cursor changes colour.
  const Case cases[] = {
      {0x1C, "\x1b[91mA\b"},
      {0x4E, "\x1b[41mA\b"},
      {0x4C, "\x1b[91;41mA\b"},
      {0x1E, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.attr));
    Rig rig;
    rig.cells.fill(make_cell(' ', 0x1E));
    rig.put(6, 10, "A", 0x1E);
    rig.cursor = CursorState{6, 10, true, 6, 7};
    rig.frame();
    rig.put(6, 10, "A", c.attr);
    EXPECT_EQ(rig.frame(), c.bytes);
    rig.expect_shown();
  }
}

TEST(ScreenWriter, RendersAttributesInEachColourDepth) {
  struct Case {
    ColourDepth depth;
    std::uint8_t attr;
    const char* bytes;  // for "A" at the top left of a screen of black blanks
  };
  const Case cases[] = {
      {ColourDepth::truecolor, 0x06, "\x1b[H\x1b[38;2;170;85;0mA"},                 // brown is AA5500
      {ColourDepth::truecolor, 0x16, "\x1b[H\x1b[38;2;170;85;0;48;2;0;0;170mA"},
      {ColourDepth::truecolor, 0x0F, "\x1b[H\x1b[38;2;255;255;255mA"},
      {ColourDepth::ansi16, 0x04, "\x1b[H\x1b[31mA"},  // PC red is ANSI red
      {ColourDepth::ansi16, 0x01, "\x1b[H\x1b[34mA"},  // PC blue is ANSI blue
      {ColourDepth::ansi16, 0x03, "\x1b[H\x1b[36mA"},
      {ColourDepth::ansi16, 0x06, "\x1b[H\x1b[33mA"},
      {ColourDepth::ansi16, 0x08, "\x1b[H\x1b[90mA"},
      {ColourDepth::ansi16, 0x09, "\x1b[H\x1b[94mA"},  // bright blue
      {ColourDepth::ansi16, 0x0C, "\x1b[H\x1b[91mA"},
      {ColourDepth::ansi16, 0x0E, "\x1b[H\x1b[93mA"},
      {ColourDepth::ansi16, 0x1E, "\x1b[H\x1b[93;44mA"},
      {ColourDepth::ansi16, 0x70, "\x1b[H\x1b[30;47mA"},
      {ColourDepth::monochrome, 0x07, "\x1b[HA"},
      {ColourDepth::monochrome, 0x0F, "\x1b[H\x1b[1mA"},
      {ColourDepth::monochrome, 0x01, "\x1b[H\x1b[4mA"},     // underline
      {ColourDepth::monochrome, 0x09, "\x1b[H\x1b[1;4mA"},   // bright underline
      {ColourDepth::monochrome, 0x71, "\x1b[H\x1b[4mA"},     // underline whatever the background
      {ColourDepth::monochrome, 0x39, "\x1b[H\x1b[1;4mA"},
      {ColourDepth::monochrome, 0x70, "\x1b[H\x1b[7mA"},     // reverse video
      {ColourDepth::monochrome, 0x78, "\x1b[H\x1b[7mA"},     // bit 3 does not brighten reverse video
      {ColourDepth::monochrome, 0xF0, "\x1b[H\x1b[7mA"},     // blinking reverse, in its shown phase
      {ColourDepth::monochrome, 0x1E, "\x1b[H\x1b[1mA"},     // any other colour: bright or normal
      {ColourDepth::monochrome, 0x00, ""},                   // not shown
      {ColourDepth::monochrome, 0x88, ""},
      {ColourDepth::monochrome, 0x87, "\x1b[HA"},            // blinking, in its shown phase
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(depth_name(c.depth)) + " attr " + std::to_string(c.attr));
    Rig rig(c.depth);
    rig.cells.fill(make_cell(' ', 0x00));
    rig.frame();
    rig.put(0, 0, "A", c.attr);
    EXPECT_EQ(rig.frame(), c.bytes);
    rig.expect_shown();
  }
}

// Every character in every attribute, in every colour depth and both blink phases: never a raw
// control byte, and the terminal shows exactly the glyph and the colours.
TEST(ScreenWriter, EveryCharacterInEveryAttributeIsSafeAndExact) {
  for (TerminalFamily family : kFamilies) {
  for (Charset charset : {Charset::utf8, Charset::latin1, Charset::ascii, Charset::cp437}) {
    for (ColourDepth depth : kDepths) {
      for (bool phase : {true, false}) {
        SCOPED_TRACE(std::string(family_name(family)) + " " + depth_name(depth) + (phase ? " shown" : " hidden") +
                     " charset " + std::to_string(static_cast<int>(charset)));
        for (int first = 0; first < 65536; first += kScreenCells) {
          Rig rig(depth, 25, 80, charset, family);
          rig.blink_visible = phase;
          for (int i = 0; i < kScreenCells; ++i) {
            const int combo = (first + i) % 65536;
            rig.cells[static_cast<std::size_t>(i)] =
                make_cell(static_cast<std::uint8_t>(combo & 0xFF), static_cast<std::uint8_t>(combo >> 8));
          }
          rig.frame();
          ASSERT_TRUE(rig.term.errors.empty()) << rig.term.errors.front();
          ASSERT_EQ(mismatches(rig.term, rig.cells, phase, depth), 0) << "from combination " << first;
          ASSERT_FALSE(rig.term.g0_graphics);  // whatever is written next finds ASCII in G0
        }
      }
    }
  }
  }
}

// Frame after frame of random edits, cursor changes, blink phases and resizes: the terminal
// always ends up showing what the cells say.
TEST(ScreenWriter, RandomFramesKeepTheTerminalInStep) {
  std::mt19937 rng(20240611);
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const std::uint8_t attrs[] = {0x07, 0x10, 0x1E, 0x70, 0x8E, 0x01, 0x00, 0x0F, 0x4C, 0x30, 0x87, 0x08};
  for (TerminalFamily family : kFamilies) {
  for (Charset charset : {Charset::utf8, Charset::latin1, Charset::ascii, Charset::cp437}) {
    for (ColourDepth depth : kDepths) {
      SCOPED_TRACE(std::string(family_name(family)) + " " + depth_name(depth) + " charset " +
                   std::to_string(static_cast<int>(charset)));
      Rig rig(depth, 25, 80, charset, family);
      for (int frame = 0; frame < 400; ++frame) {
        SCOPED_TRACE(frame);
        rig.options.synchronized_output = pick(2) == 0;
        const int edits = pick(4) == 0 ? 300 : 1 + pick(6);
        for (int e = 0; e < edits; ++e) {
          const int r = pick(kScreenRows), c = pick(kScreenCols), len = 1 + pick(8);
          const std::uint8_t attr = attrs[pick(static_cast<int>(sizeof attrs))];
          for (int k = 0; k < len && c + k < kScreenCols; ++k) {
            const auto ch = static_cast<std::uint8_t>(pick(3) == 0 ? ' ' : pick(256));
            rig.cells[static_cast<std::size_t>(r * kScreenCols + c + k)] = make_cell(ch, attr);
          }
        }
        if (pick(3) == 0) {
          rig.cursor.row = pick(kScreenRows);
          rig.cursor.col = pick(kScreenCols);
        } else if (rig.cursor.col < kScreenCols - 1) {
          ++rig.cursor.col;
        }
        if (pick(10) == 0) rig.cursor.visible = !rig.cursor.visible;
        if (pick(10) == 0) rig.cursor.start = rig.cursor.start == 0 ? 6 : 0;
        if (pick(5) == 0) rig.blink_visible = !rig.blink_visible;
        if (pick(40) == 0) rig.resize(pick(2) == 0 ? 25 : 24 + pick(4), pick(2) == 0 ? 80 : 80 + pick(3) * 20);
        // Runs of one look, as clears, windows and fields make them.
        if (pick(6) == 0) {
          const int r = pick(kScreenRows), c = pick(kScreenCols), len = 1 + pick(kScreenCols);
          const Cell blank = make_cell(pick(4) == 0 ? 0 : ' ', attrs[pick(static_cast<int>(sizeof attrs))]);
          for (int k = 0; k < len && c + k < kScreenCols; ++k) rig.cells[static_cast<std::size_t>(r * kScreenCols + c + k)] = blank;
        }
        if (pick(30) == 0) rig.cells.fill(make_cell(' ', attrs[pick(static_cast<int>(sizeof attrs))]));
        // A stretch of one column repeated in another, as a window's two sides are.
        if (pick(4) == 0) {
          const int from = pick(kScreenCols), to = pick(kScreenCols), top = pick(kScreenRows);
          const int len = 1 + pick(kScreenRows - top);
          const std::uint8_t attr = attrs[pick(static_cast<int>(sizeof attrs))];
          for (int k = 0; k < len; ++k) {
            const auto ch = static_cast<std::uint8_t>(pick(2) == 0 ? 0xBA : pick(256));
            rig.cells[static_cast<std::size_t>((top + k) * kScreenCols + from)] = make_cell(ch, attr);
            rig.cells[static_cast<std::size_t>((top + k) * kScreenCols + to)] = make_cell(ch, attr);
          }
        }
        const int before = rig.term.drawn_under_shown_cursor;
        const std::string out = rig.frame();
        if (family == TerminalFamily::linux_console && rig.term.drawn_under_shown_cursor != before) ADD_FAILURE() << testing::PrintToString(out);
        rig.expect_shown();
        if (family == TerminalFamily::linux_console) {
          // The console's cursor, even hidden, stays where the program left it, and nothing is
          // drawn while it is shown but the letters typed on from it.
          EXPECT_EQ(rig.term.row, std::min(rig.cursor.row, rig.term.rows - 1));
          EXPECT_EQ(rig.term.col, rig.cursor.col);
          EXPECT_EQ(rig.term.drawn_under_shown_cursor, 0);
        }
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
  }
}

// Under LC_ALL=C (ASCII) a notice in a double frame, with its shadow: the frame comes out as
// DEC line drawing, the text as it is, and G0 is ASCII again at the end.
TEST(ScreenWriter, FrameInAsciiLocaleIsLineDrawing) {
  Rig rig(ColourDepth::ansi16, 25, 80, Charset::ascii);
  rig.cells.fill(make_cell(' ', 0x17));
  const std::uint8_t top[] = {0xC9, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xBB};
  const std::uint8_t bottom[] = {0xC8, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xBC};
  for (int c = 0; c < 13; ++c) {
    rig.cells[static_cast<std::size_t>(10 * kScreenCols + 30 + c)] = make_cell(top[c], 0x4F);
    rig.cells[static_cast<std::size_t>(12 * kScreenCols + 30 + c)] = make_cell(bottom[c], 0x4F);
    rig.cells[static_cast<std::size_t>(13 * kScreenCols + 31 + c)] = make_cell(' ', 0x08);  // shadow
  }
  rig.cells[static_cast<std::size_t>(11 * kScreenCols + 30)] = make_cell(0xBA, 0x4F);
  rig.cells[static_cast<std::size_t>(11 * kScreenCols + 42)] = make_cell(0xBA, 0x4F);
  rig.put(11, 31, "(C)ontinue ", 0x4F);
  const std::string out = rig.frame();
  rig.expect_shown();
  for (char ch : out) EXPECT_LT(static_cast<unsigned char>(ch), 0x80);
  EXPECT_NE(out.find("\x1b(0"), std::string::npos);
  const auto& t = rig.term;
  EXPECT_EQ(t.cp(10, 30), 0x250Cu);
  EXPECT_EQ(t.cp(10, 31), 0x2500u);
  EXPECT_EQ(t.cp(10, 42), 0x2510u);
  EXPECT_EQ(t.cp(11, 30), 0x2502u);
  EXPECT_EQ(t.cp(11, 42), 0x2502u);
  EXPECT_EQ(t.cp(12, 30), 0x2514u);
  EXPECT_EQ(t.cp(12, 42), 0x2518u);
  EXPECT_EQ(t.row_text(11).substr(31, 10), "(C)ontinue");
  EXPECT_EQ(t.at(11, 35).bg, 1);  // red, ANSI index 1
}

// Latin-9 lacks ½ and ¼ where Latin-1 has them (there it has œ and Œ): those are look-alikes.
TEST(ScreenWriter, Latin9SendsOnlyWhatItsCharsetHas) {
  Rig rig(ColourDepth::ansi16, 25, 80, Charset::latin9);
  rig.term.charset = Charset::latin1;  // the test terminal reads Latin-1; the bytes below differ
  for (int i = 0; i < 256; ++i)
    rig.cells[static_cast<std::size_t>(i)] = make_cell(static_cast<std::uint8_t>(i), 0x07);
  const std::string out = rig.frame();
  EXPECT_TRUE(rig.term.errors.empty()) << rig.term.errors.front();
  for (unsigned char b : {0xA4, 0xA6, 0xA8, 0xB4, 0xB8, 0xBC, 0xBD, 0xBE})
    EXPECT_EQ(out.find(static_cast<char>(b)), std::string::npos) << int(b);
  EXPECT_EQ(rig.term.cp(1, 50), 0xE9u);  // code 130, é, is in both
}

TEST(ScreenWriter, BlinkingCellsShowOnlyTheirBackgroundInTheHiddenPhase) {
  for (ColourDepth depth : kDepths) {
    SCOPED_TRACE(depth_name(depth));
    Rig rig(depth);
    rig.cells.fill(make_cell(' ', 0x00));
    rig.put(3, 10, "AB", 0x8E);  // blinking yellow
    rig.put(3, 12, "C", 0x0E);
    rig.frame();
    EXPECT_EQ(rig.term.cp(3, 10), std::uint32_t{'A'});
    rig.blink_visible = false;
    const std::string hidden = rig.frame();
    EXPECT_EQ(rig.term.cp(3, 10), std::uint32_t{' '});
    EXPECT_EQ(rig.term.cp(3, 11), std::uint32_t{' '});
    EXPECT_EQ(rig.term.cp(3, 12), std::uint32_t{'C'});
    EXPECT_LT(hidden.size(), 20u);  // only the two blinking cells
    rig.expect_shown();
    rig.blink_visible = true;
    rig.frame();
    EXPECT_EQ(rig.term.cp(3, 11), std::uint32_t{'B'});
    rig.expect_shown();
  }
}

TEST(ScreenWriter, OnlyVisibleBlinkingNeedsTimedRedraws) {
  Cells cells{};
  cells.fill(make_cell(' ', 0x07));
  EXPECT_FALSE(screen_blinks(cells, ColourDepth::ansi16));
  cells[5] = make_cell(' ', 0x9E);  // a blinking blank looks the same in both phases
  EXPECT_FALSE(screen_blinks(cells, ColourDepth::ansi16));
  cells[6] = make_cell('x', 0x80);  // black on black: on a monochrome display never shown
  EXPECT_FALSE(screen_blinks(cells, ColourDepth::monochrome));
  EXPECT_TRUE(screen_blinks(cells, ColourDepth::ansi16));  // the background is not the colour
  cells[6] = make_cell('x', 0x8F);
  EXPECT_TRUE(screen_blinks(cells, ColourDepth::monochrome));
}

TEST(ScreenWriter, SynchronizedOutputWrapsFramesOnlyWhenTheTerminalHasIt) {
  for (bool sync : {false, true}) {
    SCOPED_TRACE(sync);
    Rig rig;
    rig.options.synchronized_output = sync;
    rig.cells.fill(make_cell(0xB1, 0x13));  // a screen of shades: no erase can draw it
    const std::string full = rig.frame();
    EXPECT_EQ(full.starts_with("\x1b[?2026h") && full.ends_with("\x1b[?2026l"), sync);
    EXPECT_EQ(full.find("2026") != std::string::npos, sync);
    EXPECT_EQ(rig.term.sync_frames, sync ? 1 : 0);
    rig.expect_shown();
  }
}

TEST(ScreenWriter, LargeFramesHideTheCursorWhileDrawingWithoutSynchronizedOutput) {
  for (bool sync : {false, true}) {
    SCOPED_TRACE(sync);
    Rig rig = form_rig(ColourDepth::ansi16);
    rig.options.synchronized_output = sync;
    rig.cells.fill(make_cell(0xB1, 0x13));
    const std::string out = rig.frame();
    EXPECT_EQ(out.starts_with("\x1b[?25l"), !sync);
    EXPECT_EQ(out.ends_with("\x1b[?25h"), !sync);
    rig.expect_shown();
  }
}

TEST(ScreenWriter, CursorShapeAndVisibility) {
  struct Case {
    bool linux_console;
    int start;
    const char* shape;
  };
  const Case cases[] = {
      {false, 6, "3 q"}, {false, 0, "1 q"}, {true, 6, "?2c"}, {true, 0, "?8c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    Rig rig;
    rig.options.linux_console = c.linux_console;
    rig.cursor = CursorState{10, 10, true, c.start, 7};
    rig.frame();
    EXPECT_EQ(rig.term.cursor_shape, c.shape);
    rig.expect_shown();
    rig.cursor.visible = false;
    EXPECT_EQ(rig.frame(), "\x1b[?25l");
    rig.cursor.visible = true;
    EXPECT_EQ(rig.frame(), "\x1b[?25h");  // same place and shape
    rig.expect_shown();
  }
}

TEST(ScreenWriter, LargerTerminalShowsTheScreenTopLeftAndTheRestBlank) {
  Rig rig(ColourDepth::ansi16, 40, 120);
  for (auto& g : rig.term.cells) g.cp = U'#';  // what the terminal showed before
  rig.cells.fill(make_cell(0xDB, 0x1E));
  rig.cursor = CursorState{24, 79, true, 0, 7};
  rig.frame();
  rig.expect_shown();
  EXPECT_EQ(rig.term.cp(0, 80), std::uint32_t{' '});
  EXPECT_EQ(rig.term.cp(25, 0), std::uint32_t{' '});
  EXPECT_EQ(rig.term.at(39, 119).bg, -1);
}

TEST(ScreenWriter, TooSmallTerminalGetsTheNoticeAndTheScreenComesBackWhole) {
  Rig rig(ColourDepth::ansi16, 20, 70);
  rig.cells.fill(make_cell('x', 0x1E));
  rig.cursor = CursorState{3, 3, true, 6, 7};
  const std::string out = rig.frame();
  EXPECT_NE(out.find("nodeapp needs a terminal of at least 80 x 24; this one is 70 x 20."), std::string::npos);
  EXPECT_TRUE(rig.term.row_text(0).starts_with("nodeapp needs a terminal of at least 80 x 24; this one is 70 x 20."))
      << rig.term.row_text(0);
  EXPECT_FALSE(rig.term.cursor_visible);
  EXPECT_TRUE(rig.term.errors.empty());
  EXPECT_EQ(rig.frame(), "");  // same size: nothing more

  rig.resize(10, 30);
  rig.frame();
  std::string joined;
  for (int r = 0; r < 10; ++r) {
    const std::string line = rig.term.row_text(r);
    if (line.empty()) continue;
    EXPECT_LE(line.size(), 30u);
    joined += (joined.empty() ? "" : " ") + line;
  }
  EXPECT_EQ(joined, size_notice(30, 10));
  EXPECT_EQ(joined, "nodeapp needs a terminal of at least 80 x 24; this one is 30 x 10. Enlarge it to go on, or press "
                    "Ctrl C or Esc to quit.");

  rig.resize(25, 80);
  rig.frame();
  rig.expect_shown();
}

// The form as start-up opens it (blue screen, the form window's explode, the form drawn), every
// frame written to a terminal of the family.
Rig form_opened_on(TerminalFamily family, Charset charset = Charset::utf8, int rows = 25) {
  FakePlatform pc;
  Screen s(pc);
  pc.video.fill(make_cell(' ', 0x10));
  open_window(s, 2, 3, 22, 75, 3, 2, 2, -1);
  draw_form(s);
  Rig rig(ColourDepth::ansi16, rows, 80, charset, family);
  rig.show_frames(pc.frames);
  rig.cells = pc.video;
  rig.frame();
  rig.expect_shown();
  return rig;
}

// A terminal of 24 rows shows rows 1 to 24, where the form and its shadow stand, with the same
// bytes as one of 25 rows, whose last row stays blue; what is drawn on row 25 later is not sent.
TEST(ScreenWriter, TwentyFourRowsShowAllButTheLastRowWithTheSameBytes) {
  for (TerminalFamily family : kFamilies) {
    SCOPED_TRACE(family_name(family));
    Rig full = form_opened_on(family, Charset::utf8, 25);
    Rig short_one = form_opened_on(family, Charset::utf8, 24);
    EXPECT_EQ(short_one.term.row_text(1).substr(25, 28), "Tarvex Node Application Form");
    EXPECT_EQ(short_one.term.at(23, 10).bg, expected_colour(0, ColourDepth::ansi16));  // the shadow row
    for (Rig* rig : {&full, &short_one}) {
      rig->cursor = CursorState{3, 15, true, 6, 7};
      rig->put(3, 15, "JOHN", 0x1F);
      rig->cursor.col = 19;
    }
    EXPECT_EQ(short_one.frame(), full.frame());
    short_one.expect_shown();
    short_one.put(24, 0, "Hit any key", 0x1F);
    short_one.put(22, 70, "x", 0x1F);
    EXPECT_EQ(short_one.frame().find("Hit"), std::string::npos);
    short_one.expect_shown();
    short_one.cursor = CursorState{24, 11, true, 6, 7};
    short_one.frame();
    short_one.expect_shown();
    EXPECT_EQ(short_one.term.row, 23);
    // Grown back to 25 rows, the whole screen shows again.
    short_one.resize(25, 80);
    short_one.frame();
    short_one.expect_shown();
    EXPECT_EQ(short_one.term.row_text(24), "Hit any key");
  }
}

// A door caller's BBS client on a line of code page 437: the frame's lines and the letters go as
// the PC's own bytes, bright colours as SGR 1 with 30-37 and back only through SGR 0, and the
// bottom-right cell is never written, whatever row 25 holds.
TEST(ScreenWriter, BbsClientGetsThePcsBytesAndItsColours) {
  Rig rig = form_opened_on(TerminalFamily::ansi_bbs, Charset::cp437);
  EXPECT_EQ(rig.term.cp(1, 2), std::uint32_t{0x2554});  // the frame's corner, CP437 0xC9
  EXPECT_EQ(rig.term.at(1, 25).fg, expected_colour(11, ColourDepth::ansi16));  // the title, bright cyan
  rig.put(3, 15, "M\x81LLER", 0x1F);  // u with diaeresis, 0x81
  rig.cursor = CursorState{3, 21, true, 6, 7};
  const std::string typed = rig.frame();
  EXPECT_NE(typed.find("M\x81LLER"), std::string::npos) << testing::PrintToString(typed);
  EXPECT_NE(typed.find(";1m"), std::string::npos) << testing::PrintToString(typed);  // bold for bright
  rig.expect_shown();
  rig.put(3, 15, "J", 0x17);  // bright white to grey: only a reset ends the bold
  rig.cursor.col = 16;
  const std::string grey = rig.frame();
  EXPECT_NE(grey.find("\x1b[0;37;44m"), std::string::npos) << testing::PrintToString(grey);
  rig.expect_shown();
  // Row 25 written to its end: the last cell is left out, and the screen never scrolls.
  rig.put(24, 0, std::string(80, 'x'), 0x1E);
  const std::string last_row = rig.frame();
  EXPECT_EQ(std::count(last_row.begin(), last_row.end(), 'x'), 79) << testing::PrintToString(last_row);
  rig.expect_shown();
  for (const char* sent : {"\x1b(", "\x1b[22", "\x1b[9", "\xe2\x95"})
    EXPECT_EQ((typed + grey + last_row).find(sent), std::string::npos) << sent;
}

// On the console SGR 90-97 also turn bold on and 30-37 leave it on: after the bright cyan title
// the frame would show bright cyan, and the labels after the bright hints white.
TEST(ScreenWriter, ConsoleShowsTheFormInItsOwnColours) {
  for (TerminalFamily family : kFamilies) {
    SCOPED_TRACE(family_name(family));
    const Rig rig = form_opened_on(family);
    EXPECT_EQ(rig.term.at(1, 2).fg, expected_colour(3, ColourDepth::ansi16));    // the frame's corner
    EXPECT_EQ(rig.term.at(1, 60).fg, expected_colour(3, ColourDepth::ansi16));   // after the title
    EXPECT_EQ(rig.term.at(22, 2).fg, expected_colour(3, ColourDepth::ansi16));
    EXPECT_EQ(rig.term.at(3, 4).fg, expected_colour(7, ColourDepth::ansi16));    // "Your Name:"
    EXPECT_EQ(rig.term.at(20, 4).fg, expected_colour(7, ColourDepth::ansi16));   // "Other Network Address:"
    EXPECT_EQ(rig.term.at(1, 25).fg, expected_colour(11, ColourDepth::ansi16));  // the title
  }
}

TEST(ScreenWriter, BrightToNormalColourTakesSgr22OnlyOnTheConsole) {
  struct Case {
    TerminalFamily family;
    std::uint8_t from, to;
    const char* bytes;
  };
  const Case cases[] = {
      {TerminalFamily::xterm, 0x0B, 0x03, "\x1b[36mA\b"},
      {TerminalFamily::linux_console, 0x0B, 0x03, "\x1b[22;36mA\b"},
      {TerminalFamily::xterm, 0x0E, 0x07, "\x1b[37mA\b"},
      {TerminalFamily::linux_console, 0x0E, 0x07, "\x1b[22;37mA\b"},
      {TerminalFamily::linux_console, 0x03, 0x0B, "\x1b[96mA\b"},  // 96 turns bold on itself
      {TerminalFamily::linux_console, 0x0B, 0x0E, "\x1b[93mA\b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(family_name(c.family)) + " " + std::to_string(c.from) + " to " + std::to_string(c.to));
    Rig rig(ColourDepth::ansi16, 25, 80, Charset::utf8, c.family);
    rig.put(6, 10, "A", c.from);
    rig.cursor = CursorState{6, 10, true, 6, 7};
    rig.frame();
    rig.put(6, 10, "A", c.to);
    EXPECT_EQ(rig.frame(), c.bytes);
    rig.expect_shown();
  }
}

// With LANG unset the console gets no DEC graphics (a console in UTF-8 mode ignores ESC ( 0 and
// would show lqqk): its frames are ASCII lines.
TEST(ScreenWriter, ConsoleOutsideUtf8DrawsFramesInAscii) {
  for (Charset charset : {Charset::ascii, Charset::latin1}) {
    SCOPED_TRACE(static_cast<int>(charset));
    const Rig rig = form_opened_on(TerminalFamily::linux_console, charset);
    EXPECT_EQ(rig.term.cp(1, 2), std::uint32_t{'+'});
    EXPECT_EQ(rig.term.cp(1, 3), std::uint32_t{'='});
    EXPECT_EQ(rig.term.cp(2, 2), std::uint32_t{'|'});
    EXPECT_EQ(rig.term.row_text(1).substr(25, 28), "Tarvex Node Application Form");
  }
  Rig rig(ColourDepth::ansi16, 25, 80, Charset::ascii, TerminalFamily::linux_console);
  for (int i = 0; i < 256; ++i) rig.cells[static_cast<std::size_t>(i)] = make_cell(static_cast<std::uint8_t>(i), 0x07);
  EXPECT_EQ(rig.frame().find("\x1b(0"), std::string::npos);
  rig.expect_shown();
  // Elsewhere the line drawing set stays.
  Rig xterm(ColourDepth::ansi16, 25, 80, Charset::ascii, TerminalFamily::xterm);
  xterm.cells = rig.cells;
  EXPECT_NE(xterm.frame().find("\x1b(0"), std::string::npos);
}

// The console draws its cursor in the foreground of the cell under it: the blanks of an untouched
// field (grey on blue) keep grey, however the erase that drew them ran (here after brown text).
TEST(ScreenWriter, ConsoleBlanksKeepTheirForegroundForTheCursor) {
  Rig rig(ColourDepth::ansi16, 25, 80, Charset::utf8, TerminalFamily::linux_console);
  rig.cells.fill(make_cell(' ', 0x10));
  rig.put(3, 4, "Your Name:", 0x16);
  rig.put(3, 15, std::string(30, ' '), 0x17);
  rig.cursor = CursorState{3, 15, true, 6, 7};
  rig.frame();
  rig.expect_shown();
  for (int col = 15; col < 45; ++col) EXPECT_EQ(rig.term.at(3, col).fg, expected_colour(7, ColourDepth::ansi16)) << col;
  // Typed over and erased again, a blank takes the field's foreground back.
  rig.put(3, 15, "J", 0x1E);
  rig.cursor.col = 16;
  rig.frame();
  rig.put(3, 15, " ", 0x17);
  rig.cursor.col = 15;
  rig.frame();
  rig.expect_shown();
  EXPECT_EQ(rig.term.at(3, 15).fg, expected_colour(7, ColourDepth::ansi16));
}

// The console's cursor may be seen even hidden: during the explode it stays where the program
// left it instead of following the drawing, and a shown one is hidden while a frame is drawn.
TEST(ScreenWriter, ConsoleCursorStaysWhereTheProgramLeftIt) {
  Rig rig(ColourDepth::ansi16, 25, 80, Charset::utf8, TerminalFamily::linux_console);
  rig.cells.fill(make_cell(' ', 0x10));
  rig.cursor = CursorState{15, 49, false, 6, 7};
  rig.frame();
  for (int step = 1; step <= 5; ++step) {
    for (int r = 12 - step; r <= 12 + step; ++r)
      for (int c = 39 - 3 * step; c <= 39 + 3 * step; ++c) rig.cells[static_cast<std::size_t>(r * kScreenCols + c)] = make_cell(' ', 0x03);
    rig.frame();
    EXPECT_EQ(rig.term.row, 15);
    EXPECT_EQ(rig.term.col, 49);
  }
  rig.cursor.visible = true;
  rig.frame();
  rig.put(3, 3, "Seen", 0x1E);
  rig.frame();
  EXPECT_EQ(rig.term.drawn_under_shown_cursor, 0);
  rig.expect_shown();
  // Typing at the cursor needs no hiding: a letter stays one byte.
  rig.put(15, 49, "x", 0x1E);
  rig.cursor.col = 50;
  EXPECT_EQ(rig.frame(), "x");
  rig.expect_shown();
}

// Runs of blanks in one colour go as erases where erased cells take the current background,
// as blanks in GNU screen, whose erased cells take the default one.
TEST(ScreenWriter, RunsOfBlanksAreErasedWhereTheTerminalFillsThemInTheirColour) {
  struct Case {
    TerminalFamily family;
    int cols;
    int row, col, len;  // a run of blue blanks on a black screen
    const char* bytes;
  };
  const Case cases[] = {
      {TerminalFamily::xterm, 80, 4, 15, 30, "\x1b[5;16H\x1b[44m\x1b[30X\x1b[H"},
      {TerminalFamily::xterm, 80, 4, 15, 65, "\x1b[5;16H\x1b[44m\x1b[K\x1b[H"},      // to the line's end
      {TerminalFamily::xterm, 100, 4, 15, 65, "\x1b[5;16H\x1b[44m\x1b[65X\x1b[H"},   // not past the screen
      // The console hides its cursor while drawing, however short the frame.
      {TerminalFamily::linux_console, 80, 4, 15, 30, "\x1b[?25l\x1b[5;16H\x1b[44m\x1b[30X\x1b[H\x1b[?25h"},
      {TerminalFamily::xterm, 80, 4, 15, 6, "\x1b[5;16H\x1b[44m \x1b[5b\x1b[H"},   // short: a blank repeated
      {TerminalFamily::linux_console, 80, 4, 15, 6, "\x1b[?25l\x1b[5;16H\x1b[44m      \x1b[H\x1b[?25h"},  // no REP
      {TerminalFamily::screen, 80, 4, 15, 30, "\x1b[?25l\x1b[5;16H\x1b[44m                              \x1b[H\x1b[?25h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(family_name(c.family)) + " " + std::to_string(c.cols) + " cols, " + std::to_string(c.len));
    Rig rig(ColourDepth::ansi16, 25, c.cols, Charset::utf8, c.family);
    rig.cells.fill(make_cell(' ', 0x00));
    rig.cursor = CursorState{0, 0, true, 6, 7};
    rig.frame();
    for (int k = 0; k < c.len; ++k) rig.cells[static_cast<std::size_t>(c.row * kScreenCols + c.col + k)] = make_cell(' ', 0x10);
    EXPECT_EQ(rig.frame(), c.bytes);
    rig.expect_shown();
  }
}

// A frame's line goes as one glyph and REP where the terminal said at start-up that it repeats;
// elsewhere glyph by glyph.
TEST(ScreenWriter, RunsOfOneGlyphAreRepeatedWhereTheTerminalHasRep) {
  for (bool rep : {true, false}) {
    SCOPED_TRACE(rep);
    Rig rig;
    rig.options.repeat_character = rep;
    rig.cells.fill(make_cell(' ', 0x10));
    rig.frame();
    for (int c = 10; c < 60; ++c) rig.cells[static_cast<std::size_t>(3 * kScreenCols + c)] = make_cell(0xCD, 0x13);
    rig.put(3, 30, "Title", 0x1E);
    const std::string out = rig.frame();
    rig.expect_shown();
    if (rep) {
      EXPECT_EQ(out, "\x1b[4;11H\x1b[36m\xe2\x95\x90\x1b[19b\x1b[93mTitle\x1b[36m\xe2\x95\x90\x1b[24b");
    } else {
      EXPECT_EQ(out.find("\x1b[19b"), std::string::npos);
      EXPECT_GT(out.size(), 140u);
    }
  }
}

// Where the terminal has rectangle editing, each step of a window's explode is one fill of what
// it adds to the box, and one side of the frame a copy of the other; elsewhere they are erased
// row by row and drawn. Either way the terminal shows every step of the explode and of the
// implode.
TEST(ScreenWriter, WindowStepsAreRectangleFillsWhereTheTerminalHasThem) {
  struct Box {
    int top, left, bottom, right;  // 1-based, as the fill's parameters
  };
  // The credits screen: rows 10-18, columns 15-64, growing from its centre; the last step adds
  // only its right column.
  const Box boxes[] = {{13, 36, 15, 42}, {12, 33, 16, 45}, {11, 30, 17, 48}, {10, 27, 18, 51}, {10, 24, 18, 54},
                       {10, 21, 18, 57}, {10, 18, 18, 60}, {10, 15, 18, 63}, {10, 64, 18, 64}};
  std::size_t bytes[2] = {0, 0};
  for (TerminalFamily family : {TerminalFamily::vt420, TerminalFamily::xterm}) {
    SCOPED_TRACE(family_name(family));
    FakePlatform pc;
    Screen s(pc);
    pc.video.fill(make_cell(' ', 0x10));
    for (int r = 3; r < 23; ++r) direct_write(s, r, 2 * r + 1, "Vardenholm", 0x10);
    Rig rig(ColourDepth::ansi16, 25, 80, Charset::utf8, family);
    rig.cells = pc.video;
    rig.frame();
    pc.frames.clear();
    open_window(s, 10, 15, 9, 50, 4, 2, 2, 60);
    std::vector<std::string> steps;
    for (const std::string& out : rig.show_frames(pc.frames)) {
      if (!out.empty()) steps.push_back(out);
      bytes[family == TerminalFamily::vt420 ? 0 : 1] += out.size();
    }
    ASSERT_EQ(steps.size(), std::size(boxes));
    for (std::size_t k = 0; k < steps.size(); ++k) {
      const Box& b = boxes[k];
      const std::string fill = "\x1b[32;" + std::to_string(b.top) + ";" + std::to_string(b.left) + ";" +
                               std::to_string(b.bottom) + ";" + std::to_string(b.right) + "$x";
      if (family == TerminalFamily::vt420) {
        EXPECT_EQ(steps[k], (k == 0 ? "\x1b[40m" : "") + fill) << k;
      } else {
        EXPECT_EQ(steps[k].find("$x"), std::string::npos) << k;
      }
    }
    rig.cells = pc.video;  // the frame and the shadow
    const std::string framed = rig.frame();
    rig.expect_shown();
    // One side of the frame is copied from the other once that is drawn.
    EXPECT_EQ(framed.find("\x1b[11;64;17;64;1;11;15;1$v") != std::string::npos, family == TerminalFamily::vt420);
    EXPECT_EQ(framed.find("$v") == std::string::npos, family == TerminalFamily::xterm);
    pc.frames.clear();
    close_window(s, -1);
    rig.show_frames(pc.frames);
    rig.cells = pc.video;
    rig.frame();
    rig.expect_shown();
  }
  EXPECT_LT(bytes[0] * 2, bytes[1]);
}

TEST(ScreenWriter, AScreenClearedToOneColourIsOneErase) {
  for (TerminalFamily family : kFamilies) {
    SCOPED_TRACE(family_name(family));
    Rig rig(ColourDepth::ansi16, 25, 80, Charset::utf8, family);
    rig.cells.fill(make_cell(' ', 0x10));
    const std::string first = rig.frame();
    rig.expect_shown();
    rig.put(10, 10, "Vardenholm", 0x10);
    rig.frame();
    rig.cells.fill(make_cell(' ', 0x07));
    const std::string cleared = rig.frame();
    rig.expect_shown();
    if (family == TerminalFamily::screen) {
      EXPECT_GT(first.size(), 2000u);  // every blue cell written
      EXPECT_GT(cleared.size(), 2000u);
    } else if (family == TerminalFamily::ansi_bbs) {
      // The cursor, which may be seen though hidden, stays where the program left it.
      EXPECT_EQ(first, "\x1b[?25l\x1b[0;44m\x1b[2J\x1b[H");
      EXPECT_EQ(cleared, "\x1b[40m\x1b[2J");
    } else if (family != TerminalFamily::linux_console) {
      EXPECT_EQ(first, "\x1b[?25l\x1b[0;44m\x1b[2J");
      EXPECT_EQ(cleared, "\x1b[40m\x1b[2J");
    } else {
      // In the cells' foreground too, in which the console draws its cursor.
      EXPECT_EQ(first, "\x1b[?25l\x1b[0;30;44m\x1b[2J\x1b[H");
      EXPECT_EQ(cleared, "\x1b[37;40m\x1b[2J");
    }
  }
}

}  // namespace
}  // namespace nodeapp
