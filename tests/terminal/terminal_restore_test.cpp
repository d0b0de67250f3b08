// How the terminal is given back when things go wrong: modes checked, a reader that stopped,
// handlers that someone else installed after ours.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/write_all.h"
#include "support/pty.h"
#include "terminal/tty.h"

namespace nodeapp {
namespace {

using testing_support::Pty;
using testing_support::same_modes;

// Writes to the terminal until it takes no more (its descriptor does not block).
void fill_output(int fd) {
  const std::string chunk(4096, 'x');
  while (::write(fd, chunk.data(), chunk.size()) > 0) {
  }
  while (::write(fd, "x", 1) > 0) {
  }
}

class TerminalRestore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.ok());
    ::alarm(30);  // a restore that hangs fails the run instead of hanging it
  }
  void TearDown() override { ::alarm(0); }
  Pty pty{Pty::Reader::stalled};
};

// The one write loop: everything goes out where there is room; a reader that takes nothing is
// given up on once the wait is over, with EAGAIN, and a closed reader is an error.
TEST(WriteAll, WritesEverythingOrGivesUp) {
  int p[2];
  ASSERT_EQ(::pipe2(p, O_NONBLOCK), 0);
  const std::string big(200000, 'z');  // more than a pipe holds
  EXPECT_TRUE(write_all(p[1], "hello", 0));
  char got[8]{};
  ASSERT_EQ(::read(p[0], got, sizeof got), 5);
  EXPECT_STREQ(got, "hello");
  EXPECT_FALSE(write_all(p[1], big, 20));
  EXPECT_EQ(errno, EAGAIN);
  ::close(p[0]);
  const auto old = std::signal(SIGPIPE, SIG_IGN);
  EXPECT_FALSE(write_all(p[1], "x", kWaitForever));
  EXPECT_EQ(errno, EPIPE);
  std::signal(SIGPIPE, old);
  ::close(p[1]);
}

TEST(RawModes, ReadBackModesMustHaveEveryRawSetting) {
  termios cooked{};
  cooked.c_iflag = ICRNL | IXON | BRKINT;
  cooked.c_oflag = OPOST;
  cooked.c_lflag = ECHO | ICANON | ISIG | IEXTEN;
  cooked.c_cflag = CS7 | PARENB;
  cooked.c_cc[VMIN] = 0;
  EXPECT_FALSE(in_raw_mode(cooked));
  const termios raw = raw_modes(cooked);
  EXPECT_TRUE(in_raw_mode(raw));

  struct Case {
    const char* what;
    void (*spoil)(termios&);
  } cases[] = {
      {"echo", [](termios& t) { t.c_lflag |= ECHO; }},
      {"line editing", [](termios& t) { t.c_lflag |= ICANON; }},
      {"signal keys", [](termios& t) { t.c_lflag |= ISIG; }},
      {"flow control", [](termios& t) { t.c_iflag |= IXON; }},
      {"CR to LF", [](termios& t) { t.c_iflag |= ICRNL; }},
      {"output processing", [](termios& t) { t.c_oflag |= OPOST; }},
      {"7-bit characters", [](termios& t) { t.c_cflag = (t.c_cflag & ~CSIZE) | CS7; }},
      {"parity", [](termios& t) { t.c_cflag |= PARENB; }},
      {"reads that wait for more", [](termios& t) { t.c_cc[VMIN] = 4; }},
      {"reads with a timer", [](termios& t) { t.c_cc[VTIME] = 1; }},
  };
  for (const Case& c : cases) {
    termios t = raw;
    c.spoil(t);
    EXPECT_FALSE(in_raw_mode(t)) << c.what;
  }
}

TEST_F(TerminalRestore, RestoreEndsAndResetsTheModesWhenTheReaderHasStopped) {
  Terminal term;
  std::string error;
  ASSERT_TRUE(term.open(pty.slave, classify_terminal({"xterm", "", ""}), error)) << error;
  EXPECT_TRUE(in_raw_mode(pty.modes()));
  fill_output(term.fd());
  term.restore();  // the leave sequence cannot go out; the restore gives up on it
  EXPECT_FALSE(term.is_open());
  EXPECT_TRUE(same_modes(pty.modes(), pty.original));
}

TEST_F(TerminalRestore, SigtermWithAStalledReaderEndsTheProgramWithTheModesBack) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(ready[0]);
    Terminal term;
    std::string error;
    if (!term.open(pty.slave, classify_terminal({"xterm", "", ""}), error)) ::_exit(3);
    fill_output(term.fd());
    [[maybe_unused]] ssize_t n = ::write(ready[1], "R", 1);
    // Blocked in a frame that cannot go out, as a program on a frozen session is.
    term.write_all(std::string(65536, 'y'));
    ::_exit(4);
  }
  ::close(ready[1]);
  char r = 0;
  ASSERT_EQ(::read(ready[0], &r, 1), 1);
  ::close(ready[0]);
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(same_modes(pty.modes(), pty.original));
}

void foreign_handler(int) {}

TEST_F(TerminalRestore, HandlersComeBackOnlyWhereOursStillStand) {
  struct sigaction term_before {}, winch_before {};
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &term_before), 0);
  ASSERT_EQ(::sigaction(SIGWINCH, nullptr, &winch_before), 0);

  Terminal term;
  std::string error;
  ASSERT_TRUE(term.open(pty.slave, classify_terminal({"xterm", "", ""}), error)) << error;
  // Someone installs a handler of their own after ours.
  struct sigaction foreign {};
  foreign.sa_handler = foreign_handler;
  sigemptyset(&foreign.sa_mask);
  ASSERT_EQ(::sigaction(SIGWINCH, &foreign, nullptr), 0);
  term.restore();

  struct sigaction term_after {}, winch_after {};
  ::sigaction(SIGTERM, nullptr, &term_after);
  ::sigaction(SIGWINCH, nullptr, &winch_after);
  EXPECT_EQ(term_after.sa_handler, term_before.sa_handler);  // ours stood: the one of before
  EXPECT_EQ(winch_after.sa_handler, &foreign_handler);      // theirs stays theirs
  ::sigaction(SIGWINCH, &winch_before, nullptr);
}

}  // namespace
}  // namespace nodeapp
