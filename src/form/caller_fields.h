#pragma once
// The form's first fields filled from what a door's drop file says of the caller: the name, and
// where they fit the fields, the location and the phone number. The caller can change them.
#include "form/field_table.h"
#include "platform/door_options.h"

namespace nodeapp {

// The voice phone field's value for a phone number as a BBS writes it ("902-555-0147",
// "(902) 555 0147", "1.902.555.0147"): its 7, 10 or 11 digits in the field's groups, or empty
// where the number does not fit them (other characters than digits, blanks, ( ) - . + / ; another
// count of digits) or is a placeholder of the kind some systems write (one digit over and over,
// 123-456-7890).
std::string phone_for_field(const std::string& phone);

// Fields 1, 4 and 5 from the caller, where they fit; a name longer than its field is cut.
void fill_from_caller(FieldTable& fields, const Caller& caller);

}  // namespace nodeapp
