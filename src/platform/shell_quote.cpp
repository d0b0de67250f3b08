#include "platform/shell_quote.h"

#include <cstdint>

#include "platform/utf8.h"

namespace nodeapp {
namespace {

std::uint8_t byte(char c) { return static_cast<std::uint8_t>(c); }

// How many bytes at `at` make one character the terminal shows, 0 for a byte it would take as
// a control or cannot show.
std::size_t printable_length(std::string_view s, std::size_t at, Charset charset) {
  const std::uint8_t b = byte(s[at]);
  if (b < 0x80) return b >= 0x20 && b != 0x7f ? 1 : 0;
  switch (charset) {
    case Charset::ascii: return 0;
    case Charset::cp437: return 1;
    case Charset::latin1:
    case Charset::latin9: return b >= 0xa0 ? 1 : 0;
    case Charset::utf8: break;
  }
  const Utf8Lead lead = utf8_lead(b);
  const auto need = static_cast<std::size_t>(lead.need);
  if (need == 0 || at + need >= s.size()) return 0;
  char32_t cp = lead.bits;
  for (std::size_t k = 1; k <= need; ++k) {
    if (!utf8_continuation(byte(s[at + k]))) return 0;
    cp = (cp << 6) | (byte(s[at + k]) & 0x3f);
  }
  // The C1 controls (U+0080 to U+009F) are controls in UTF-8 too.
  return utf8_character_ok(cp, lead.min) && cp >= 0xa0 ? need + 1 : 0;
}

// Characters the shell would take as something else than part of a word.
bool shell_special(char c, bool first) {
#ifdef _WIN32
  // A backslash separates the names of a Windows path.
  constexpr std::string_view kSpecial = " !\"$&'()*;<=>?[^`|";
#else
  constexpr std::string_view kSpecial = " !\"$&'()*;<=>?[\\^`|";
#endif
  return kSpecial.find(c) != std::string_view::npos || (first && (c == '#' || c == '~'));
}

void append_escape(std::string& out, std::uint8_t b) {
  switch (b) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\v': out += "\\v"; return;
    case '\f': out += "\\f"; return;
    case '\r': out += "\\r"; return;
    default:
      out += '\\';
      out += static_cast<char>('0' + (b >> 6));
      out += static_cast<char>('0' + ((b >> 3) & 7));
      out += static_cast<char>('0' + (b & 7));
  }
}

}  // namespace

std::string shell_quoted(std::string_view name, Charset charset) {
  if (name.empty()) return "''";
  bool special = false;
  bool unprintable = false;
  bool single_quote = false;
  bool double_quote_special = false;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t n = printable_length(name, i, charset);
    if (n == 0) {
      unprintable = true;
      ++i;
      continue;
    }
    const char c = name[i];
    if (n == 1 && shell_special(c, i == 0)) special = true;
    if (c == '\'') single_quote = true;
    if (c == '"' || c == '$' || c == '`' || c == '\\' || c == '!') double_quote_special = true;
    i += n;
  }
  if (!special && !unprintable) return std::string(name);
  if (!unprintable && single_quote && !double_quote_special) {
    std::string out = "\"";
    out += name;
    return out + "\"";
  }
  std::string out = "'";
  bool quoted = true;  // inside '...'
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t n = printable_length(name, i, charset);
    if (n == 0) {
      if (quoted) out += "'";
      out += "$'";
      for (; i < name.size() && printable_length(name, i, charset) == 0; ++i) append_escape(out, byte(name[i]));
      out += "'";
      quoted = false;
      continue;
    }
    if (!quoted) {
      out += "'";
      quoted = true;
    }
    if (name[i] == '\'') {
      out += "'\\''";
    } else {
      out.append(name.substr(i, n));
    }
    i += n;
  }
  if (quoted) out += "'";
  return out;
}

}  // namespace nodeapp
