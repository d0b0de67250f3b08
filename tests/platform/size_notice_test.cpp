#include "platform/size_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nodeapp {
namespace {

TEST(SizeNotice, WordsWrapAtBlanks) {
  struct Case {
    std::string text;
    int width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Enlarge it to go on", 10, {"Enlarge it", "to go on"}},
      {"Enlarge it to go on", 9, {"Enlarge", "it to go", "on"}},
      {"Enlarge it to go on", 19, {"Enlarge it to go on"}},
      {"a word longer than its line", 4, {"a", "word", "long", "er", "than", "its", "line"}},
      {"xx abcdefghij y", 4, {"xx", "abcd", "efgh", "ij y"}},
      {"ab", 0, {"a", "b"}},
      {"", 10, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wrap_words(c.text, c.width), c.lines) << c.text << " in " << c.width;
  }
}

// In every window narrower than the notice, its lines fit the width, put together again are the
// notice, and each is as long as it can be without cutting a word: the next line's first word
// would not have fitted.
TEST(SizeNotice, LinesFitTheWindowAndCutNoWord) {
  for (int cols = 12; cols <= 79; ++cols) {
    const std::vector<std::string> lines = size_notice_lines(cols, 10);
    ASSERT_FALSE(lines.empty());
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_LE(lines[i].size(), static_cast<std::size_t>(cols)) << cols;
      EXPECT_FALSE(lines[i].starts_with(' ') || lines[i].ends_with(' ')) << cols << ": " << lines[i];
      if (i + 1 < lines.size()) {
        const std::string next_word = lines[i + 1].substr(0, lines[i + 1].find(' '));
        EXPECT_GT(lines[i].size() + 1 + next_word.size(), static_cast<std::size_t>(cols)) << cols << ": " << lines[i];
      }
      joined += (i == 0 ? "" : " ") + lines[i];
    }
    EXPECT_EQ(joined, size_notice(cols, 10)) << cols;
  }
}

}  // namespace
}  // namespace nodeapp
