/*
 * Checks the conversion of a CP437 code to one byte of an 8-bit charset, and the choice of charset
 * from three locale strings. A sweep over every code bounds the output, while tables pin exact
 * bytes and locale results. UTF-8 occurs only as a locale result, not as a target of the byte
 * conversion.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace nodeapp {

// Plain text in an 8-bit charset: never a control byte or a C1 byte, printable ASCII as itself.
TEST(Cp437PlainByte, EveryCodeGivesAPrintableByte) {
  for (Charset charset : {Charset::ascii, Charset::latin1, Charset::latin9}) {
    // An int counter, since a std::uint8_t would wrap from 255 to 0 and never end the loop.
    for (int code = 0; code < 256; ++code) {
      SCOPED_TRACE(std::to_string(static_cast<int>(charset)) + ": " + std::to_string(code));
      // Unsigned, because where char is signed a byte such as 0xE9 would be negative and fail the
      // 0xA0 comparison.
      const auto b = static_cast<unsigned char>(cp437_plain_byte(static_cast<std::uint8_t>(code), charset));
      EXPECT_TRUE((b >= 32 && b < 127) || b >= 0xA0) << int(b);
      if (charset == Charset::ascii) {
        EXPECT_LT(b, 127);
      }
      if (code >= 32 && code < 127) {
        EXPECT_EQ(b, code);
      }
    }
  }
}

TEST(Cp437PlainByte, TheCharsetsOwnCharacterElseALookAlike) {
  struct Case {
    int code;
    Charset charset;
    char byte;
  };
  // Code 171 is one half: Latin-1 has it at 0xBD, but Latin-9 holds another character there, so
  // '%' stands in.
  const Case cases[] = {
      {130, Charset::ascii, 'e'},          {130, Charset::latin1, '\xe9'},
      {129, Charset::latin9, '\xfc'},      {201, Charset::latin1, '+'},
      {205, Charset::ascii, '='},          {179, Charset::latin1, '|'},
      {7, Charset::latin1, '.'},           {10, Charset::ascii, '#'},
      {127, Charset::ascii, '^'},          {171, Charset::latin1, '\xbd'},
      {171, Charset::latin9, '%'},         {255, Charset::latin1, ' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(cp437_plain_byte(static_cast<std::uint8_t>(c.code), c.charset), c.byte);
  }
}

// LC_ALL before LC_CTYPE before LANG, as the C library takes them; a locale that is not
// installed here still names its charset.
TEST(LocaleCharset, FromTheLocaleOrItsName) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    Charset charset;
  };
  // The first string neither null nor empty decides: "C" in LC_ALL gives ascii although LANG says
  // UTF-8, while two empty strings let LANG through.
  const Case cases[] = {
      {"C.UTF-8", nullptr, nullptr, Charset::utf8},
      {"C", nullptr, "C.UTF-8", Charset::ascii},
      {"POSIX", nullptr, nullptr, Charset::ascii},
      {nullptr, nullptr, nullptr, Charset::ascii},
      {"", "", "C.UTF-8", Charset::utf8},
      {nullptr, "C.UTF-8", "C", Charset::utf8},
      {"xx_NOWHERE.ISO-8859-1", nullptr, nullptr, Charset::latin1},
      {"xx_NOWHERE.iso885915@euro", nullptr, nullptr, Charset::latin9},
      {"xx_NOWHERE.utf8", nullptr, nullptr, Charset::utf8},
      {"xx_NOWHERE", nullptr, nullptr, Charset::ascii},
      {"xx_NOWHERE.KOI8-R", nullptr, nullptr, Charset::ascii},
  };
  for (const Case& c : cases) {
    // A std::string must not be built from a null pointer, so unset values print as "-".
    SCOPED_TRACE(std::string(c.lc_all ? c.lc_all : "-") + " / " + (c.lc_ctype ? c.lc_ctype : "-") + " / " +
                 (c.lang ? c.lang : "-"));
    EXPECT_EQ(locale_charset(c.lc_all, c.lc_ctype, c.lang), c.charset);
  }
}

}  // namespace nodeapp
