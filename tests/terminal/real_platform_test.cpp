#include "terminal/real_platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "form/field_table.h"
#include "platform/keys.h"
#include "screen/screen.h"
#include "screen/window_stack.h"
#include "support/mini_terminal.h"
#include "support/pty.h"
#include "terminal/tty.h"

namespace nodeapp {
namespace {

using testing_support::MiniTerminal;
using testing_support::Pty;
using testing_support::same_modes;
using testing_support::TerminalFamily;

TEST(ClassifyTerminal, ColoursMouseAndConsoleFromTheEnvironment) {
  struct Case {
    const char* term;
    const char* colorterm;
    const char* no_color;
    ColourDepth colour;
    bool linux_console;
    bool mouse;
  };
  const Case cases[] = {
      {"xterm-256color", "", "", ColourDepth::ansi16, false, true},
      {"xterm-256color", "truecolor", "", ColourDepth::truecolor, false, true},
      {"tmux-256color", "24bit", "", ColourDepth::truecolor, false, true},
      {"screen", "", "", ColourDepth::ansi16, false, true},
      {"rxvt-unicode-256color", "", "", ColourDepth::ansi16, false, true},
      {"xterm-kitty", "", "", ColourDepth::ansi16, false, true},
      {"alacritty", "", "", ColourDepth::ansi16, false, true},
      {"linux", "", "", ColourDepth::ansi16, true, false},
      {"dumb", "", "", ColourDepth::monochrome, false, false},
      {"", "", "", ColourDepth::monochrome, false, false},
      {"vt100", "", "", ColourDepth::monochrome, false, true},
      {"vt220", "", "", ColourDepth::monochrome, false, true},
      {"xterm-mono", "", "", ColourDepth::monochrome, false, true},
      {"someterm", "truecolor", "", ColourDepth::truecolor, false, true},
      {"xterm-256color", "truecolor", "1", ColourDepth::monochrome, false, true},
      {"linux", "", "yes", ColourDepth::monochrome, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " / " + c.colorterm + " / " + c.no_color);
    const TerminalKind kind = classify_terminal(TerminalEnvironment{c.term, c.colorterm, c.no_color});
    EXPECT_EQ(kind.colour, c.colour);
    EXPECT_EQ(kind.linux_console, c.linux_console);
    EXPECT_EQ(kind.mouse, c.mouse);
  }
}

// GNU screen leaves erased cells in the default background and, with altscreen off as it comes,
// keeps the program's last screen; the console has no alternate screen. tmux does both as xterm.
TEST(ClassifyTerminal, EraseColourAndAlternateScreenFromTerm) {
  struct Case {
    const char* term;
    bool erase_fills_background;
    bool alternate_screen;
  };
  const Case cases[] = {
      {"xterm-256color", true, true}, {"tmux-256color", true, true},  {"xterm-kitty", true, true},
      {"alacritty", true, true},      {"vte-256color", true, true},   {"screen", false, false},
      {"screen-256color", false, false}, {"screen.xterm-256color", false, false}, {"linux", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    const TerminalKind kind = classify_terminal(TerminalEnvironment{c.term, "", ""});
    EXPECT_EQ(kind.erase_fills_background, c.erase_fills_background);
    EXPECT_EQ(kind.alternate_screen, c.alternate_screen);
  }
}

// Where terminals' keys differ: the decoder's family. Cursor keys go to application mode
// everywhere; the keypad stays numeric everywhere (in application mode PuTTY's would send
// F1-F4's bytes for Num Lock / * -, and with Num Lock off several send digits' codes).
TEST(ClassifyTerminal, KeyFamilyAndKeyboardModesFromTerm) {
  struct Case {
    const char* term;
    KeyFamily keys;
  };
  const Case cases[] = {
      {"xterm-256color", KeyFamily::generic}, {"st-256color", KeyFamily::generic},
      {"tmux-256color", KeyFamily::generic},  {"screen", KeyFamily::generic},
      {"putty", KeyFamily::generic},          {"xterm-kitty", KeyFamily::kitty},
      {"rxvt-unicode-256color", KeyFamily::generic}, {"urxvt", KeyFamily::generic},
      {"linux", KeyFamily::linux_console},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    const TerminalKind kind = classify_terminal({c.term, "", ""});
    EXPECT_EQ(kind.keys, c.keys);
    const std::string enter = enter_sequence(kind);
    const std::string leave = leave_sequence(kind);
    EXPECT_NE(enter.find("\x1b[?1h"), std::string::npos);
    EXPECT_NE(leave.find("\x1b[?1l"), std::string::npos);
    // Neither DECKPAM nor DECKPNM: the keypad's mode is the terminal's own, before and after.
    EXPECT_EQ(enter.find("\x1b="), std::string::npos);
    EXPECT_EQ(leave.find("\x1b>"), std::string::npos);
    // The console sends Alt as Esc anyway and knows no XTSAVE.
    EXPECT_EQ(enter.find("\x1b[?1036h") != std::string::npos, c.keys != KeyFamily::linux_console);
    EXPECT_EQ(leave.find("\x1b[?1036r") != std::string::npos, c.keys != KeyFamily::linux_console);
  }
}

TEST(ClassifyTerminal, LeaveSequenceGivesTheUsersCursorAndScreenBack) {
  const std::string xterm = leave_sequence(classify_terminal({"xterm", "", ""}));
  for (const char* part : {"\x1b[0m", "\x1b[0 q", "\x1b[?25h", "\x1b[?1049l", "\x1b[?1000l", "\x1b[?1006l", "\x1b[?7h"})
    EXPECT_NE(xterm.find(part), std::string::npos) << part;
  const std::string console = leave_sequence(classify_terminal({"linux", "", ""}));
  EXPECT_NE(console.find("\x1b[?0c"), std::string::npos);
  EXPECT_EQ(console.find(" q"), std::string::npos);
}

bool is_raw(const termios& t) {
  return !(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) && !(t.c_iflag & (IXON | ICRNL)) && t.c_cc[VMIN] == 1;
}

// The keyboard modes of a running program: Alt sends Esc + key (mode 1036, the terminal's own
// setting saved first), cursor keys in application mode, the keypad left as it is.
void expect_keyboard_modes_taken(const std::string& sent) {
  for (const char* part : {"\x1b[?1036s\x1b[?1036h", "\x1b[?1h"})
    EXPECT_NE(sent.find(part), std::string::npos) << part;
  EXPECT_EQ(sent.find("\x1b="), std::string::npos);
}

// ... and given back after they were taken: 1036 restored, cursor keys reset.
void expect_keyboard_modes_given_back(const std::string& sent) {
  const std::size_t taken = sent.rfind("\x1b[?1036h");
  ASSERT_NE(taken, std::string::npos);
  for (const char* part : {"\x1b[?1036r", "\x1b[?1l"})
    EXPECT_NE(sent.find(part, taken), std::string::npos) << part;
  EXPECT_EQ(sent.find("\x1b>", taken), std::string::npos);
}

class RealPlatformOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.ok());
    ::alarm(30);  // a wait that never ends fails the run instead of hanging it
  }
  void TearDown() override { ::alarm(0); }

