#pragma once
// The window stack: framed, shadowed pop-up windows that open with the explode animation and
// close with the implode animation, putting back exactly the cells beneath.
#include <array>
#include <cstdint>

namespace nodeapp {

struct Screen;

// The save area and timing state of the window stack.
struct WindowStack {
  static constexpr int kFirstPosition = 121;   // position of the save area's first byte
  static constexpr int kLastEnd = 16504;       // highest position at which an entry may end
  // Positions kFirstPosition .. kLastEnd + 1: the zero word after the last entry fits too.
  std::array<std::uint8_t, kLastEnd + 2 - kFirstPosition> area{};
};

int open_window(Screen& s, int top, int left, int height, int width, int attribute, int frame,
                int shadow, int speed);
int close_window(Screen& s, int speed);

// Number of windows now open (follows the chain of the save area).
int open_window_count(const Screen& s);

}  // namespace nodeapp
