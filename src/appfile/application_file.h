#pragma once
// The application file: the saved form, 19 header lines and 20 value lines with CR LF ends.
#include <array>
#include <cstddef>
#include <string>

#include "form/field_table.h"

namespace nodeapp {

class Dos;

// Longest value the reader keeps, far more than any field holds; the rest of a longer line is
// counted and dropped, so that a huge file cannot fill memory.
inline constexpr std::size_t kMaxValueBytes = 65536;

// The most bytes an application file takes: the 19 header lines as the form writes them and 20
// values of kMaxValueBytes, each with the blank a save adds after a LF, every line with CR LF.
// The reports read no more of a file, as a device or a pipe may never end.
std::size_t largest_application_bytes();

// Where the reader takes its bytes from: the next byte (0-255), or -1 at the end or on an error.
class ByteInput {
 public:
  virtual int get() = 0;

 protected:
  ~ByteInput() = default;
};

// An application as the reader found it.
struct ApplicationLines {
  std::array<std::string, kFieldCount + 1> value;     // fields 1 to 20, index 0 unused
  std::array<std::size_t, kFieldCount + 1> length{};  // each value's length in the file: more
                                                      // than its size for a value cut short
  bool lf_line_ends = false;  // the file had no CR, and its lines were taken as ended by LF
};

// NAME plus phone digits plus ".APP": up to four characters of field 1 before its first blank,
// the last four characters of field 4 ("9999" for an untouched phone), upper case. Characters a
// DOS name cannot hold are dropped; when nothing is left the name is "9999.APP".
std::string derive_file_name(const FieldTable& fields);

// Creates or replaces the file in one write; a failure raises Failure and leaves any old file
// as it was.
void write_application_file(Dos& dos, const FieldTable& fields, const std::string& file_name);

// Reads the 39 lines of an application by the DOS text rule (see application_file.cpp); false
// when the input ended before the last line began. A file with no CR at all, which that rule
// reads as one line, is read with LF as the line end instead.
bool read_application_lines(ByteInput& input, ApplicationLines& lines);

// Reads the 39 lines of the file at `path` into the 20 values. The values change only when the
// whole file could be read: a missing, unreadable or short file raises Failure with the values
// untouched.
void read_application_file(Dos& dos, FieldTable& fields, const std::string& path);

}  // namespace nodeapp