  std::unique_ptr<RealPlatform> open(const TerminalEnvironment& env = {"xterm-256color", "", ""}) {
    std::string error;
    auto pc = open_real_platform_on(pty.slave, env, error);
    EXPECT_TRUE(pc) << error;
    return pc;
  }
  Pty pty;
};

TEST_F(RealPlatformOnPty, TakesTheTerminalRawAndGivesItBackExactly) {
  const termios before = pty.modes();
  EXPECT_FALSE(is_raw(before));
  auto pc = open();
  ASSERT_TRUE(pc);
  EXPECT_TRUE(is_raw(pty.modes()));
  const std::string start = pty.read_until("\x1b[c");
  EXPECT_NE(start.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(start.find("\x1b[?2026$p"), std::string::npos);
  expect_keyboard_modes_taken(start);

  pc->restore();
  EXPECT_TRUE(same_modes(pty.modes(), before));
  const std::string end = pty.read_until("\x1b[?1049l");
  EXPECT_NE(end.find("\x1b[0 q"), std::string::npos);
  expect_keyboard_modes_given_back(start + end);
  pc->restore();  // twice is harmless
  EXPECT_TRUE(same_modes(pty.modes(), before));
}

// With bracketed paste on, the characters that stand for function keys when typed alone are
// only text inside a paste.
TEST_F(RealPlatformOnPty, PasteIsAskedForAndPastedTextIsOnlyTyped) {
  auto pc = open();
  ASSERT_TRUE(pc);
  EXPECT_NE(pty.read_until("\x1b[c").find("\x1b[?2004h"), std::string::npos);
  pty.type("\x1b[200~1\xc2\xb0\xc2\xb1\x1b[201~\xc2\xb0");
  std::vector<std::string> keys;
  while (keys.size() < 4) {
    pc->wait_input();
    while (pc->key_waiting()) keys.push_back(pc->read_key());
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"1", keys::plain(0xF8), keys::plain(0xF1), keys::plain(0xF8)}));
  pc->restore();
  EXPECT_NE(pty.read_until("\x1b[?1049l").find("\x1b[?2004l"), std::string::npos);
}

