#pragma once
// Ctrl F5: choose an application file in the picker and read it into the form.
#include "form/field_table.h"

namespace nodeapp {

struct RunFiles;
struct Screen;

// A file that cannot be read whole shows its failure message and leaves every value as it
// was; load_requested is false on return. A file read is noted in `files`.
void load_application(Screen& s, FieldTable& fields, bool& load_requested, RunFiles& files);

}  // namespace nodeapp
