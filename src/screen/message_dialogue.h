#pragma once
// The message dialogue: one line in a framed "Error" box with an "Okay" button, closed by Enter
// or a click on the button; the rows beneath are saved and put back by the dialogue itself.
#include <string_view>

namespace nodeapp {

struct Screen;

int message_dialogue(Screen& s, int top_row, std::string_view message, int colour, int mouse_flag);

}  // namespace nodeapp
