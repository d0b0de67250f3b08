#include "terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "support/mini_terminal.h"

namespace nodeapp {
namespace {

using Cells = std::array<Cell, kScreenCells>;

using testing_support::expected_colour;
using testing_support::MiniTerminal;
using testing_support::shows;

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
               Charset charset = Charset::utf8)
      : term(rows, cols) {
    options.colour = depth;
    options.charset = charset;
    term.charset = charset;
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
      EXPECT_EQ(term.row, cursor.row);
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
      for (char letter : std::string("HN")) {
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
  // From row 4, column 22 (0-based), where form_rig leaves the cursor.
  const Case cases[] = {
      {4, 23, "\x1b[C"},          {4, 18, "\x1b[4D"},   {4, 1, "\x1b[2G"},      {5, 22, "\x1b[B"},
      {8, 22, "\x1b[4B"},         {0, 22, "\x1b[d"},   {0, 0, "\x1b[H"},       {5, 23, "\x1b[B\x1b[C"},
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
      {0x1C, "\x1b[91mA\x1b[D"},
      {0x4E, "\x1b[41mA\x1b[D"},
      {0x4C, "\x1b[91;41mA\x1b[D"},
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
  for (Charset charset : {Charset::utf8, Charset::latin1, Charset::ascii}) {
    for (ColourDepth depth : kDepths) {
      for (bool phase : {true, false}) {
        SCOPED_TRACE(std::string(depth_name(depth)) + (phase ? " shown" : " hidden") + " charset " +
                     std::to_string(static_cast<int>(charset)));
        for (int first = 0; first < 65536; first += kScreenCells) {
          Rig rig(depth, 25, 80, charset);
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

// Frame after frame of random edits, cursor changes, blink phases and resizes: the terminal
// always ends up showing what the cells say.
TEST(ScreenWriter, RandomFramesKeepTheTerminalInStep) {
  std::mt19937 rng(20240611);
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const std::uint8_t attrs[] = {0x07, 0x10, 0x1E, 0x70, 0x8E, 0x01, 0x00, 0x0F, 0x4C, 0x30, 0x87, 0x08};
  for (Charset charset : {Charset::utf8, Charset::latin1, Charset::ascii}) {
    for (ColourDepth depth : kDepths) {
      SCOPED_TRACE(std::string(depth_name(depth)) + " charset " + std::to_string(static_cast<int>(charset)));
      Rig rig(depth, 25, 80, charset);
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
        if (pick(40) == 0) rig.resize(25 + pick(3), 80 + pick(3) * 20);
        rig.frame();
        rig.expect_shown();
        if (::testing::Test::HasFailure()) return;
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
    rig.cells.fill(make_cell(' ', 0x10));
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
  EXPECT_NE(out.find("nodeapp needs a terminal of 80 x 25; this one is 70 x 20."), std::string::npos);
  EXPECT_TRUE(rig.term.row_text(0).starts_with("nodeapp needs a terminal of 80 x 25; this one is 70 x 20."))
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
  EXPECT_EQ(joined, "nodeapp needs a terminal of 80 x 25; this one is 30 x 10. Enlarge it to go on, or press "
                    "Ctrl C or Esc to quit.");

  rig.resize(25, 80);
  rig.frame();
  rig.expect_shown();
}

}  // namespace
}  // namespace nodeapp
