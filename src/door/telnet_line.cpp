#include "door/telnet_line.h"

namespace nodeapp {

bool TelnetLine::open(int fd, std::string_view enter, std::string_view leave, std::string& error) {
  return socket_.open_socket(fd, decoder_.opening() + telnet_escape(enter), telnet_escape(leave), error);
}

bool TelnetLine::take_wakeups() {
  const bool resized = resized_;
  resized_ = false;
  return socket_.take_wakeups() || resized;
}

bool TelnetLine::size(int& rows, int& cols) const {
  if (size_.rows <= 0 || size_.columns <= 0) return false;
  rows = size_.rows;
  cols = size_.columns;
  return true;
}

bool TelnetLine::read_available(std::string& out) {
  std::string raw;
  if (!socket_.read_available(raw)) return false;
  std::string replies;
  decoder_.feed(raw, out, replies);
  // Answers to the client's negotiation go as they are: they are telnet already.
  if (!replies.empty() && !socket_.write_all(replies)) return false;
  if (const std::optional<WindowSize> size = decoder_.take_window_size()) {
    size_ = *size;
    resized_ = true;
  }
  return true;
}

}  // namespace nodeapp