TEST_F(RealPlatformOnPty, NoTerminalIsAnErrorNotACrash) {
  std::string error;
  EXPECT_EQ(open_real_platform_on("/nonexistent/tty", {"xterm", "", ""}, error), nullptr);
  EXPECT_NE(error.find("no terminal"), std::string::npos) << error;
  error.clear();
  EXPECT_EQ(open_real_platform_on("/dev/null", {"xterm", "", ""}, error), nullptr);
  EXPECT_NE(error.find("not a terminal"), std::string::npos) << error;
}

TEST_F(RealPlatformOnPty, DumbTerminalIsRefusedWithNothingSent) {
  const termios before = pty.modes();
  std::string error;
  EXPECT_EQ(open_real_platform_on(pty.slave, {"dumb", "", ""}, error), nullptr);
  EXPECT_NE(error.find("full-screen terminal"), std::string::npos) << error;
  EXPECT_TRUE(same_modes(pty.modes(), before));
  // Then a terminal that can: the pty keeps bytes in order, so its first ones are the first sent.
  auto pc = open();
  ASSERT_TRUE(pc);
  EXPECT_EQ(pty.read_until("\x1b[?1049h"), "\x1b[?1049h");
}

TEST_F(RealPlatformOnPty, KeysArriveDecodedAndInOrder) {
  auto pc = open();
  ASSERT_TRUE(pc);
  pty.type("a\x1b[A\x03\x1a");  // Ctrl C and Ctrl Z are keys
  std::vector<std::string> keys;
  while (keys.size() < 4) {
    pc->wait_input();
    while (pc->key_waiting()) keys.push_back(pc->read_key());
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"a", keys::kUp, keys::text_of('c', keys::kCtrl), keys::text_of('z', keys::kCtrl)}));
  EXPECT_EQ(pc->read_key(), "");

  pty.type("\x1b");  // a lone Esc becomes the key once its short wait is over
  pc->wait_input();
  EXPECT_EQ(pc->read_key(), keys::kEsc);
}

TEST_F(RealPlatformOnPty, PresentSendsTheScreenAndThenOnlyChanges) {
  auto pc = open();
  ASSERT_TRUE(pc);
  pty.read_until("\x1b[c");
  pc->video.fill(make_cell(' ', 0x10));
  pc->video[0] = make_cell('Q', 0x1E);
  pc->cursor = CursorState{0, 1, true, 6, 7};
  pc->present();
  const std::string first = pty.read_until("\x1b[?25h");
  EXPECT_NE(first.find("Q"), std::string::npos);
  EXPECT_NE(first.find("\x1b[2J"), std::string::npos);

  pc->video[1] = make_cell('R', 0x1E);
  pc->cursor.col = 2;
  pc->bell();  // presents first, then the bell
  EXPECT_EQ(pty.read_until("\a"), "R\a");
}

