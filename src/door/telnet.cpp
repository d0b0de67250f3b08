#include "door/telnet.h"

namespace nodeapp {
namespace {

using namespace telnet;

// Ours: we echo what the caller types and never send go-ahead.
bool supported_here(unsigned char option) {
  return option == kEcho || option == kSuppressGoAhead;
}

// The client's: its window size, and no go-ahead from it either.
bool supported_there(unsigned char option) {
  return option == kNaws || option == kSuppressGoAhead;
}

void send(std::string& replies, unsigned char verb, unsigned char option) {
  replies += static_cast<char>(kIac);
  replies += static_cast<char>(verb);
  replies += static_cast<char>(option);
}

}  // namespace

std::string TelnetDecoder::opening() {
  std::string bytes;
  for (unsigned char option : {kEcho, kSuppressGoAhead}) {
    if (us_[option] != Q::no) continue;
    us_[option] = Q::want_yes;
    send(bytes, kWill, option);
  }
  if (them_[kNaws] == Q::no) {
    them_[kNaws] = Q::want_yes;
    send(bytes, kDo, kNaws);
  }
  return bytes;
}

void TelnetDecoder::feed(std::string_view bytes, std::string& data, std::string& replies) {
  for (char c : bytes) step(static_cast<unsigned char>(c), data, replies);
}

std::optional<WindowSize> TelnetDecoder::take_window_size() {
  std::optional<WindowSize> size = window_size_;
  window_size_.reset();
  return size;
}

bool TelnetDecoder::we_will(unsigned char option) const { return us_[option] == Q::yes; }

bool TelnetDecoder::they_will(unsigned char option) const { return them_[option] == Q::yes; }

void TelnetDecoder::step(unsigned char b, std::string& data, std::string& replies) {
  switch (state_) {
    case State::data:
      if (b == kIac) {
        state_ = State::iac;
      } else {
        in_data(b, data);
      }
      return;
    case State::iac: after_iac(b, data); return;
    case State::option:
      state_ = State::data;
      negotiate(verb_, b, replies);
      return;
    case State::sb_option:
      sb_option_ = b;
      sb_.clear();
      sb_overflow_ = false;
      state_ = State::sb;
      return;
    case State::sb:
      if (b == kIac) {
        state_ = State::sb_iac;
      } else {
        in_subnegotiation(b);
      }
      return;
    case State::sb_iac: after_sb_iac(b, data); return;
  }
}

void TelnetDecoder::in_data(unsigned char b, std::string& data) {
  if (after_cr_) {
    after_cr_ = false;
    if (b == 0 || b == '\n') return;
  }
  data += static_cast<char>(b);
  after_cr_ = b == '\r';
}

void TelnetDecoder::after_iac(unsigned char b, std::string& data) {
  state_ = State::data;
  if (b == kIac) {
    in_data(b, data);
  } else if (b >= kWill) {
    verb_ = b;
    state_ = State::option;
  } else if (b == kSb) {
    state_ = State::sb_option;
  }
  // Any other command (NOP, GA, AYT, a stray SE...) is two bytes and means nothing here.
}

void TelnetDecoder::in_subnegotiation(unsigned char b) {
  if (sb_.size() < kMaxSubnegotiation) {
    sb_ += static_cast<char>(b);
  } else {
    sb_overflow_ = true;
  }
}

// IAC inside a subnegotiation: IAC IAC is a 0xFF of it, IAC SE its end. Any other command means
// the client never ended it: it is dropped and the command read as one.
void TelnetDecoder::after_sb_iac(unsigned char b, std::string& data) {
  if (b == kIac) {
    in_subnegotiation(b);
    state_ = State::sb;
  } else if (b == kSe) {
    end_subnegotiation();
    state_ = State::data;
  } else {
    after_iac(b, data);
  }
}

void TelnetDecoder::end_subnegotiation() {
  if (sb_option_ != kNaws || sb_overflow_ || sb_.size() != 4) return;
  const auto u = [this](std::size_t i) { return static_cast<unsigned char>(sb_[i]); };
  window_size_ = WindowSize{u(0) << 8 | u(1), u(2) << 8 | u(3)};
}

void TelnetDecoder::negotiate(unsigned char verb, unsigned char option, std::string& replies) {
  switch (verb) {
    case kDo: offered(us_[option], option, supported_here(option), kWill, kWont, replies); break;
    case kDont: withdrawn(us_[option], option, kWont, replies); break;
    case kWill: offered(them_[option], option, supported_there(option), kDo, kDont, replies); break;
    case kWont: withdrawn(them_[option], option, kDont, replies); break;
    default: return;
  }
  if (option == kEcho && (verb == kDo || verb == kDont)) echo_refused_ = us_[kEcho] == Q::no;
}

// The other side asks for an option to be on (DO for ours, WILL for its own). An answer to our
// own request needs no reply; a request is agreed to or refused.
void TelnetDecoder::offered(Q& q, unsigned char option, bool accept, unsigned char yes,
                            unsigned char no, std::string& replies) {
  switch (q) {
    case Q::no:
      if (accept) q = Q::yes;
      send(replies, accept ? yes : no, option);
      return;
    case Q::yes: return;
    case Q::want_yes: q = Q::yes; return;
  }
}

// The other side turns an option off or refuses it (DONT, WONT): only a change from on is
// answered, and always agreed to.
void TelnetDecoder::withdrawn(Q& q, unsigned char option, unsigned char no, std::string& replies) {
  if (q == Q::yes) send(replies, no, option);
  q = Q::no;
}

std::string telnet_escape(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    out += c;
    if (static_cast<unsigned char>(c) == kIac) out += c;
    if (c == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) out += '\0';
  }
  return out;
}

}  // namespace nodeapp
