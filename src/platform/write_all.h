#pragma once
// The one loop that writes a buffer to a file descriptor: a terminal, a pipe or a file.
// Async-signal-safe, so the signal handlers use it too.
#include <string_view>

namespace nodeapp {

// Waits as long as the reader needs (a slow terminal); never used where a hang would be wrong.
inline constexpr int kWaitForever = -1;

// Writes every byte, again after EINTR and, on a non-blocking descriptor, after waiting for room.
// `wait_ms` bounds the time spent waiting for room in all (kWaitForever: no bound). False on an
// error or when the time is up; the bytes may then be partly written.
bool write_all(int fd, std::string_view bytes, int wait_ms);

}  // namespace nodeapp