// The screen the run ends on is sent only where it stays after the program: on the Linux
// console and in GNU screen, which have no alternate screen to leave.
TEST_F(RealPlatformOnPty, TheLastFrameGoesOnlyWhereItStays) {
  for (const char* term : {"xterm-256color", "linux", "screen"}) {
    SCOPED_TRACE(term);
    auto pc = open({term, "", ""});
    ASSERT_TRUE(pc);
    pc->video.fill(make_cell(' ', 0x10));
    pc->present();
    pty.read_until("\x1b[2J");
    pc->video.fill(make_cell('x', 0x07));
    pc->present_last();
    pc->restore();
    const std::string sent = pty.read_until("\x1b[?1049l");
    EXPECT_EQ(sent.find("xxxx") != std::string::npos, std::string(term) != "xterm-256color") << sent;
  }
}

TEST_F(RealPlatformOnPty, ResizeShowsTheNoticeAndThenTheWholeScreen) {
  auto pc = open();
  ASSERT_TRUE(pc);
  pc->video.fill(make_cell('z', 0x07));
  pc->present();
  pty.read_until("zzzz");
  pty.set_size(20, 70);
  ::raise(SIGWINCH);
  EXPECT_EQ(pc->read_key(), "");
  EXPECT_NE(pty.read_until("70 x 20.").find("nodeapp needs a terminal of at least 80 x 24; this one is 70 x 20."),
            std::string::npos);
  pty.set_size(30, 100);
  ::raise(SIGWINCH);
  EXPECT_FALSE(pc->key_waiting());
  const std::string again = pty.read_until(std::string(80, 'z'));
  EXPECT_NE(again.find("\x1b[2J"), std::string::npos);
}

// The platform shows `rows` rows of the screen, and the screen goes out, not the size notice.
void expect_screen_shown(RealPlatform& pc, Pty& pty, int rows) {
  EXPECT_EQ(pc.shown_rows(), rows);
  pc.video.fill(make_cell('z', 0x07));
  pc.present();
  EXPECT_EQ(pty.read_until(std::string(80, 'z')).find("needs a terminal"), std::string::npos);
}

// 80 x 24, the size most terminals open at, shows rows 1 to 24 and takes keys; it shows them
// again after a resize from 25 rows.
TEST_F(RealPlatformOnPty, TwentyFourRowsShowTheScreenAndTakeKeys) {
  pty.set_size(24, 80);
  auto pc = open();
  ASSERT_TRUE(pc);
  expect_screen_shown(*pc, pty, 24);
  pty.type("y");
  pc->wait_input();
  EXPECT_EQ(pc->read_key(), "y");
  pty.set_size(25, 80);
  ::raise(SIGWINCH);
  EXPECT_FALSE(pc->key_waiting());
  EXPECT_EQ(pc->shown_rows(), 25);
  pty.set_size(24, 80);
  ::raise(SIGWINCH);
  EXPECT_FALSE(pc->key_waiting());
  EXPECT_EQ(pc->shown_rows(), 24);
  EXPECT_EQ(pty.read_until(std::string(80, 'z')).find("needs a terminal"), std::string::npos);
  pty.type("n");
  pc->wait_input();
  EXPECT_EQ(pc->read_key(), "n");
}

// Waits for input until the platform ends the run; the status it ends with.
int status_when_the_run_ends(RealPlatform& pc) {
  try {
    for (;;) pc.wait_input();
  } catch (const EndRequest& end) {
    return end.status;
  }
}

