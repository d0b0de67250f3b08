#pragma once
// The notice a real platform shows instead of the screen where the window is smaller than it;
// meanwhile Ctrl C and Esc end the run (EndRequest, platform.h).
#include <string>
#include <vector>

namespace nodeapp {

inline std::string size_notice(int cols, int rows) {
  return "nodeapp needs a terminal of at least 80 x 24; this one is " + std::to_string(cols) + " x " +
         std::to_string(rows) + ". Enlarge it to go on, or press Ctrl C or Esc to quit.";
}

// The notice's lines for a window `cols` wide: broken at blanks, a word longer than a line
// broken where the line ends.
std::vector<std::string> size_notice_lines(int cols, int rows);

// The words of a text, blank-separated, as lines of at most `width` characters.
std::vector<std::string> wrap_words(const std::string& text, int width);

}  // namespace nodeapp
