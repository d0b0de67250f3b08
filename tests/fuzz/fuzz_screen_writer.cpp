// The screen writer: whatever the cells, cursor, blink phase, terminal size and terminal
// family, its bytes hold no raw control byte, and replayed through the test terminal they show
// the cells (exactly in UTF-8, as well as the charset allows in the others).
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "support/mini_terminal.h"
#include "terminal/screen_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nodeapp;
  if (size < 1) return 0;
  std::size_t at = 0;
  auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };

  WriterOptions options;
  const std::uint8_t setup = next();
  options.colour = static_cast<ColourDepth>(setup % 3);
  const auto family = (setup & 4) != 0    ? testing_support::TerminalFamily::linux_console
                     : (setup & 0x20) != 0 ? testing_support::TerminalFamily::screen
                     : (setup & 0x40) != 0 ? testing_support::TerminalFamily::vt420
                     : (setup & 0x80) != 0 ? testing_support::TerminalFamily::ansi_bbs
                                           : testing_support::TerminalFamily::xterm;
  testing_support::set_family(options, family);
  options.charset = static_cast<Charset>((setup >> 3) % 4);
  // A BBS client's line is code page 437 where the others would be Latin-9.
  if (family == testing_support::TerminalFamily::ansi_bbs && options.charset == Charset::latin9)
    options.charset = Charset::cp437;
  testing_support::MiniTerminal term(kScreenRows, kScreenCols);
  term.charset = options.charset;
  term.family = family;
  TerminalView view;
  std::array<Cell, kScreenCells> cells;
  cells.fill(make_cell(' ', 0x07));
  CursorState cursor;
  bool blink_visible = true;

  // Each frame: a control byte, then edits of (place, length, character, attribute).
  for (int frame = 0; frame < 64 && at < size; ++frame) {
    const std::uint8_t control = next();
    options.synchronized_output = (control & 1) != 0;
    if (control & 2) blink_visible = !blink_visible;
    if (control & 4) cursor.visible = !cursor.visible;
    if (control & 8) {
      cursor.row = next() % kScreenRows;
      cursor.col = next() % kScreenCols;
    }
    if (control & 16) cursor.start = cursor.start == 0 ? 6 : 0;
    if ((control & 0xE0) == 0xE0) {
      // A resize: the terminal's content is no longer known, and it may now be too small.
      const int rows = 20 + next() % 12;
      const int cols = 70 + next() % 40;
      term.resize(rows, cols);
      view = TerminalView{};
    }
    const int edits = next() % 16;
    for (int e = 0; e < edits; ++e) {
      const int place = (next() << 8 | next()) % kScreenCells;
      const int len = 1 + next() % 16;
      const std::uint8_t ch = next();
      const std::uint8_t attr = next();
      for (int k = 0; k < len && place + k < kScreenCells; ++k)
        cells[static_cast<std::size_t>(place + k)] = make_cell(static_cast<std::uint8_t>(ch + k), attr);
    }
    const std::string out = write_frame(view, FrameInput{cells, cursor, blink_visible, term.rows, term.cols}, options);
    term.feed(out);
    FUZZ_CHECK(term.errors.empty());
    FUZZ_CHECK(term.sync_depth == 0);
    if (term.rows >= kScreenRows && term.cols >= kScreenCols) {
      FUZZ_CHECK(testing_support::first_mismatch(term, cells, blink_visible, options.colour) < 0);
      FUZZ_CHECK(term.cursor_visible == cursor.visible);
      if (cursor.visible) FUZZ_CHECK(term.row == cursor.row && term.col == cursor.col);
      // The console's cursor stays where the program left it, shown or not.
      if (options.linux_console) FUZZ_CHECK(term.row == cursor.row && term.col == cursor.col);
    }
  }
  return 0;
}
