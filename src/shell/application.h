#pragma once
// The run of the program: start-up, the main loop around the field editor, and the closing
// sequence.
#include <string>

#include "appfile/confirmations.h"
#include "appfile/run_files.h"
#include "form/field_table.h"
#include "platform/door_options.h"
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
  RunFiles files;
  // A door's caller, whose details fill the first fields at start-up; nullptr for none.
  const Caller* caller = nullptr;
};

// Start-up up to the open form: the field table, the blue screen, the title animation, the two
// notices and the form window with the form drawn.
void start_up(Application& app);
// Runs the field editor and acts on its request until the user confirms quitting.
void main_loop(Application& app);
// The form window closes, the notices and the credits follow, the screen is left 7 on 0.
void closing_sequence(Application& app);

// What a run leaves to be said once the terminal is back to normal: the failure that ended it,
// if one did, and the files it saved.
struct RunEnd {
  std::string failure_text;
  RunFiles files;
};

// The whole run. Returns 0 after a normal end; 1 after a failure, which has been reported on the
// screen and whose text `end.failure_text` then holds; the status of an EndRequest (Ctrl C or
// Esc behind the size notice, a door session's limits) when the platform raised one. In every
// case `end.files` holds what the run loaded and saved. A door's caller, where given, fills the
// first fields.
int run_application(Platform& pc, RunEnd& end, const Caller* caller = nullptr);

// The lines for standard error after the run: "nodeapp: saved PATH" for each file saved (the
// path quoted for `charset`, standard error's), then the failure, if any.
std::string end_report(const RunEnd& end, Charset charset);

}  // namespace nodeapp
