#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace nodeapp {
namespace {

// A write that ends inside a character keeps the bytes it has of it for the next one.
TEST(Utf8, CutTailIsTheUnfinishedCharacterAtTheEnd) {
  struct Case {
    std::string bytes;
    std::size_t tail;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 0},
      {"a\xc3\xbc", 0},             // ü whole
      {"a\xc3", 1},                 // ü's first byte
      {"a\xe2\x95", 2},             // two of the three bytes of a box corner
      {"a\xe2\x95\x94", 0},         // the corner whole
      {"a\xf0\x9f\x98", 3},         // three of four
      {"a\xf0\x9f\x98\x80", 0},     // four of four
      {"a\x80", 0},                 // a stray continuation byte is nothing to wait for
      {"a\xff", 0},                 // nor a byte that starts no character
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_cut_tail(c.bytes), c.tail) << c.bytes.size();
}

}  // namespace
}  // namespace nodeapp
