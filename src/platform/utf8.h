#pragma once
// The rules of UTF-8 that the key decoder and the reports share.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nodeapp {

// What a lead byte starts: how many continuation bytes follow, the bits of the character it
// carries, and the least character that many bytes may encode. need is 0 for a byte that starts
// no character (a continuation byte, or one never used).
struct Utf8Lead {
  int need = 0;
  char32_t bits = 0;
  char32_t min = 0;
};

constexpr Utf8Lead utf8_lead(std::uint8_t b) {
  if (b >= 0xc2 && b <= 0xdf) return {1, static_cast<char32_t>(b & 0x1f), 0x80};
  if (b >= 0xe0 && b <= 0xef) return {2, static_cast<char32_t>(b & 0x0f), 0x800};
  if (b >= 0xf0 && b <= 0xf4) return {3, static_cast<char32_t>(b & 0x07), 0x10000};
  return {};
}

constexpr bool utf8_continuation(std::uint8_t b) { return (b & 0xc0) == 0x80; }

// Whether a decoded character is one: not spelled longer than it needs, no surrogate, in range.
constexpr bool utf8_character_ok(char32_t cp, char32_t min) {
  return cp >= min && !(cp >= 0xd800 && cp <= 0xdfff) && cp <= 0x10ffff;
}

// The character at `at` of a text and how many bytes it takes: 1 for ASCII, 0 (and no
// character) for a byte that starts no well-formed one.
struct Utf8Character {
  char32_t cp = 0;
  std::size_t size = 0;
};
constexpr Utf8Character utf8_character_at(std::string_view text, std::size_t at) {
  const auto b = static_cast<std::uint8_t>(text[at]);
  if (b < 0x80) return {b, 1};
  const Utf8Lead lead = utf8_lead(b);
  const auto need = static_cast<std::size_t>(lead.need);
  if (need == 0 || at + need >= text.size()) return {};
  char32_t cp = lead.bits;
  for (std::size_t k = 1; k <= need; ++k) {
    const auto c = static_cast<std::uint8_t>(text[at + k]);
    if (!utf8_continuation(c)) return {};
    cp = (cp << 6) | (c & 0x3f);
  }
  if (!utf8_character_ok(cp, lead.min)) return {};
  return {cp, need + 1};
}

// How many bytes at the end of `bytes` start a character that bytes still to come complete (0 to
// 3): a writer that converts what it has keeps them for its next write.
constexpr std::size_t utf8_cut_tail(std::string_view bytes) {
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto b = static_cast<std::uint8_t>(bytes[bytes.size() - back]);
    if (utf8_continuation(b)) continue;
    return static_cast<std::size_t>(utf8_lead(b).need) >= back ? back : 0;
  }
  return 0;
}

}  // namespace nodeapp
