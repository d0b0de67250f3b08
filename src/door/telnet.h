#pragma once
// Telnet for a door that holds the caller's socket itself. Pure: bytes in, bytes out; the
// caller does the reads and writes.
//
// The decoder takes the bytes as they are read (a command may be split across reads at any
// byte) and gives the data bytes, without the commands, and the replies to write back. Enter
// from the caller (CR NUL, CR LF or a bare CR) is one CR. Options are negotiated as RFC 1143
// advises: a reply only when an option's state changes, so two sides never answer each
// other's answers for ever. We offer ECHO and SUPPRESS-GO-AHEAD (the client then neither
// echoes locally nor waits for line ends) and ask for NAWS (the window size); of the client's
// options NAWS and SUPPRESS-GO-AHEAD are taken, every other offer or request is refused.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nodeapp {

namespace telnet {
constexpr unsigned char kSe = 240;
constexpr unsigned char kSb = 250;
constexpr unsigned char kWill = 251;
constexpr unsigned char kWont = 252;
constexpr unsigned char kDo = 253;
constexpr unsigned char kDont = 254;
constexpr unsigned char kIac = 255;

constexpr unsigned char kEcho = 1;
constexpr unsigned char kSuppressGoAhead = 3;
constexpr unsigned char kNaws = 31;
}  // namespace telnet

// NAWS's size; 0 where the client does not know it.
struct WindowSize {
  int columns = 0;
  int rows = 0;
  bool operator==(const WindowSize&) const = default;
};

class TelnetDecoder {
 public:
  // Subnegotiations longer than this are swallowed, not kept.
  static constexpr std::size_t kMaxSubnegotiation = 64;

  // The bytes that open the session, to be written before anything else: IAC WILL ECHO,
  // IAC WILL SUPPRESS-GO-AHEAD, IAC DO NAWS. The decoder takes the answers to them as answers.
  std::string opening();

  // Bytes as read: the data bytes are appended to `data`, the replies to write to `replies`.
  void feed(std::string_view bytes, std::string& data, std::string& replies);

  // The window size the client last sent since the last call, if it sent one.
  std::optional<WindowSize> take_window_size();

  // Whether an option is on: ours (we echo, we suppress go-ahead) and the client's (it sends
  // its size).
  bool we_will(unsigned char option) const;
  bool they_will(unsigned char option) const;
  // The client refused our echo (DONT ECHO): it will echo what it sends itself.
  bool echo_refused() const { return echo_refused_; }

 private:
  // An option's state on one side, as RFC 1143 names them. We only ever ask to turn an option
  // on, so neither WANTNO nor the opposite queue is needed.
  enum class Q : std::uint8_t { no, yes, want_yes };
  enum class State : std::uint8_t { data, iac, option, sb_option, sb, sb_iac };

  void step(unsigned char b, std::string& data, std::string& replies);
  void in_data(unsigned char b, std::string& data);
  void after_iac(unsigned char b, std::string& data);
  void in_subnegotiation(unsigned char b);
  void after_sb_iac(unsigned char b, std::string& data);
  void negotiate(unsigned char verb, unsigned char option, std::string& replies);
  void offered(Q& q, unsigned char option, bool accept, unsigned char yes, unsigned char no,
               std::string& replies);
  void withdrawn(Q& q, unsigned char option, unsigned char no, std::string& replies);
  void end_subnegotiation();

  State state_ = State::data;
  bool after_cr_ = false;  // the last data byte was CR: a NUL or LF right after it is the same Enter
  unsigned char verb_ = 0;
  unsigned char sb_option_ = 0;
  std::string sb_;         // the subnegotiation's bytes after its option, up to the limit
  bool sb_overflow_ = false;
  std::array<Q, 256> us_{};
  std::array<Q, 256> them_{};
  std::optional<WindowSize> window_size_;
  bool echo_refused_ = false;
};

// What the door sends, made safe for telnet: each 0xFF data byte as IAC IAC, each CR not
// followed by LF as CR NUL (a CR that ends the bytes too: the next write may not start with
// LF), so that a strict client does not take the next byte with the CR.
std::string telnet_escape(std::string_view bytes);

}  // namespace nodeapp
