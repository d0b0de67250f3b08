#pragma once
// A door caller's telnet socket as the real platform's line: the telnet commands are taken out
// of what the caller sends and answered, what the program sends is escaped for telnet, and the
// window size is the one the caller's client reports (NAWS), where it does.
#include <string>
#include <string_view>

#include "door/telnet.h"
#include "terminal/line.h"
#include "terminal/tty.h"

namespace nodeapp {

class TelnetLine final : public Line {
 public:
  // Takes the connected socket: sends the telnet opening (WILL ECHO, WILL SUPPRESS-GO-AHEAD,
  // DO NAWS) and `enter`; `leave` goes out when the line is given back. False with the reason
  // in `error` when the socket cannot be used.
  bool open(int fd, std::string_view enter, std::string_view leave, std::string& error);

  void restore() override { socket_.restore(); }
  bool is_open() const override { return socket_.is_open(); }
  int fd() const override { return socket_.fd(); }
  int wake_fd() const override { return socket_.wake_fd(); }
  bool wakeup_pending() const override { return resized_ || socket_.wakeup_pending(); }
  bool take_wakeups() override;
  // A telnet client sends DEL for Backspace, as xterm does.
  unsigned char verase() const override { return 0x7f; }
  bool size(int& rows, int& cols) const override;
  bool read_available(std::string& out) override;
  bool write_all(std::string_view bytes) override { return socket_.write_all(telnet_escape(bytes)); }

 private:
  Terminal socket_;  // the socket as a terminal without modes: its signals and its restore
  TelnetDecoder decoder_;
  WindowSize size_{};
  bool resized_ = false;
};

}  // namespace nodeapp
