#pragma once

namespace nodeapp {

struct Screen;

// The keyboard help window: opens over the form, waits for C and closes again.
void show_keyboard_help(Screen& s);

}  // namespace nodeapp
