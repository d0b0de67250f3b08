#pragma once
// Code page 437, the PC's character set, and its Unicode glyphs; and how its characters reach a
// terminal whose locale is not UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

namespace nodeapp {

// The Unicode glyph a PC shows for a character code; code 0 shows as a blank.
char32_t cp437_to_unicode(std::uint8_t code);

// The same glyph as UTF-8 bytes (1 to 3 bytes, never a control byte).
std::string_view cp437_utf8(std::uint8_t code);

// The character code that shows this glyph, or -1 when code page 437 has none.
// Code 0 is never returned; U+0020 gives 32.
int unicode_to_cp437(char32_t cp);

// Host text (UTF-8) as DOS shows it, a code page 437 code for each character: "?" for one the
// code page lacks, a control, and each byte that starts no UTF-8 character.
std::string cp437_from_utf8(std::string_view utf8);

// Code page 437 text in upper case as DOS upper-cases names: a to z, and the accented small
// letters whose capital the code page has (u with diaeresis, 0x81, to 0x9A); the rest as it is.
std::string cp437_upper(std::string_view cp437);

// The code a character typed as text stands for: printable ASCII as itself, else its code page
// 437 code; -1 for characters that code page 437 shows only as glyphs of control codes (the
// smiley is code 1), so that no text acts as a key, and for those it does not have.
int typed_cp437(char32_t cp);

// The character set of the terminal's locale: what the terminal shows and sends. cp437 is a
// door caller's line (SyncTERM and the BBS clients): the PC's own bytes, never a locale's.
enum class Charset { utf8, latin1, latin9, ascii, cp437 };

// The charset a locale's codeset (nl_langinfo(CODESET)) names; unknown ones are taken as ASCII.
Charset charset_from_codeset(std::string_view codeset);
// The charset of the user's locale, given LC_ALL, LC_CTYPE and LANG (each may be null): the
// locale's codeset, or for a locale that is not installed the codeset its name gives.
Charset locale_charset(const char* lc_all, const char* lc_ctype, const char* lang);
// The charset of this process's standard streams: on a POSIX host its locale's (from the
// environment), on Windows UTF-8.
Charset charset_from_process();

// The character a byte of 0x80 and up stands for in an 8-bit charset, 0 when none (the C1
// range of the ISO sets, and every such byte in ASCII); in code page 437 its glyph.
char32_t charset_byte_to_unicode(std::uint8_t byte, Charset charset);

// How a character is shown in a charset that is not UTF-8: one byte, either from the charset
// itself or, with dec_graphics, from the DEC special graphics set (lines, corners, shades),
// which the terminal holds as G0 after ESC ( 0. Never a control byte or a byte 0x80-0x9f.
struct EightBitGlyph {
  char byte = ' ';
  bool dec_graphics = false;
};
EightBitGlyph cp437_eight_bit(std::uint8_t code, Charset charset);

// How a character goes to a terminal that shows code page 437 itself: its own byte, but for
// the codes whose bytes are controls (0 to 31, 127), which go as ASCII look-alikes as
// cp437_plain_byte writes them.
char cp437_line_byte(std::uint8_t code);

// How a character is written as plain text in a charset that is not UTF-8, where no terminal
// switches to line graphics: the charset's own byte, else an ASCII look-alike ("e" for 130, "+"
// for the box corners). Never a control byte or a byte 0x80-0x9f.
char cp437_plain_byte(std::uint8_t code, Charset charset);

}  // namespace nodeapp
