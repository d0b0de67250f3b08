#pragma once
// Running a piece of a test where permission bits hold. Root passes through them, so as root the
// piece runs in a forked child that has become the unprivileged user 65534 first.
// Windows has no permission bits of this kind: the tests that need them are POSIX ones.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <functional>
#include <optional>

#ifndef _WIN32
namespace nodeapp::testing_support {

// Exit codes of the child that are not results of `fn`.
inline constexpr int kUnprivilegedThrew = 254;
inline constexpr int kUnprivilegedNoSwitch = 255;

// Runs `fn` and returns its result, which must lie in 0..253: in this process for an ordinary user,
// in a child as user and group 65534 for root. The child only runs `fn` and leaves with _exit, so
// nothing of the test (fixtures, temporary folders, output buffers) is torn down or flushed twice.
// Returns nullopt when root could not switch user. A child that throws or dies is a test failure
// and gives -1, a value no `fn` returns.
inline std::optional<int> as_unprivileged(const std::function<int()>& fn) {
  if (geteuid() != 0) return fn();
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(kUnprivilegedNoSwitch);
    try {
      _exit(fn());
    } catch (...) {
      _exit(kUnprivilegedThrew);
    }
  }
  if (pid < 0) {
    ADD_FAILURE() << "cannot fork the unprivileged child";
    return -1;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
    ADD_FAILURE() << "the unprivileged child did not exit normally (status " << status << ")";
    return -1;
  }
  const int code = WEXITSTATUS(status);
  if (code == kUnprivilegedNoSwitch) return std::nullopt;
  if (code == kUnprivilegedThrew) {
    ADD_FAILURE() << "the unprivileged child threw";
    return -1;
  }
  return code;
}

}  // namespace nodeapp::testing_support
#endif
