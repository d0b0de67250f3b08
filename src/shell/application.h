#pragma once
// The run of the program: start-up, the main loop around the field editor, and the closing
// sequence.
#include <string>

#include "appfile/confirmations.h"
#include "form/field_table.h"
#include "screen/screen.h"

namespace nodeapp {

class Platform;

// Everything one run keeps from start to end.
struct Application {
  explicit Application(Platform& pc) : screen(pc) {}
  Screen screen;
  FieldTable fields;
  bool quit_confirmed = false;
  bool clear_requested = false;
  bool load_requested = false;
  Confirmations answers;
};

// Start-up up to the open form: the field table, the blue screen, the title animation, the two
// notices and the form window with the form drawn.
void start_up(Application& app);
// Runs the field editor and acts on its request until the user confirms quitting.
void main_loop(Application& app);
// The form window closes, the notices and the credits follow, the screen is left 7 on 0.
void closing_sequence(Application& app);

// The whole run. Returns 0 after a normal end; 1 after a failure, which has been reported on the
// screen and whose text `failure_text` then holds, so that it can be shown again once the
// terminal is back to normal; the status of an EndRequest (Ctrl C or Esc behind the size
// notice) when the platform raised one.
int run_application(Platform& pc, std::string& failure_text);

}  // namespace nodeapp
