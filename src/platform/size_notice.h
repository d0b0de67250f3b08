#pragma once
// The notice a real platform shows instead of the screen where the window is smaller than it;
// meanwhile Ctrl C and Esc end the run (EndRequest, platform.h).
#include <string>

namespace nodeapp {

inline std::string size_notice(int cols, int rows) {
  return "nodeapp needs a terminal of at least 80 x 24; this one is " + std::to_string(cols) + " x " +
         std::to_string(rows) + ". Enlarge it to go on, or press Ctrl C or Esc to quit.";
}

}  // namespace nodeapp
