// Every mode the program switches on a terminal is switched off again, whether it ends, is
// ended by a signal or is stopped; and a resize wakes a wait that has begun.
#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "terminal/real_platform.h"
#include "terminal/tty.h"
#include "support/pty.h"
#include "support/terminal_modes.h"

namespace nodeapp {
namespace {

using testing_support::modes_left_on;
using testing_support::Pty;
using testing_support::same_modes;
using Left = std::vector<std::string>;

// The reader of the tests below sees what is left on.
TEST(ModesLeftOn, ReadsWhatAStreamLeavesOn) {
  struct Case {
    const char* sent;
    Left left;
  } cases[] = {
      {"", {}},
      {"\x1b[?1049h\x1b[?2004h\x1b[?1000;1006h", {"?1049", "?2004", "?1000", "?1006"}},
      {"\x1b[?1049h\x1b[?1049l\x1b[?1000;1006h\x1b[?1000;1006l", {}},
      {"\x1b[?7l\x1b[?25l", {"?7", "?25"}},
      {"\x1b[?7l\x1b[?25l\x1b[?25h\x1b[?7h", {}},
      {"\x1b[?1036h\x1b[?1036r", {"?1036"}},  // never saved
      {"\x1b[?1036s\x1b[?1036h", {"?1036"}},  // never restored
      {"\x1b[?1036s\x1b[?1036h\x1b[?1036r", {}},
      {"\x1b[3 q", {"cursor shape"}},
      {"\x1b[3 q\x1b[0 q", {}},
      {"\x1b[?8c", {"cursor shape"}},
      {"\x1b[?8c\x1b[?0c\x1b[c", {}},
      {"\x1b[0;1;36mx", {"attributes"}},
      {"\x1b[0;1;36mx\x1b[0m", {}},
      {"\x1b(0q", {"charset"}},
      {"\x1b(0q\x1b(B", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    EXPECT_EQ(modes_left_on(c.sent), c.left);
  }
}

// A signal can come in the middle of a frame: whatever it left half-sent (attributes, the
// line-drawing set, synchronized output, a cursor shape), the leave sequence gives back.
TEST(ModesLeftOn, LeaveSequenceEndsWhatAnyFrameCanLeaveOn) {
  for (const char* term : {"xterm-256color", "linux"}) {
    SCOPED_TRACE(term);
    const TerminalKind kind = classify_terminal({term, "", ""});
    const std::string half_frame = std::string(kMouseOn) + "\x1b[?2026h\x1b[?25l\x1b[0;1;36;41m\x1b(0qqq" +
                                   (kind.linux_console ? "\x1b[?2c" : "\x1b[3 q");
    EXPECT_EQ(modes_left_on(enter_sequence(kind) + half_frame + leave_sequence(kind)), Left{});
  }
}

// Switches on everything the program ever switches on: the modes of the start, the mouse (where
// there is one), a frame in colour with line drawing, the cursor shown in its block shape.
void switch_everything_on(RealPlatform& pc) {
  pc.mouse_enable(true);
  pc.video.fill(make_cell(0xC4, 0x3B));  // a frame's line, cyan on bright
  pc.cursor = CursorState{5, 5, true, 0, 7};
  pc.present();
}

// The last thing switch_everything_on sends.
std::string_view block_cursor(const char* term) { return term[0] == 'l' ? "\x1b[?8c" : "\x1b[1 q"; }

class ModesGivenBack : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.ok());
    ::alarm(30);  // a wait that never ends fails the run instead of hanging it
  }
  void TearDown() override { ::alarm(0); }
  Pty pty;
};

TEST_P(ModesGivenBack, AtTheEnd) {
  const termios before = pty.modes();
  std::string error;
  auto pc = open_real_platform_on(pty.slave, {GetParam(), "", ""}, error);
  ASSERT_TRUE(pc) << error;
  switch_everything_on(*pc);
  const std::string during = pty.read_until(block_cursor(GetParam()));
  EXPECT_FALSE(modes_left_on(during).empty());
  pc->restore();
  const std::string sent = during + pty.read_until("\x1b[?1049l");
  EXPECT_EQ(modes_left_on(sent), Left{});
  EXPECT_TRUE(same_modes(pty.modes(), before));
}

// In a child that has switched everything on and then gets the signal.
void expect_given_back_on_signal(Pty& pty, const char* term, int sig) {
  SCOPED_TRACE(sigabbrev_np(sig));
  const termios before = pty.modes();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(ready[0]);
    rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    std::string error;
    auto pc = open_real_platform_on(pty.slave, {term, "", ""}, error);
    if (!pc) ::_exit(3);
    switch_everything_on(*pc);
    [[maybe_unused]] ssize_t n = ::write(ready[1], "R", 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char r = 0;
  ASSERT_EQ(::read(ready[0], &r, 1), 1);
  ::close(ready[0]);
  const std::string during = pty.read_until(block_cursor(term));
  EXPECT_FALSE(modes_left_on(during).empty());
  ::kill(pid, sig);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
  if (sig == SIGTSTP) {
    EXPECT_TRUE(WIFSTOPPED(status)) << status;
  } else {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
  }
  EXPECT_EQ(modes_left_on(during + pty.read_until("\x1b[?1049l")), Left{});
  EXPECT_TRUE(same_modes(pty.modes(), before));
  if (sig == SIGTSTP) {
    ::kill(pid, SIGKILL);
    ::kill(pid, SIGCONT);
    ::waitpid(pid, &status, 0);
  }
}

TEST_P(ModesGivenBack, OnASignal) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGTSTP}) {
    expect_given_back_on_signal(pty, GetParam(), sig);
    pty.seen.clear();
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, ModesGivenBack, ::testing::Values("xterm-256color", "linux"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param[0] == 'x' ? "xterm" : "linux");
                         });

// A resize (and a continue after a stop) writes to the wake pipe, so that a wait that is about
// to begin when the signal comes still ends: the flag alone would be seen only after the wait.
TEST(WakeUp, ResizeAndContinueWakeTheWait) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  Terminal term;
  std::string error;
  ASSERT_TRUE(term.open(pty.slave, classify_terminal({"xterm", "", ""}), error)) << error;
  for (int sig : {SIGWINCH, SIGCONT}) {
    SCOPED_TRACE(sigabbrev_np(sig));
    term.take_wakeups();
    pollfd wake{term.wake_fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&wake, 1, 0), 0);
    ::raise(sig);
    EXPECT_TRUE(term.wakeup_pending());
    EXPECT_EQ(::poll(&wake, 1, 0), 1);
  }
  term.restore();
}

}  // namespace
}  // namespace nodeapp
