// The key decoder: the same keys whichever way the bytes are split into reads; deadlines never
// lie in the past; pasted text is only ever typed, never a function key or a click.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "terminal/key_decoder.h"

namespace {

using nodeapp::InputEvent;
using nodeapp::KeyDecoder;

KeyDecoder make_decoder(std::uint8_t flags) {
  KeyDecoder::Options options;
  options.verase = (flags & 1) ? 0x08 : 0x7f;
  options.family = static_cast<nodeapp::KeyFamily>((flags >> 1) % 4);
  options.charset = static_cast<nodeapp::Charset>((flags >> 3) % 4);
  options.mouse_reporting = (flags & 0x20) != 0;
  return KeyDecoder(options);
}

// Everything the decoder gives for the reads, all arriving at time 0, then settled.
std::vector<InputEvent> decode(std::uint8_t flags, const std::vector<std::string_view>& reads) {
  KeyDecoder d = make_decoder(flags);
  std::vector<InputEvent> out;
  for (std::string_view r : reads) {
    d.feed(r, 0, out);
    FUZZ_CHECK(d.deadline_us() == -1 || d.deadline_us() > 0);
  }
  d.expire(1'000'000'000, out);
  FUZZ_CHECK(d.deadline_us() == -1);
  return out;
}

bool same(const std::vector<InputEvent>& a, const std::vector<InputEvent>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].key != b[i].key) return false;
    if (a[i].kind == InputEvent::Kind::mouse &&
        (a[i].mouse.x != b[i].mouse.x || a[i].mouse.y != b[i].mouse.y || a[i].mouse.left != b[i].mouse.left))
      return false;
  }
  return true;
}

// The text with every end marker of a paste (CSI 201 ~, exactly) broken up, so the paste ends
// only where the harness ends it.
std::string without_paste_end(std::string_view bytes) {
  constexpr std::string_view kEnd = "\x1b[201~";
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = bytes.find(kEnd); at != std::string_view::npos; at = bytes.find(kEnd, from)) {
    out.append(bytes.substr(from, at + 2 - from));
    out += 'x';
    from = at + 2;
  }
  out.append(bytes.substr(from));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t flags = data[0];
  const std::uint8_t split_seed = data[1];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  // One read against reads split at places the input chooses. A CR and the LF (or, from a BBS
  // client, the NUL) after it are one Enter only within one read (in a later read it is a key of
  // its own), so no cut falls there.
  const std::vector<InputEvent> whole = decode(flags, {bytes});
  const std::vector<std::string_view> reads = fuzz_input::split_reads(
      bytes, split_seed, [](std::string_view b, std::size_t i) { return b[i - 1] != '\r'; });
  FUZZ_CHECK(same(whole, decode(flags, reads)));
  std::vector<std::string_view> singles;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const bool cr_lf = i + 1 < bytes.size() && bytes[i] == '\r' && (bytes[i + 1] == '\n' || bytes[i + 1] == '\0');
    singles.push_back(bytes.substr(i, cr_lf ? 2 : 1));
    if (cr_lf) ++i;
  }
  FUZZ_CHECK(same(whole, decode(flags, singles)));

  // Time moves on between reads: a deadline is always after the last read.
  {
    KeyDecoder d = make_decoder(flags);
    std::vector<InputEvent> out;
    std::int64_t now = 0;
    for (std::string_view r : reads) {
      if (r.empty()) continue;
      now += static_cast<std::int64_t>(static_cast<unsigned char>(r[0]) % 64) * 1000;
      d.feed(r, now, out);
      FUZZ_CHECK(d.deadline_us() == -1 || d.deadline_us() > now);
    }
  }

  // Pasted: every event is a plain character typed, whatever the text holds.
  std::string pasted = "\x1b[200~";
  pasted += without_paste_end(bytes);
  pasted += "\x1b[201~";
  KeyDecoder d = make_decoder(flags);
  std::vector<InputEvent> out;
  d.feed(pasted, 0, out);
  d.expire(1'000'000'000, out);
  for (const InputEvent& e : out) {
    FUZZ_CHECK(e.kind == InputEvent::Kind::key);
    FUZZ_CHECK(e.key.size() == 1);
  }
  FUZZ_CHECK(!d.in_paste());
  return 0;
}
