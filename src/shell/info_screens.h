#pragma once
// The fixed screens that frame a run: the title animation, the two notices shown at start and
// at exit, and the credits screen.

namespace nodeapp {

struct Screen;

// The diagonal of titles on the blue screen, with a highlight running down and back up.
// Expects the screen cleared in foreground 0 on background 1; leaves that colour current.
void title_animation(Screen& s);
// Each notice opens its window, waits for C and returns with the window still open.
void instruction_notice(Screen& s);
void payment_notice(Screen& s);
// Opens its window, shows it for three seconds and closes it again.
void credits_screen(Screen& s);

}  // namespace nodeapp
