// The telnet decoder: the same data, replies and window size however the bytes are split into
// reads; never more data than bytes; replies are whole negotiations, and the client's
// confirmations of them are never answered again; what telnet_escape makes of any bytes
// decodes back to them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/telnet.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"

namespace {

using namespace nodeapp;
using fuzz_input::replaced;
using namespace nodeapp::telnet;

struct Decoded {
  std::string data;
  std::string replies;
  std::optional<WindowSize> size;
  bool operator==(const Decoded&) const = default;
};

Decoded decode(TelnetDecoder& d, const std::vector<std::string_view>& reads) {
  Decoded r;
  for (std::string_view read : reads) d.feed(read, r.data, r.replies);
  r.size = d.take_window_size();
  return r;
}

Decoded decode(const std::vector<std::string_view>& reads) {
  TelnetDecoder d;
  d.opening();
  return decode(d, reads);
}

void check_replies(std::string_view replies) {
  FUZZ_CHECK(replies.size() % 3 == 0);
  for (std::size_t i = 0; i < replies.size(); i += 3) {
    FUZZ_CHECK(static_cast<unsigned char>(replies[i]) == kIac);
    FUZZ_CHECK(static_cast<unsigned char>(replies[i + 1]) >= kWill);
    FUZZ_CHECK(static_cast<unsigned char>(replies[i + 1]) != kIac);
  }
}

// What a client says to agree with those of our replies that still hold: DO to our WILL, DONT
// to our WONT... (a later command of its own may have changed an option since).
std::string confirmations(const TelnetDecoder& d, std::string_view replies) {
  std::string r;
  for (std::size_t i = 0; i + 2 < replies.size(); i += 3) {
    const auto verb = static_cast<unsigned char>(replies[i + 1]);
    const auto option = static_cast<unsigned char>(replies[i + 2]);
    const bool holds = verb == kWill || verb == kWont ? d.we_will(option) == (verb == kWill)
                                                      : d.they_will(option) == (verb == kDo);
    if (!holds) continue;
    const unsigned char answer =
        verb == kWill ? kDo : verb == kWont ? kDont : verb == kDo ? kWill : kWont;
    r += static_cast<char>(kIac);
    r += static_cast<char>(answer);
    r += replies[i + 2];
  }
  return r;
}

// Where the bytes ended between commands, the client agreeing to our replies gets no reply.
void check_confirmations_unanswered(TelnetDecoder& d, std::string_view replies) {
  TelnetDecoder probe = d;
  std::string probe_data, probe_replies;
  probe.feed("x", probe_data, probe_replies);
  if (probe_data != "x" || !probe_replies.empty()) return;
  std::string more_data, more_replies;
  d.feed(confirmations(d, replies), more_data, more_replies);
  FUZZ_CHECK(more_data.empty() && more_replies.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t split_seed = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  TelnetDecoder d;
  d.opening();
  const Decoded whole = decode(d, {bytes});
  FUZZ_CHECK(whole.data.size() <= bytes.size());
  FUZZ_CHECK(whole.replies.size() <= bytes.size());
  check_replies(whole.replies);

  FUZZ_CHECK(decode(fuzz_input::split_reads(bytes, split_seed)) == whole);
  std::vector<std::string_view> singles;
  for (std::size_t i = 0; i < bytes.size(); ++i) singles.push_back(bytes.substr(i, 1));
  FUZZ_CHECK(decode(singles) == whole);
  check_confirmations_unanswered(d, whole.replies);

  // The bytes as the door would send them come back through a decoder, CR LF as one Enter.
  const std::string escaped = telnet_escape(bytes);
  FUZZ_CHECK(escaped.size() >= bytes.size());
  const Decoded back = decode({escaped});
  FUZZ_CHECK(back.data == replaced(bytes, "\r\n", "\r"));
  FUZZ_CHECK(back.replies.empty() && !back.size);
  return 0;
}
