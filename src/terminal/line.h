#pragma once
// The line under the real platform: what carries the bytes between the program and the person at
// the keyboard. A terminal device (tty.h) is one; a door caller's telnet socket is another.
#include <string>
#include <string_view>

namespace nodeapp {

class Line {
 public:
  virtual ~Line() = default;

  // Gives the line back as it was found (modes, and the bytes that undo what the program set).
  // Safe to call more than once.
  virtual void restore() = 0;
  virtual bool is_open() const = 0;
  // Readable when input may be waiting.
  virtual int fd() const = 0;
  // Readable when a signal or the line itself asked for attention (a resize, say).
  virtual int wake_fd() const = 0;
  // True when something asked for attention since the last take_wakeups() (no system call).
  virtual bool wakeup_pending() const = 0;
  // Drains what asked for attention; true when something was waiting.
  virtual bool take_wakeups() = 0;
  // The byte the line's user erases with, which the key decoder takes as Backspace.
  virtual unsigned char verase() const = 0;
  // Rows and columns; false when the line does not say.
  virtual bool size(int& rows, int& cols) const = 0;
  // Appends whatever input is waiting, without blocking. False when the line is gone (hang-up,
  // end of file, a read error).
  virtual bool read_available(std::string& out) = 0;
  // Writes all bytes, waiting for room when the line is slow. False when it is gone.
  virtual bool write_all(std::string_view bytes) = 0;
};

}  // namespace nodeapp
