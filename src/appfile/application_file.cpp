#include "appfile/application_file.h"

#include <array>
#include <string_view>

#include "platform/dos.h"
#include "platform/text.h"
#include "screen/failure.h"
#include "screen/screen.h"

namespace nodeapp {
namespace {

constexpr int kCR = 13;
constexpr int kLF = 10;
constexpr int kCtrlZ = 26;

// What DOS takes in a name, minus what would leave the current directory or name a second
// extension. Code page 437 letters (128 and up) are legal on DOS but would reach the host file
// system as raw bytes, so they are dropped too.
bool name_character(char ch) { return dos_name_char(ch) && ch != '.'; }

std::string name_part(std::string_view text) {
  std::string out;
  for (char ch : text) {
    if (name_character(ch)) out += ch;
  }
  return to_upper(out);
}

// Whether a header line stands before the field's value: the field table's rows say, and the
// header lines are numbered in the order of the fields that have one.
bool header_before(int field) { return field_row(field).header != nullptr; }

// Reads lines by the DOS text rule: CR ends a line and swallows one LF right after it; any
// other LF is data, and so is a CR right after such a LF; NUL is dropped; Ctrl Z or the end
// of the file ends the input, and a line cut short by it ends there.
class LineReader {
 public:
  explicit LineReader(DosReader& reader) : reader_(reader) {}

  // False when the input ended before the line began.
  bool read_line(std::string& line) {
    line.clear();
    int c = next();
    if (c < 0) return false;
    bool after_data_lf = false;
    for (; c >= 0; c = next()) {
      if (c == kCR && !after_data_lf) {
        const int following = next();
        if (following >= 0 && following != kLF) pending_ = following;
        return true;
      }
      after_data_lf = c == kLF;
      // The rest of an overlong line is read and dropped, so a huge file cannot fill memory.
      if (line.size() < kMaxValueBytes) line += static_cast<char>(c);
    }
    return true;
  }

  bool failed() const { return reader_.failed(); }

 private:
  // The next byte that counts, NULs left out; -1 once the input has ended.
  int next() {
    if (pending_ >= 0) {
      const int c = pending_;
      pending_ = -1;
      return c;
    }
    if (ended_) return -1;
    for (;;) {
      const int c = reader_.get();
      if (c == 0) continue;
      if (c < 0 || c == kCtrlZ) {
        ended_ = true;
        return -1;
      }
      return c;
    }
  }

  DosReader& reader_;
  int pending_ = -1;
  bool ended_ = false;
};

// The 39 lines of the file, exactly as they are written.
std::string application_file_bytes(const FieldTable& fields) {
  std::string bytes;
  std::size_t header = 0;
  for (int field = 1; field <= kFieldCount; ++field) {
    if (header_before(field)) bytes += fields.header[++header] + "\r\n";
    const std::string& value = fields.value[static_cast<std::size_t>(field)];
    bytes += value;
    // A LF right before the line end would make the CR data (see LineReader), so such a value
    // gets a blank after it: the form pads values with blanks and trims them, so the value
    // reads back as the same one.
    if (!value.empty() && value.back() == '\n') bytes += ' ';
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace

std::string derive_file_name(const FieldTable& fields) {
  const std::string& name = fields.value[1];
  std::string stem;
  for (std::size_t i = 0; i < 4 && i < name.size(); ++i) {
    if (name[i] == ' ') break;
    stem = name.substr(0, i + 1);
  }

  const std::string& phone = fields.value[4];
  std::string tail = phone.size() > 4 ? phone.substr(phone.size() - 4) : phone;
  if (tail == "   -") tail = "9999";

  std::string base = name_part(stem) + name_part(tail);
  if (base.empty()) base = "9999";
  return base + ".APP";
}

void write_application_file(Dos& dos, const FieldTable& fields, const std::string& file_name) {
  const DosError err = dos.write_file(file_name, application_file_bytes(fields));
  if (err != DosError::ok) raise_failure(failure_from_dos(err), "write_application_file");
}

namespace {

// Reads the 39 lines into `values`; false when the input ends before the last line begins.
bool read_all_lines(LineReader& lines, std::array<std::string, kFieldCount + 1>& values) {
  std::string header;
  for (int field = 1; field <= kFieldCount; ++field) {
    if (header_before(field) && !lines.read_line(header)) return false;
    if (!lines.read_line(values[static_cast<std::size_t>(field)])) return false;
  }
  return true;
}

}  // namespace

void read_application_file(Dos& dos, FieldTable& fields, const std::string& path) {
  DosReader file;
  const DosError err = dos.open_for_reading(path, file);
  if (err != DosError::ok) raise_failure(failure_from_dos(err), "read_application_file");

  // Everything is read before anything is stored, so a bad file leaves the form as it was.
  std::array<std::string, kFieldCount + 1> values;
  LineReader lines(file);
  const bool complete = read_all_lines(lines, values);
  const bool read_error = lines.failed();
  file.close();
  if (read_error) raise_failure(FailureCode::path_file_access_error, "read_application_file");
  if (!complete) raise_failure(FailureCode::input_past_end, "read_application_file");
  for (int k = 1; k <= kFieldCount; ++k)
    fields.value[static_cast<std::size_t>(k)] = std::move(values[static_cast<std::size_t>(k)]);
}

}  // namespace nodeapp
