#pragma once
// The field table of the application form and the header table of the application file, both
// filled from one table of rows, a row per field.
#include <array>
#include <string>

namespace nodeapp {

struct Screen;

inline constexpr int kFieldCount = 20;
inline constexpr int kHeaderCount = 19;

// Colours the form is drawn and edited in.
inline constexpr int kFieldForeground = 7;   // values as the editor first draws them
inline constexpr int kEditForeground = 15;
inline constexpr int kFieldBackground = 1;
inline constexpr int kLabelForeground = 7;

// Fields 1 to 20 and header lines 1 to 19; index 0 is unused so numbers read as in the form.
struct FieldTable {
  std::array<std::string, kFieldCount + 1> value;
  std::array<std::string, kFieldCount + 1> mask;  // empty, or as long as the field
  std::array<int, kFieldCount + 1> length{};
  std::array<int, kFieldCount + 1> column{};
  std::array<int, kFieldCount + 1> row{};
  std::array<int, kFieldCount + 1> type{};  // 0 printable, 1 blank and digits, 2 also - . /
  std::array<std::string, kHeaderCount + 1> header;
};

// The kind of answer a field asks for.
enum class Answer { text, number, date, year_month, phone, yes_no };

// Everything known of one field, in one row: where the form shows its label and the field, its
// length, type, initial value and mask, the header line before its value in the application
// file, its key in the reports, and the answer it asks for.
struct FieldRow {
  const char* label = nullptr;  // nullptr: the second address line has none
  int label_row = 0;
  int label_col = 0;
  int row = 0;
  int column = 0;
  int length = 0;
  int type = 0;
  const char* initial = "";
  const char* mask = nullptr;    // nullptr: the field has no mask
  const char* header = nullptr;  // nullptr: the value follows the field before's under its header
  // The key in JSON and CSV: the words of the label in snake_case, less those that only address
  // the applicant ("Your", "Approx.", "Are you", "If NO, What is your"); the two address lines
  // are numbered.
  const char* key = "";
  // What --check asks of the answer beyond the field's type and mask.
  Answer answer = Answer::text;
  bool required = false;  // an application without this answer needs a second look
};
// The row of fields 1 to 20; an empty row for any other number.
const FieldRow& field_row(int field);

// A table with empty fields and the 19 header lines read in.
FieldTable create_field_table();
// Every field back to its place, size, type, initial value and (fields 3, 4, 8, 16) mask.
void init_field_table(FieldTable& fields);
// The form's title, labels and hints; expects the form window open.
void draw_form(Screen& s);

// The label the form shows for a field, as drawn ("Your Name:"); the second address line
// (field 6) has none and gives nullptr.
const char* field_label(int field);

// Whether a field of this type takes the character when it is typed: type 0 printable ASCII,
// type 1 blank and digits, type 2 blank, hyphen, full stop, slash and digits.
bool field_accepts(int type, unsigned char c);
// What field_accepts takes for a type, in words: "a blank or a digit".
const char* field_type_takes(int type);

// Whether a character of a mask is one of its separators, which the editor skips and keeps.
constexpr bool mask_separator(char c) { return c == '-' || c == '/'; }

}  // namespace nodeapp
