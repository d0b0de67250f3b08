#pragma once
// Code page 437, the PC's character set, and its Unicode glyphs.
#include <cstdint>
#include <string_view>

namespace nodeapp {

// The Unicode glyph a PC shows for a character code; code 0 shows as a blank.
char32_t cp437_to_unicode(std::uint8_t code);

// The same glyph as UTF-8 bytes (1 to 3 bytes, never a control byte).
std::string_view cp437_utf8(std::uint8_t code);

// The character code that shows this glyph, or -1 when code page 437 has none.
// Code 0 is never returned; U+0020 gives 32.
int unicode_to_cp437(char32_t cp);

}  // namespace nodeapp
