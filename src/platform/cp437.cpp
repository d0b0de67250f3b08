#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/host_locale.h"
#include "platform/text.h"
#include "platform/utf8.h"

namespace nodeapp {
namespace {

constexpr std::array<char32_t, 256> make_table() {
  std::array<char32_t, 256> t{};
  constexpr char32_t low[32] = {
      0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
      0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
      0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
      0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
  constexpr char32_t high[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
      0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
      0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
      0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
      0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
      0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
      0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
      0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
      0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
      0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
      0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
      0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
      0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
      0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
      0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
      0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
  for (int i = 0; i < 32; ++i) t[static_cast<std::size_t>(i)] = low[i];
  for (int i = 32; i < 127; ++i) t[static_cast<std::size_t>(i)] = static_cast<char32_t>(i);
  t[127] = 0x2302;
  for (int i = 0; i < 128; ++i) t[static_cast<std::size_t>(128 + i)] = high[i];
  return t;
}

constexpr std::array<char32_t, 256> kTable = make_table();

std::string encode_utf8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

struct Utf8Table {
  std::array<std::string, 256> glyph;
  Utf8Table() {
    for (int i = 0; i < 256; ++i) glyph[static_cast<std::size_t>(i)] = encode_utf8(kTable[static_cast<std::size_t>(i)]);
  }
};

const Utf8Table& utf8_table() {
  static const Utf8Table table;
  return table;
}

}  // namespace

char32_t cp437_to_unicode(std::uint8_t code) { return kTable[code]; }

std::string_view cp437_utf8(std::uint8_t code) { return utf8_table().glyph[code]; }

int unicode_to_cp437(char32_t cp) {
  if (cp == 0x20) return 32;
  for (int i = 1; i < 256; ++i) {
    if (kTable[static_cast<std::size_t>(i)] == cp) return i;
  }
  return -1;
}

std::string cp437_from_utf8(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Character ch = utf8_character_at(utf8, i);
    int code = -1;
    if (ch.size != 0 && ch.cp >= 0x20 && ch.cp < 0x7F) code = static_cast<int>(ch.cp);
    if (ch.size != 0 && ch.cp >= 0xA0) code = unicode_to_cp437(ch.cp);
    out += code > 0 ? static_cast<char>(code) : '?';
    i += ch.size == 0 ? 1 : ch.size;
  }
  return out;
}

std::string cp437_upper(std::string_view cp437) {
  std::string out(cp437);
  for (char& c : out) {
    const char32_t cp = kTable[static_cast<std::uint8_t>(c)];
    // The Latin-1 small letters lie 0x20 above their capitals.
    const int capital = cp >= 0xE0 && cp <= 0xFE && cp != 0xF7 ? unicode_to_cp437(cp - 0x20) : -1;
    if (capital > 0) {
      c = static_cast<char>(capital);
    } else {
      c = upper_char(c);
    }
  }
  return out;
}

int typed_cp437(char32_t cp) {
  if (cp >= 32 && cp < 127) return static_cast<int>(cp);
  const int code = unicode_to_cp437(cp);
  return code < 32 || code == 127 ? -1 : code;
}

Charset charset_from_codeset(std::string_view codeset) {
  std::string name;
  for (char c : codeset) {
    if (c != '-' && c != '_') name += upper_char(c);
  }
  if (name == "UTF8") return Charset::utf8;
  if (name == "ISO88591" || name == "LATIN1") return Charset::latin1;
  if (name == "ISO885915" || name == "LATIN9") return Charset::latin9;
  return Charset::ascii;
}

namespace {

// Where ISO 8859-15 differs from ISO 8859-1.
constexpr std::pair<std::uint8_t, char32_t> kLatin9[] = {
    {0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
    {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178}};

// The DEC special graphics byte for the lines, corners, junctions and shades of code page 437
// (0xB0-0xDA), double lines drawn single.
constexpr std::string_view kDecBoxes = "aaaxuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";

// Other glyphs the DEC set has.
constexpr std::pair<char32_t, char> kDecSymbols[] = {
    {0x2666, '`'}, {0x00B0, 'f'}, {0x00B1, 'g'}, {0x2264, 'y'}, {0x2265, 'z'},
    {0x03C0, '{'}, {0x00A3, '}'}, {0x00B7, '~'}, {0x2219, '~'}};

// An ASCII look-alike for every code, for what neither the charset nor the DEC set has.
constexpr std::string_view kAsciiLow = " oOv***.#o#*****><|!PS-|^v><L-^v";
constexpr std::string_view kAsciiHigh =
    "CueaaaaceeeiiiAA" "EaAooouuyOUcLYPf" "aiounNao?--%%!<>" "###|++++++|+++++"
    "++++-++++++++=++" "+++++++++++#####" "aBGpSsutFOOd8fen" "=+><||/~o..vn2# ";
static_assert(kAsciiLow.size() == 32 && kAsciiHigh.size() == 128);

}  // namespace

char32_t charset_byte_to_unicode(std::uint8_t byte, Charset charset) {
  if (charset == Charset::cp437) return byte >= 0x80 ? cp437_to_unicode(byte) : 0;
  if (byte < 0xA0 || charset == Charset::ascii) return 0;
  if (charset == Charset::latin9) {
    for (auto [b, cp] : kLatin9) {
      if (b == byte) return cp;
    }
  }
  return byte;
}

namespace {

// Whether an 8-bit charset has this character as the byte of the same value (0xA0-0xFF).
bool charset_has(char32_t cp, Charset charset) {
  return charset != Charset::utf8 && charset != Charset::cp437 && cp >= 0xA0 && cp <= 0xFF &&
         charset_byte_to_unicode(static_cast<std::uint8_t>(cp), charset) == cp;
}

}  // namespace

EightBitGlyph cp437_eight_bit(std::uint8_t code, Charset charset) {
  if (code >= 32 && code < 127) return {static_cast<char>(code), false};
  const char32_t cp = kTable[code];
  if (code >= 0xB0 && code <= 0xDA) return {kDecBoxes[code - 0xB0], true};
  if (charset_has(cp, charset)) return {static_cast<char>(cp == 0xA0 ? ' ' : cp), false};
  for (auto [glyph, byte] : kDecSymbols) {
    if (glyph == cp) return {byte, true};
  }
  return {cp437_plain_byte(code, charset), false};
}

char cp437_line_byte(std::uint8_t code) {
  if (code < 32 || code == 127) return cp437_plain_byte(code, Charset::ascii);
  return static_cast<char>(code);
}

char cp437_plain_byte(std::uint8_t code, Charset charset) {
  if (code >= 32 && code < 127) return static_cast<char>(code);
  const char32_t cp = kTable[code];
  if (charset_has(cp, charset)) return static_cast<char>(cp == 0xA0 ? ' ' : cp);
  if (code < 32) return kAsciiLow[code];
  if (code == 127) return '^';
  return kAsciiHigh[code - 128];
}

// The locale setlocale(LC_CTYPE, "") would take.
Charset locale_charset(const char* lc_all, const char* lc_ctype, const char* lang) {
  const char* name = lc_all && *lc_all ? lc_all : lc_ctype && *lc_ctype ? lc_ctype : lang && *lang ? lang : "C";
  if (const std::optional<std::string> codeset = installed_locale_codeset(name)) return charset_from_codeset(*codeset);
  // A locale named but not installed (a common sight over SSH): its name still says the
  // charset the terminal was set up for, as in en_US.UTF-8.
  const std::string_view n(name);
  const std::size_t dot = n.find('.');
  if (dot == std::string_view::npos) return Charset::ascii;
  const std::size_t at = n.find('@', dot);
  return charset_from_codeset(n.substr(dot + 1, at == std::string_view::npos ? std::string_view::npos : at - dot - 1));
}

}  // namespace nodeapp
