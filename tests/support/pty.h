#pragma once
// Pseudo-terminals for the tests of the real terminal layer.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

namespace nodeapp::testing_support {

// A pseudo-terminal: the test holds the master side, and one slave descriptor of its own to look
// at the line modes.
struct Pty {
  enum class Reader { reads, stalled };
  // A stalled one is never read unless asked, and its master blocks.
  explicit Pty(Reader reader = Reader::reads) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    slave = ::ptsname(master);
    if (reader == Reader::reads) ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    observer = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
    if (reader == Reader::reads) set_size(25, 80);
    ::tcgetattr(observer, &original);
  }
  ~Pty() {
    if (observer >= 0) ::close(observer);
    if (master >= 0) ::close(master);
  }
  bool ok() const { return master >= 0 && observer >= 0; }

  void set_size(int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ::ioctl(master, TIOCSWINSZ, &ws);
  }
  termios modes() const {
    termios t{};
    ::tcgetattr(observer, &t);
    return t;
  }
  void type(std::string_view bytes) const { ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

  // Everything the program sent until `marker` shows up (the pty passes bytes on asynchronously,
  // so they may take a moment); gives up after a few seconds, returning what came.
  std::string read_until(std::string_view marker) {
    for (int rounds = 0; rounds < 500 && seen.find(marker) == std::string::npos; ++rounds) {
      pollfd pfd{master, POLLIN, 0};
      ::poll(&pfd, 1, 10);
      char buf[4096];
      ssize_t n;
      while ((n = ::read(master, buf, sizeof buf)) > 0) seen.append(buf, static_cast<std::size_t>(n));
    }
    const std::size_t at = seen.find(marker);
    std::string out = at == std::string::npos ? seen : seen.substr(0, at + marker.size());
    seen.erase(0, out.size());
    return out;
  }

  int master = -1;
  int observer = -1;
  std::string slave;
  std::string seen;
  termios original{};
};

inline bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

}  // namespace nodeapp::testing_support
