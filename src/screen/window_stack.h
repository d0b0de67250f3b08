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

// Opens a window over what the screen shows, saving the cells beneath on the stack.
//   top, left      1-based row and column of the top left corner, frame included
//   height, width  the size in cells, frame included (3 at the least)
//   attribute      the colour byte of the window, its frame and its blank inside
//   frame          0 none; 1 single lines, 2 double, 3 double across and single down, 4 single
//                  across and double down; 5 to 8 as 3, 2, 1 and 4 with T-junctions for top
//                  corners, to hang from a line above; more than 8 counts as 1
//   shadow         0 none; 1 on the left and 2 on the right, of black blanks; 3 on the left and
//                  4 on the right, the cells beneath kept and dimmed; more than 4 counts as 0
//   speed          delay units (about 1.25 ms) per step of the explode animation; -1 (any
//                  negative number) the default 20
// 0 when the window is open. Nothing is drawn or saved otherwise: height * 256 + the bottom row
// (0-based) when it would reach past the screen's last row, width * 256 + the right column
// when past its last column, or the position its save would end at when the save area is full.
int open_window(Screen& s, int top, int left, int height, int width, int attribute, int frame,
                int shadow, int speed);
// Closes the window opened last with the implode animation, putting back every cell beneath.
// speed: delay units per ring, -1 the default, 0 none. 0 when closed, 1 when none was open.
int close_window(Screen& s, int speed);

// Number of windows now open (follows the chain of the save area).
int open_window_count(const Screen& s);

}  // namespace nodeapp
