#include "appfile/application_file.h"

#include <algorithm>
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

// The field whose value is on each of the 39 lines, 0 for a header line.
using LineFields = std::array<int, kFieldCount + kHeaderCount>;
const LineFields& line_fields() {
  static const LineFields table = [] {
    LineFields out{};
    std::size_t line = 0;
    for (int field = 1; field <= kFieldCount; ++field) {
      if (header_before(field)) out[line++] = 0;
      out[line++] = field;
    }
    return out;
  }();
  return table;
}

// A value being read: bytes past kMaxValueBytes are counted, not kept.
void add_byte(std::string& value, std::size_t& length, int c) {
  if (length++ < kMaxValueBytes) value += static_cast<char>(c);
}

// Reads lines by the DOS text rule: CR ends a line and swallows one LF right after it; any
// other LF is data, and so is a CR right after such a LF; NUL is dropped; Ctrl Z or the end
// of the file ends the input, and a line cut short by it ends there.
class LineReader {
 public:
  explicit LineReader(ByteInput& input) : input_(input) {}

  // False when the input ended before the line began. With no value the line is skipped.
  bool read_line(std::string* value, std::size_t* length) {
    int c = next();
    if (c < 0) return false;
    bool after_data_lf = false;
    for (; c >= 0; c = next()) {
      if (c == kCR && !after_data_lf) {
        end_line();
        return true;
      }
      after_data_lf = c == kLF;
      if (value != nullptr) add_byte(*value, *length, c);
    }
    return true;
  }

  // Line 1, a header, by the same rule; while no CR has come its bytes are also split at LF
  // into `lines`, for a file that turns out to have LF line ends only. The number of such lines
  // once the input has ended without a CR, else -1; no line at all is 0.
  int read_first_line(ApplicationLines& lines) {
    std::size_t lf_line = 0;
    bool line_begun = false;
    bool after_data_lf = false;
    for (int c = next(); c >= 0; c = next()) {
      if (c == kCR) {
        lines = ApplicationLines{};  // the file has a CR: its lines are CR lines
        if (!after_data_lf) {
          end_line();
          return -1;
        }
        skip_to_line_end();
        return -1;
      }
      after_data_lf = c == kLF;
      if (c == kLF) {
        ++lf_line;
        line_begun = false;
        continue;
      }
      line_begun = true;
      const LineFields& fields = line_fields();
      if (lf_line < fields.size() && fields[lf_line] != 0) {
        const auto field = static_cast<std::size_t>(fields[lf_line]);
        add_byte(lines.value[field], lines.length[field], c);
      }
    }
    return static_cast<int>(std::min(lf_line + (line_begun ? 1 : 0), line_fields().size()));
  }

 private:
  // After a line's CR: one LF right after it belongs to the line end.
  void end_line() {
    const int following = next();
    if (following >= 0 && following != kLF) pending_ = following;
  }

  // The rest of line 1 once a CR that is data has come: the line goes on to a CR that is not.
  void skip_to_line_end() {
    bool after_data_lf = false;
    for (int c = next(); c >= 0; c = next()) {
      if (c == kCR && !after_data_lf) {
        end_line();
        return;
      }
      after_data_lf = c == kLF;
    }
  }

  // The next byte that counts, NULs left out; -1 once the input has ended.
  int next() {
    if (pending_ >= 0) {
      const int c = pending_;
      pending_ = -1;
      return c;
    }
    if (ended_) return -1;
    for (;;) {
      const int c = input_.get();
      if (c == 0) continue;
      if (c < 0 || c == kCtrlZ) {
        ended_ = true;
        return -1;
      }
      return c;
    }
  }

  ByteInput& input_;
  int pending_ = -1;
  bool ended_ = false;
};

// A file opened with the DOS services as the reader's input.
class DosInput final : public ByteInput {
 public:
  explicit DosInput(DosReader& reader) : reader_(reader) {}
  int get() override { return reader_.get(); }

 private:
  DosReader& reader_;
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

std::size_t largest_application_bytes() {
  std::size_t bytes = 0;
  for (int field = 1; field <= kFieldCount; ++field) {
    if (header_before(field)) bytes += std::string_view(field_row(field).header).size() + 2;
    bytes += kMaxValueBytes + 1 + 2;
  }
  return bytes;
}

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

bool read_application_lines(ByteInput& input, ApplicationLines& lines) {
  lines = ApplicationLines{};
  LineReader reader(input);
  const int lf_lines = reader.read_first_line(lines);
  if (lf_lines >= 0) {
    // No CR anywhere: by the DOS rule the whole file is one line, which no application is. Its
    // LF lines are taken instead when they make a whole application.
    lines.lf_line_ends = true;
    return lf_lines == static_cast<int>(line_fields().size());
  }
  for (std::size_t line = 1; line < line_fields().size(); ++line) {
    const auto field = static_cast<std::size_t>(line_fields()[line]);
    const bool begun = field == 0 ? reader.read_line(nullptr, nullptr)
                                  : reader.read_line(&lines.value[field], &lines.length[field]);
    if (!begun) return false;
  }
  return true;
}

void read_application_file(Dos& dos, FieldTable& fields, const std::string& path) {
  DosReader file;
  const DosError err = dos.open_for_reading(path, file);
  if (err != DosError::ok) raise_failure(failure_from_dos(err), "read_application_file");

  // Everything is read before anything is stored, so a bad file leaves the form as it was.
  ApplicationLines lines;
  DosInput input(file);
  const bool complete = read_application_lines(input, lines);
  const bool read_error = file.failed();
  file.close();
  if (read_error) raise_failure(FailureCode::path_file_access_error, "read_application_file");
  if (!complete) raise_failure(FailureCode::input_past_end, "read_application_file");
  for (int k = 1; k <= kFieldCount; ++k)
    fields.value[static_cast<std::size_t>(k)] = std::move(lines.value[static_cast<std::size_t>(k)]);
}

}  // namespace nodeapp
