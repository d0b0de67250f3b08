#pragma once
// The two dialogues of Ctrl F10: save the form (Y/N), then quit (Y/N).
#include <string>

#include "form/field_table.h"

namespace nodeapp {

struct RunFiles;
struct Screen;

struct Confirmations {
  // The last key a confirmation read, upper case; empty between confirmations.
  std::string answer_key;
};

// Asks whether to save; on Y writes the application file and resets the form. Before it replaces
// a file that this run neither loaded nor saved it asks again: N there saves nothing and keeps
// the values. A save that fails shows its failure message and keeps the values. The window
// stays open for confirm_quit. Each file saved is noted in `files`.
void confirm_save(Screen& s, FieldTable& fields, Confirmations& answers, RunFiles& files);

// Asks whether to quit and sets quit_confirmed; closes its own window and the save window.
void confirm_quit(Screen& s, Confirmations& answers, bool& quit_confirmed);

}  // namespace nodeapp
