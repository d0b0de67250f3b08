#pragma once
// The message dialogue: one line in a framed "Error" box with an "Okay" button, closed by Enter
// or a click on the button; the rows beneath are saved and put back by the dialogue itself.
#include <string_view>

namespace nodeapp {

struct Screen;

// top_row: the box's 1-based top row, brought within the screen; message: up to 40 characters
// are shown; colour: the box's colour byte, 0 for the default (yellow on red, black on grey on
// a monochrome display); mouse_flag: not 0 to take a click on the button too, where there is a
// mouse. The keys typed before it opens are dropped. Returns 0.
int message_dialogue(Screen& s, int top_row, std::string_view message, int colour, int mouse_flag);

}  // namespace nodeapp