// A door session's limits end the run with their own status, each after a warning on the
// bottom row; keys keep the idle time from running out.
TEST_F(RealPlatformOnPty, SessionLimitsEndTheRunAfterAWarning) {
  struct Case {
    SessionLimits limits;
    int status;
    const char* warning;
  };
  const Case cases[] = {
      {{.idle_us = 300'000, .time_left_us = -1, .warning_us = 200'000}, kIdleStatus, "Still there? This session ends in"},
      {{.idle_us = -1, .time_left_us = 300'000, .warning_us = 200'000}, kTimeUpStatus, "Your time is nearly up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    auto pc = open();
    ASSERT_TRUE(pc);
    pc->set_limits(c.limits);
    EXPECT_EQ(status_when_the_run_ends(*pc), c.status);
    EXPECT_NE(pty.read_until(c.warning).find(c.warning), std::string::npos);
    pc->restore();
    pty.read_until("\x1b[?1049l");
  }
}

TEST_F(RealPlatformOnPty, KeysKeepTheIdleTimeFromRunningOut) {
  auto pc = open();
  ASSERT_TRUE(pc);
  pc->set_limits({.idle_us = 2'000'000, .time_left_us = -1, .warning_us = 500'000});
  // A key every 0.1 s for 3 s, far more than the idle time: the run goes on.
  for (int i = 0; i < 30; ++i) {
    pty.type("x");
    ::usleep(100'000);
    while (pc->key_waiting()) EXPECT_EQ(pc->read_key(), "x");
  }
  EXPECT_EQ(status_when_the_run_ends(*pc), kIdleStatus);
}

// A door's pty that the system left without a size (0 x 0) is taken as 80 x 25.
TEST_F(RealPlatformOnPty, NoSizeIsTakenAsTheScreensOwn) {
  pty.set_size(0, 0);
  auto pc = open();
  ASSERT_TRUE(pc);
  expect_screen_shown(*pc, pty, 25);
}

TEST_F(RealPlatformOnPty, KeysTypedBehindTheSizeNoticeAreNotTaken) {
  auto pc = open();
  ASSERT_TRUE(pc);
  pc->present();
  pty.set_size(23, 80);
  ::raise(SIGWINCH);
  EXPECT_EQ(pc->read_key(), "");
  pty.read_until("80 x 23.");
  pty.type("x");
  for (int i = 0; i < 3; ++i) pc->wait_tick_change();  // the byte is read and dropped meanwhile
  EXPECT_FALSE(pc->key_waiting());
  pty.set_size(25, 80);
  ::raise(SIGWINCH);
  pty.type("y");
  pc->wait_input();
  EXPECT_EQ(pc->read_key(), "y");
}

// The notice's way out: Ctrl C or Esc ends the run from any wait, with its own status; the
// terminal is then given back as for any other end.
TEST_F(RealPlatformOnPty, CtrlCAndEscBehindTheSizeNoticeEndTheRun) {
  struct Case {
    const char* typed;
    int status;
  };
  for (const Case c : {Case{"\x03", kCtrlCStatus}, Case{"\x1b", kEscStatus}}) {
    SCOPED_TRACE(c.status);
    const termios before = pty.modes();
    auto pc = open();
    ASSERT_TRUE(pc);
    pc->present();
    pty.set_size(23, 80);
    ::raise(SIGWINCH);
    EXPECT_EQ(pc->read_key(), "");
    EXPECT_NE(pty.read_until("to quit.").find("press Ctrl C or Esc to quit."), std::string::npos);
    pty.type(std::string("x") + c.typed);
    int status = -1;
    try {
      for (;;) pc->wait_tick_change();
    } catch (const EndRequest& end) {
      status = end.status;
    }
    EXPECT_EQ(status, c.status);
    EXPECT_FALSE(pc->key_waiting());  // the x before it was not taken
    pc->restore();
    EXPECT_TRUE(same_modes(pty.modes(), before));
    pty.read_until("\x1b[?1049l");
    pty.set_size(25, 80);
  }
}

TEST_F(RealPlatformOnPty, MouseReportsOnlyWhileAskedFor) {
  auto pc = open();
  ASSERT_TRUE(pc);
  ASSERT_TRUE(pc->mouse_reset());
  pc->mouse_enable(true);
  EXPECT_NE(pty.read_until("\x1b[?1006h").find("\x1b[?1000h"), std::string::npos);
  pty.type("\x1b[<0;11;6M");
  pc->wait_input();
  const MouseState m = pc->mouse_state();
  EXPECT_EQ(m.x, 80);
  EXPECT_EQ(m.y, 40);
  EXPECT_TRUE(m.left);
  EXPECT_FALSE(pc->key_waiting());
  pc->mouse_enable(false);
  EXPECT_NE(pty.read_until("\x1b[?1006l").find("\x1b[?1000l"), std::string::npos);
}

// The form never asks for the mouse: there st's Ctrl Delete (a bare CSI M) is a key at once and
// the letters typed quickly after it are letters; once asked for, the same bytes are a report.
TEST_F(RealPlatformOnPty, BareCsiMIsAKeyWhileTheMouseIsNotAskedFor) {
  auto pc = open();
  ASSERT_TRUE(pc);
  pty.type("\x1b[Mabc");
  std::vector<std::string> keys;
  while (keys.size() < 4) {
    pc->wait_input();
    while (pc->key_waiting()) keys.push_back(pc->read_key());
  }
  EXPECT_EQ(keys, (std::vector<std::string>{keys::text_of(keys::Key::del, keys::kCtrl), "a", "b", "c"}));
  pc->mouse_enable(true);
  pty.type("\x1b[M\x20\x2b\x26");
  pc->wait_input();
  EXPECT_FALSE(pc->key_waiting());
  EXPECT_EQ(pc->mouse_state().x, 80);
  pc->mouse_enable(false);
}

TEST_F(RealPlatformOnPty, APressAndItsReleaseInOneReadAreBothSeen) {
  auto pc = open();
  ASSERT_TRUE(pc);
  pc->mouse_enable(true);
  pty.read_until("\x1b[?1006h");
  pty.type("\x1b[<0;36;14M\x1b[<0;36;14m");
  pc->wait_input();
  const MouseState press = pc->mouse_state();
  EXPECT_TRUE(press.left);
  EXPECT_EQ(press.x, 280);
  EXPECT_EQ(press.y, 104);
  pc->wait_input();  // the release is already waiting: no block
  EXPECT_FALSE(pc->mouse_state().left);
  pc->mouse_enable(false);
}

TEST_F(RealPlatformOnPty, SynchronizedOutputOnlyAfterTheTerminalSaysSo) {
  auto pc = open();
  ASSERT_TRUE(pc);
  pc->video.fill(make_cell('*', 0x1F));
  pc->cursor = CursorState{0, 0, true, 6, 7};
  pc->present();
  const std::string before = pty.read_until("\x1b[?25h");
  EXPECT_NE(before.find("****"), std::string::npos);
  EXPECT_EQ(before.find("\x1b[?2026h"), std::string::npos);
  pty.type("\x1b[?2026;2$y\x1b[?62;22ck");
  pc->wait_input();
  EXPECT_EQ(pc->read_key(), "k");
  pc->video.fill(make_cell('#', 0x1F));
  pc->present();
  const std::string frame = pty.read_until("\x1b[?2026l");
  EXPECT_NE(frame.find("\x1b[?2026h"), std::string::npos);
}

// REP only where the terminal showed at start-up that it repeats: its cursor report after the
// probe says column 3. A report that comes later (a key's look-alike) changes nothing.
TEST_F(RealPlatformOnPty, RepeatOnlyAfterTheTerminalRepeatedTheProbe) {
  for (const std::string reply : {"\x1b[1;3R", "\x1b[1;2R", ""}) {
    SCOPED_TRACE(testing::PrintToString(reply));
    auto pc = open();
    ASSERT_TRUE(pc);
    EXPECT_NE(pty.read_until("\x1b[c").find("\x1b[H\xe2\x94\x80\x1b[b\x1b[6n"), std::string::npos);
    pty.type(reply + "\x1b[?62;22c\x1b[1;3Rk");
    pc->wait_input();
    EXPECT_EQ(pc->read_key(), "k");
    pc->video.fill(make_cell(0xCD, 0x1E));
    pc->present();
    pc->restore();
    const std::string frame = pty.read_until("\x1b[?1049l");
    EXPECT_EQ(frame.find("\xe2\x95\x90\x1b[79b") != std::string::npos, reply == "\x1b[1;3R");
    EXPECT_EQ(frame.find("\xe2\x95\x90\xe2\x95\x90") == std::string::npos, reply == "\x1b[1;3R");
  }
  // Outside UTF-8 there is no probe: its glyph's bytes could be controls there.
  std::string error;
  auto latin1 = open_real_platform_on(pty.slave, {"xterm-256color", "", ""}, error, Charset::latin1);
  ASSERT_TRUE(latin1) << error;
  const std::string queries = pty.read_until("\x1b[c");
  EXPECT_NE(queries.find("\x1b[?2026$p"), std::string::npos);
  EXPECT_EQ(queries.find("\x1b[b"), std::string::npos);
  EXPECT_EQ(queries.find("\x1b[6n"), std::string::npos);
}

// Rectangle fills and copies only after the device attributes listed rectangle editing at a
// VT420's level; either way the windows of a run, opened and closed on the real clock, show
// exactly on a terminal of that kind.
TEST_F(RealPlatformOnPty, RectangleEditingOnlyAfterTheTerminalListsIt) {
  struct Case {
    std::string reply;
    TerminalFamily family;
  };
  const Case cases[] = {
      {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", TerminalFamily::vt420},  // xterm 379
      {"\x1b[?62;1;2;6;9;15;16;22;28c", TerminalFamily::xterm},           // xterm -ti vt220
      {"\x1b[?65;1;9c", TerminalFamily::xterm},                           // VTE
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.reply));
    auto pc = open();
    ASSERT_TRUE(pc);
    pty.read_until("\x1b[c");
    pty.type("\x1b[1;3R" + c.reply + "k");
    pc->wait_input();
    EXPECT_EQ(pc->read_key(), "k");
    Screen s(*pc);
    pc->video.fill(make_cell(' ', 0x10));
    for (int r = 3; r <= 23; ++r) direct_write(s, r, 2 * r + 1, "Vardenholm", 0x10);
    open_window(s, 4, 10, 13, 50, 1, 1, 2, -1);
    open_window(s, 11, 20, 11, 50, 1, 1, 2, -1);
    close_window(s, -1);
    close_window(s, -1);
    open_window(s, 2, 3, 22, 75, 3, 2, 2, -1);
    draw_form(s);
    pc->cursor = CursorState{3, 15, true, 6, 7};
    pc->present();
    const std::string bytes = pty.read_until("\x1b[?25h");
    MiniTerminal term(25, 80);
    term.family = c.family;
    term.feed(bytes);
    EXPECT_TRUE(term.errors.empty()) << term.errors.front();
    EXPECT_LT(testing_support::first_mismatch(term, pc->video, true, ColourDepth::ansi16), 0);
    const bool rectangles = c.family == TerminalFamily::vt420;
    EXPECT_EQ(bytes.find("$x") != std::string::npos, rectangles);
    EXPECT_EQ(bytes.find("$v") != std::string::npos, rectangles);
    pc->restore();
    pty.read_until("\x1b[?1049l");
  }
}

TEST_F(RealPlatformOnPty, MonochromeFromTheEnvironment) {
  auto pc = open({"xterm-256color", "", "1"});
  ASSERT_TRUE(pc);
  EXPECT_TRUE(pc->monochrome());
  EXPECT_EQ(pc->video_mode(), 7);
}

TEST_F(RealPlatformOnPty, TickWaitEndsOnANewTick) {
  auto pc = open();
  ASSERT_TRUE(pc);
  for (int i = 0; i < 3; ++i) {
    const std::uint32_t before = pc->ticks();
    pc->wait_tick_change();
    EXPECT_NE(pc->ticks(), before);
  }
  pty.type("x");
  for (int i = 0; i < 1000 && !pc->key_waiting(); ++i) pc->delay_units(4);
  EXPECT_EQ(pc->read_key(), "x");  // typed during the delays, kept
}

// The terminal is given back when a signal ends or stops the process. Each case runs in a child
// that takes the terminal and then gets the signal.
enum class Ending { signal_from_outside, raised_inside };
struct SignalCase {
  int sig;
  Ending how;
};

class TerminalRestoreOnSignal : public ::testing::TestWithParam<SignalCase> {};

pid_t start_child(const Pty& pty, int ready_pipe[2], bool raise_at_once, int sig) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::close(ready_pipe[0]);
  rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  Terminal term;
  std::string error;
  if (!term.open(pty.slave, classify_terminal({"xterm", "", ""}), error)) ::_exit(3);
  [[maybe_unused]] ssize_t n = ::write(ready_pipe[1], "R", 1);
  if (raise_at_once) {
    if (sig == SIGABRT) std::abort();
    ::raise(sig);
  }
  for (;;) ::pause();
}

TEST_P(TerminalRestoreOnSignal, ModesAndScreenComeBack) {
  const SignalCase c = GetParam();
  Pty pty;
  ASSERT_TRUE(pty.ok());
  const termios before = pty.modes();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = start_child(pty, ready, c.how == Ending::raised_inside, c.sig);
  ASSERT_GT(pid, 0);
  ::close(ready[1]);
  char r = 0;
  ASSERT_EQ(::read(ready[0], &r, 1), 1);
  ::close(ready[0]);
  if (c.how == Ending::signal_from_outside) {
    EXPECT_TRUE(is_raw(pty.modes()));
    ::kill(pid, c.sig);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Under AddressSanitizer a fault ends with its report and exit status instead of the signal.
  const bool sanitizer_report = WIFEXITED(status) && WEXITSTATUS(status) != 0 && c.sig == SIGSEGV;
  EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == c.sig) || sanitizer_report) << status;
  EXPECT_TRUE(same_modes(pty.modes(), before));
  const std::string sent = pty.read_until("\x1b[?1049l");
  EXPECT_NE(sent.find("\x1b[?25h"), std::string::npos);
  expect_keyboard_modes_given_back(sent);
}

// exit() on the failure path, with no restore called: the exit hook gives the terminal back.
TEST(TerminalExit, ExitWithoutRestoreGivesTheTerminalBack) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  const termios before = pty.modes();
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    static Terminal term;  // never destroyed: only the exit hook can restore
    std::string error;
    if (!term.open(pty.slave, classify_terminal({"xterm", "", ""}), error)) ::_exit(3);
    std::exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_TRUE(same_modes(pty.modes(), before));
  const std::string sent = pty.read_until("\x1b[?1049l");
  expect_keyboard_modes_taken(sent);
  expect_keyboard_modes_given_back(sent);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalRestoreOnSignal,
                         ::testing::Values(SignalCase{SIGTERM, Ending::signal_from_outside},
                                           SignalCase{SIGHUP, Ending::signal_from_outside},
                                           SignalCase{SIGINT, Ending::signal_from_outside},
                                           SignalCase{SIGSEGV, Ending::raised_inside},
                                           SignalCase{SIGABRT, Ending::raised_inside}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                           return std::string(sigabbrev_np(info.param.sig));
                         });

TEST(TerminalStop, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  const termios before = pty.modes();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = start_child(pty, ready, false, 0);
  ASSERT_GT(pid, 0);
  ::close(ready[1]);
  char r = 0;
  ASSERT_EQ(::read(ready[0], &r, 1), 1);
  ::close(ready[0]);
  pty.read_until("\x1b[?7l");

  ::kill(pid, SIGTSTP);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
  EXPECT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(same_modes(pty.modes(), before));
  expect_keyboard_modes_given_back(pty.read_until("\x1b[?1049l"));

  ::kill(pid, SIGCONT);
  EXPECT_NE(pty.read_until("\x1b[?1049h").find("\x1b[?1049h"), std::string::npos);
  expect_keyboard_modes_taken(pty.read_until("\x1b[?1h"));
  EXPECT_TRUE(is_raw(pty.modes()));

  ::kill(pid, SIGTERM);
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_TRUE(same_modes(pty.modes(), before));
}

}  // namespace
}  // namespace nodeapp
