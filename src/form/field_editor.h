#pragma once
// The form editor: moves between the fields and edits their values.
#include "form/field_table.h"

namespace nodeapp {

struct Screen;

// Edits the form until Ctrl F8 (sets clear_requested), Ctrl F5 (sets load_requested) or
// Ctrl F10 (sets neither); every value is then trimmed of trailing blanks.
void edit_form(Screen& s, FieldTable& fields, bool& load_requested, bool& clear_requested);

}  // namespace nodeapp
