#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace nodeapp {
namespace {

TEST(Cp437Ascii, EveryCodeGivesPrintableAscii) {
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const std::string_view a = cp437_ascii(static_cast<std::uint8_t>(code));
    ASSERT_GE(a.size(), 1u);
    EXPECT_LE(a.size(), 3u);
    for (char c : a) {
      EXPECT_GE(static_cast<unsigned char>(c), 32);
      EXPECT_LE(static_cast<unsigned char>(c), 126);
    }
    if (code >= 32 && code <= 126) {
      EXPECT_EQ(a, std::string(1, static_cast<char>(code)));
    }
  }
}

TEST(Cp437Ascii, LooksLikeTheGlyph) {
  struct Case {
    int code;
    const char* ascii;
  };
  const Case cases[] = {
      {1, "o"},    {7, "*"},    {9, "o"},    {10, "#"},   {13, "d"},  {16, ">"},  {24, "^"},
      {127, "^"},  {128, "C"},  {130, "e"},  {142, "A"},  {145, "ae"}, {154, "U"}, {156, "L"},
      {164, "n"},  {171, "1/2"}, {174, "<<"}, {176, "#"},  {179, "|"}, {186, "|"}, {196, "-"},
      {201, "+"},  {205, "="},  {217, "+"},  {219, "#"},  {224, "a"}, {225, "ss"}, {227, "p"},
      {241, "+-"}, {248, "o"},  {253, "2"},  {254, "#"},  {255, " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(cp437_ascii(static_cast<std::uint8_t>(c.code)), c.ascii);
  }
}

}  // namespace
}  // namespace nodeapp
