#include "platform/write_all.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/host_text.h"
#include "platform/utf8.h"

namespace nodeapp {
namespace {

// The bytes of a UTF-8 character cut off at the end of the last write to a console, by stream.
std::string g_console_rest[3];

// A console takes text as UTF-16, whatever its code page; the bytes are UTF-8.
bool write_console(HANDLE h, std::string& rest, std::string_view bytes) {
  std::string text = rest + std::string(bytes);
  // A character cut off at the end waits for the rest of its bytes.
  const std::size_t keep = utf8_cut_tail(text);
  rest = text.substr(text.size() - keep);
  text.resize(text.size() - keep);
  const std::wstring wide = wide_from_utf8(text);
  std::size_t done = 0;
  while (done < wide.size()) {
    DWORD written = 0;
    if (!WriteConsoleW(h, wide.data() + done, static_cast<DWORD>(wide.size() - done), &written, nullptr) ||
        written == 0) {
      errno = EIO;
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace

bool write_all(int fd, std::string_view bytes, int /*wait_ms*/) {
  const int saved_errno = errno;
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return false;
  }
  DWORD mode = 0;
  if (fd >= 0 && fd <= 2 && GetConsoleMode(h, &mode)) {
    if (!write_console(h, g_console_rest[fd], bytes)) return false;
    errno = saved_errno;
    return true;
  }
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    if (!WriteFile(h, bytes.data(), chunk, &written, nullptr) || written == 0) {
      errno = GetLastError() == ERROR_NO_DATA || GetLastError() == ERROR_BROKEN_PIPE ? EPIPE : EIO;
      return false;
    }
    bytes.remove_prefix(written);
  }
  errno = saved_errno;
  return true;
}

}  // namespace nodeapp
