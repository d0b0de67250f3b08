#include "platform/shell_quote.h"

#include <cstdint>

#include "platform/utf8.h"

namespace nodeapp {
namespace {

std::uint8_t byte(char c) { return static_cast<std::uint8_t>(c); }

// C0, DEL and C1 (U+0080 to U+009F, controls in UTF-8 too).
bool control(char32_t cp) { return cp < 0x20 || (cp >= 0x7f && cp < 0xa0); }

// How many bytes at `at` make one character the terminal shows, 0 for a byte it would take as
// a control or cannot show.
std::size_t printable_length(std::string_view s, std::size_t at, Charset charset) {
  const std::uint8_t b = byte(s[at]);
  if (b < 0x80) return control(b) ? 0 : 1;
  switch (charset) {
    case Charset::ascii: return 0;
    case Charset::cp437: return 1;
    case Charset::latin1:
    case Charset::latin9: return b >= 0xa0 ? 1 : 0;
    case Charset::utf8: break;
  }
  const Utf8Character c = utf8_character_at(s, at);
  return c.size == 0 || control(c.cp) ? 0 : c.size;
}

// Characters the shell would take as something else than part of a word.
bool shell_special(char c, bool first) {
  constexpr std::string_view kSpecial = " !\"$&'()*;<=>?[\\^`|";
  return kSpecial.find(c) != std::string_view::npos || (first && (c == '#' || c == '~'));
}

// The letter of the escape that C, the shells and PowerShell share for a control from BEL to
// CR (\a \b \t \n \v \f \r); 0 for the others.
char control_letter(char32_t c) {
  constexpr std::string_view kLetters = "abtnvfr";
  return c >= 7 && c <= 13 ? kLetters[c - 7] : 0;
}

void append_escape(std::string& out, std::uint8_t b) {
  out += '\\';
  if (const char letter = control_letter(b)) {
    out += letter;
    return;
  }
  out += static_cast<char>('0' + (b >> 6));
  out += static_cast<char>('0' + ((b >> 3) & 7));
  out += static_cast<char>('0' + (b & 7));
}

// PowerShell's curly quotes, which it reads as ' and ": single ‘ ’ ‚ ‛, double “ ” „.
bool powershell_quote(char32_t cp) { return cp >= 0x2018 && cp <= 0x201e; }
bool powershell_double_quote(char32_t cp) { return cp >= 0x201c; }

// Blanks beyond ASCII's that PowerShell also takes as ones between words.
bool unicode_blank(char32_t cp) {
  return cp == 0xa0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200a) || cp == 0x2028 || cp == 0x2029 ||
         cp == 0x202f || cp == 0x205f || cp == 0x3000;
}

// Characters cmd or PowerShell would take as something else than part of a word.
bool windows_special(char32_t cp, bool first) {
  constexpr std::string_view kSpecial = " \"$%&'(),;<>^`{|}";
  if (cp >= 0x80) return powershell_quote(cp) || unicode_blank(cp);
  const char c = static_cast<char>(cp);
  return kSpecial.find(c) != std::string_view::npos || (first && (c == '#' || c == '@' || c == '~'));
}

// A $ that PowerShell reads, in double quotes too, as the start of a variable or an expression.
bool powershell_expands(std::string_view rest) {
  if (rest.empty()) return false;
  const std::uint8_t b = byte(rest[0]);
  return b >= 0x80 || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
         std::string_view("_{(?^$:").find(static_cast<char>(b)) != std::string_view::npos;
}

// A control character as PowerShell writes it in double quotes: by name where Windows
// PowerShell knows one, else by number (PowerShell 6 on).
void append_powershell_escape(std::string& out, char32_t cp) {
  out += '`';
  const char letter = cp == 0 ? '0' : cp == 0x1b ? 'e' : control_letter(cp);
  if (letter != 0) {
    out += letter;
    return;
  }
  constexpr std::string_view kHex = "0123456789ABCDEF";
  out += "u{";
  for (int shift = cp > 0xff ? 12 : 4; shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 0xf];
  out += '}';
}

// One character of a Windows name inside double quotes.
void append_windows_quoted(std::string& out, std::string_view name, std::size_t at, const Utf8Character& c) {
  if (c.size == 0) {
    append_powershell_escape(out, 0xfffd);
  } else if (control(c.cp)) {
    append_powershell_escape(out, c.cp);
  } else if (c.cp == '"') {
    out += "\"\"";
  } else {
    const bool escaped = c.cp == '`' || powershell_double_quote(c.cp) ||
                         (c.cp == '$' && powershell_expands(name.substr(at + 1)));
    if (escaped) out += '`';
    out.append(name.substr(at, c.size));
  }
}

}  // namespace

std::string posix_shell_quoted(std::string_view name, Charset charset) {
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

std::string windows_shell_quoted(std::string_view name) {
  bool quote = name.empty();
  for (std::size_t i = 0; i < name.size() && !quote;) {
    const Utf8Character c = utf8_character_at(name, i);
    quote = c.size == 0 || control(c.cp) || windows_special(c.cp, i == 0);
    i += c.size == 0 ? 1 : c.size;
  }
  if (!quote) return std::string(name);
  std::string out = "\"";
  std::size_t backslashes = 0;  // just written: a program reads those before a " as escapes
  for (std::size_t i = 0; i < name.size();) {
    const Utf8Character c = utf8_character_at(name, i);
    if (c.cp == '"') out.append(backslashes, '\\');
    backslashes = c.cp == '\\' ? backslashes + 1 : 0;
    append_windows_quoted(out, name, i, c);
    i += c.size == 0 ? 1 : c.size;
  }
  out.append(backslashes, '\\');
  return out + "\"";
}

std::string shell_quoted(std::string_view name, Charset charset) {
#ifdef _WIN32
  (void)charset;  // Windows' names and messages are UTF-8, shown in a console as UTF-16
  return windows_shell_quoted(name);
#else
  return posix_shell_quoted(name, charset);
#endif
}

bool shows_as_is(std::string_view name, Charset charset) {
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t n = printable_length(name, i, charset);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

}  // namespace nodeapp
