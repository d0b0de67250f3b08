#pragma once
// The application file: the saved form, 19 header lines and 20 value lines with CR LF ends.
#include <cstddef>
#include <string>

#include "form/field_table.h"

namespace nodeapp {

class Dos;

// Longest value the reader keeps; the rest of a longer line is skipped.
inline constexpr std::size_t kMaxValueBytes = 255;

// NAME plus phone digits plus ".APP": up to four characters of field 1 before its first blank,
// the last four characters of field 4 ("9999" for an untouched phone), upper case. Characters a
// DOS name cannot hold are dropped; when nothing is left the name is "9999.APP".
std::string derive_file_name(const FieldTable& fields);

// Creates or replaces the file in one write; a failure raises Failure and leaves any old file
// as it was.
void write_application_file(Dos& dos, const FieldTable& fields, const std::string& file_name);

// Reads the 39 lines of the file at `path` into the 20 values. The values change only when the
// whole file could be read: a missing, unreadable or short file raises Failure with the values
// untouched.
void read_application_file(Dos& dos, FieldTable& fields, const std::string& path);

}  // namespace nodeapp
