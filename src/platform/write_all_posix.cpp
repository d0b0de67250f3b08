#include "platform/write_all.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace nodeapp {
namespace {

std::int64_t now_ms() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

}  // namespace

bool write_all(int fd, std::string_view bytes, int wait_ms) {
  const std::int64_t deadline = wait_ms < 0 ? -1 : now_ms() + wait_ms;
  const int saved_errno = errno;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) {
      errno = EIO;  // a write that takes nothing would never end
      return false;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    int timeout = -1;
    if (deadline >= 0) {
      const std::int64_t left = deadline - now_ms();
      if (left <= 0) return false;
      timeout = static_cast<int>(left);
    }
    pollfd pfd{fd, POLLOUT, 0};
    if (::poll(&pfd, 1, timeout) < 0 && errno != EINTR) return false;
  }
  errno = saved_errno;
  return true;
}

}  // namespace nodeapp
