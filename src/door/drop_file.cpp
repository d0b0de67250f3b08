/*
 * Turns a drop file's name and bytes into a DropFile by way of tables instead of one parser for
 * each kind. The content is split into lines, the kind is settled from the name or else from the
 * lines, and that kind's layout says which line feeds which field. Each listed line that exists is
 * cleaned and converted by set_field. No state is kept between calls. A further kind needs its two
 * tables, a case in layout_of and a way to be recognised.
 */
#include "door/drop_file.h"

#include <climits>
#include <span>
#include <vector>

namespace nodeapp {
namespace {

// DOOR.SYS, the longest kind, has 52 lines; nothing after them is read.
constexpr std::size_t kMaxLines = 52;

// Ties the line tables to the conversions: a table row names one of these, and set_field has a
// case for it.
enum class Field {
  comm_type, comm_handle, com_port, caller_name, first_name, last_name, alias, location,
  home_phone, work_phone, minutes_left, emulation, node
};

struct LineField {
  std::size_t line;  // from 1
  Field field;
};

// Only the file's text is upper-cased before the comparison, so a lower-case entry here would
// never match.
struct Graphics {
  std::string_view text;  // upper case
  Emulation emulation;
};

// The spans view the constant tables below, which live as long as the program, so a Layout can be
// copied freely.
struct Layout {
  std::span<const LineField> fields;
  std::span<const Graphics> graphics;
};

// Only the caller's lines: the system's own name and its sysop's (DORINFOx.DEF lines 1 to 3,
// DOOR.SYS line 35) are never read.
constexpr LineField kDoor32Fields[] = {
    {1, Field::comm_type}, {2, Field::comm_handle}, {6, Field::caller_name}, {7, Field::alias},
    {9, Field::minutes_left}, {10, Field::emulation}, {11, Field::node}};
constexpr LineField kDoorSysFields[] = {
    {1, Field::com_port}, {4, Field::node}, {10, Field::caller_name}, {11, Field::location},
    {12, Field::home_phone}, {13, Field::work_phone}, {19, Field::minutes_left},
    {20, Field::emulation}, {36, Field::alias}};
// The first name's row must stay ahead of the last name's, since the parts are joined in table
// order. The node has no row because it comes from the file's name.
constexpr LineField kDorinfoFields[] = {
    {4, Field::com_port}, {7, Field::first_name}, {8, Field::last_name}, {9, Field::location},
    {10, Field::emulation}, {12, Field::minutes_left}};

// DOOR32.SYS: 2 AVATAR, 3 RIP, 4 MaxGfx all do ANSI. DOOR.SYS: 7E is a 7-bit caller with ANSI.
// DORINFOx.DEF: some systems write 2 for ANSI.
constexpr Graphics kDoor32Graphics[] = {
    {"0", Emulation::ascii}, {"1", Emulation::ansi}, {"2", Emulation::ansi},
    {"3", Emulation::ansi}, {"4", Emulation::ansi}};
constexpr Graphics kDoorSysGraphics[] = {
    {"NG", Emulation::ascii}, {"GR", Emulation::ansi}, {"7E", Emulation::ansi},
    {"RIP", Emulation::ansi}};
constexpr Graphics kDorinfoGraphics[] = {
    {"0", Emulation::ascii}, {"1", Emulation::ansi}, {"2", Emulation::ansi}};

Layout layout_of(DropFileKind kind) {
  switch (kind) {
    case DropFileKind::door32_sys: return {kDoor32Fields, kDoor32Graphics};
    case DropFileKind::door_sys: return {kDoorSysFields, kDoorSysGraphics};
    case DropFileKind::dorinfo_def: return {kDorinfoFields, kDorinfoGraphics};
    case DropFileKind::unknown: break;
  }
  // With no rows to go through, read_drop_file leaves a file of unknown kind with its default
  // fields.
  return {};
}

// Changes ASCII letters only, whatever the locale, so code page 437 bytes above 127 pass
// unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = upper(c);
  return r;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The first lines, each cut to kDropFileMaxLine bytes; a last line without an end counts.
std::vector<std::string> split_lines(std::string_view content) {
  std::vector<std::string> lines;
  std::string line;
  // Tells an unfinished last line from none: "a\n" gives one line, "a\nb" gives two.
  bool open = false;  // bytes since the last line end
  for (std::size_t i = 0; i < content.size() && lines.size() < kMaxLines; ++i) {
    const char c = content[i];
    if (c == '\x1a') break;
    if (c == '\r' || c == '\n') {
      // CR LF is one line end. Counted as two, it would add an empty line each time and shift the
      // line numbers the tables rely on.
      if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
      lines.push_back(std::move(line));
      // A moved-from string has no promised content, so it is emptied before the next line is
      // gathered.
      line.clear();
      open = false;
      continue;
    }
    open = true;
    // Bytes past the limit are skipped up to the line end, not carried into a new line, so later
    // lines keep their numbers.
    if (line.size() < kDropFileMaxLine) line += c;
  }
  if (open && lines.size() < kMaxLines) lines.push_back(std::move(line));
  return lines;
}

// A line as a value: tabs as blanks, no other control bytes, no blanks around it.
std::string clean(std::string_view raw) {
  std::string r;
  for (char c : raw) {
    // Where char is signed, bytes from 0x80 up are negative and would fail the test against 0x20,
    // losing accented letters.
    const auto b = static_cast<unsigned char>(c);
    if (b == '\t') {
      r += ' ';
    } else if (b >= 0x20 && b != 0x7f) {
      r += c;
    }
  }
  const std::size_t first = r.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return r.substr(first, r.find_last_not_of(' ') - first + 1);
}

// Digits only, at most `max`; anything else is not known.
std::optional<int> number(std::string_view text, int max) {
  if (text.empty()) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    // Checking after every digit keeps value small enough never to overflow, however long the
    // text. With max 255, "300" goes 3, 30, 300 and is refused there; "007" gives 7.
    if (value > max) return std::nullopt;
  }
  return static_cast<int>(value);
}

// "COM1:", "com0" and the like; COM0 is the local console.
std::optional<CommType> com_port(std::string_view text) {
  // Must outlive digits, which is a view into it. "com1:" becomes "COM1:", then "1", so serial; a
  // bare "COM" leaves no digits and is refused.
  const std::string t = upper(text);
  std::string_view digits = t;
  if (!digits.starts_with("COM")) return std::nullopt;
  digits.remove_prefix(3);
  if (digits.ends_with(':')) digits.remove_suffix(1);
  const std::optional<int> port = number(digits, 255);
  if (!port) return std::nullopt;
  return *port == 0 ? CommType::local : CommType::serial;
}

std::optional<CommType> comm_type(std::string_view text) {
  switch (number(text, 2).value_or(-1)) {
    case 0: return CommType::local;
    case 1: return CommType::serial;
    case 2: return CommType::telnet;
    default: return std::nullopt;
  }
}

Emulation emulation(std::string_view text, std::span<const Graphics> table) {
  const std::string t = upper(text);
  for (const Graphics& g : table) {
    if (t == g.text) return g.emulation;
  }
  // For a caller not on --local and without --charset, door_charset takes this as UTF-8.
  return Emulation::unknown;
}

// The name is "first last"; either may be missing.
void add_name_part(std::string& name, const std::string& part) {
  // A missing part adds no stray blank: "Ann" and "" stay "Ann".
  if (part.empty()) return;
  if (!name.empty()) name += ' ';
  name += part;
}

void set_field(DropFile& d, Field field, const std::string& text, const Layout& layout) {
  switch (field) {
    case Field::comm_type: d.comm_type = comm_type(text); break;
    case Field::comm_handle: d.comm_handle = number(text, INT_MAX); break;
    case Field::com_port: d.comm_type = com_port(text); break;
    case Field::caller_name: d.caller_name = text; break;
    case Field::first_name:
    case Field::last_name: add_name_part(d.caller_name, text); break;
    case Field::alias: d.alias = text; break;
    case Field::location: d.location = text; break;
    case Field::home_phone: d.home_phone = text; break;
    case Field::work_phone: d.work_phone = text; break;
    case Field::minutes_left: d.minutes_left = number(text, kDropFileMaxMinutes); break;
    case Field::emulation: d.emulation = emulation(text, layout.graphics); break;
    case Field::node: d.node = number(text, kDropFileMaxNode); break;
  }
}

std::string_view base_name(std::string_view path) {
  // Both slashes and the drive colon count on every host, so "C:\BBS\DOOR.SYS" gives "DOOR.SYS" on
  // a Unix system too.
  const std::size_t at = path.find_last_of("/\\:");
  return at == std::string_view::npos ? path : path.substr(at + 1);
}

struct NameKind {
  DropFileKind kind = DropFileKind::unknown;
  std::optional<int> node;
};

// DORINFOx.DEF names its node in x, in hex above 9; DORINFO.DEF, and a letter past F, do not
// say which.
NameKind kind_of_name(std::string_view file_name) {
  const std::string name = upper(base_name(file_name));
  if (name == "DOOR32.SYS") return {DropFileKind::door32_sys, std::nullopt};
  if (name == "DOOR.SYS") return {DropFileKind::door_sys, std::nullopt};
  if (name == "DORINFO.DEF") return {DropFileKind::dorinfo_def, std::nullopt};
  // 7 characters, then x, then 4 make 12, so name[7] below exists and is x.
  if (name.size() != 12 || !name.starts_with("DORINFO") || !name.ends_with(".DEF")) return {};
  const char x = name[7];
  if (is_digit(x)) return {DropFileKind::dorinfo_def, x - '0'};
  // DORINFOB.DEF gives node 11.
  if (x >= 'A' && x <= 'F') return {DropFileKind::dorinfo_def, x - 'A' + 10};
  if (x >= 'G' && x <= 'Z') return {DropFileKind::dorinfo_def, std::nullopt};
  return {};
}

DropFileKind kind_of_content(const std::vector<std::string>& lines) {
  // A line past the end reads as empty, which none of the tests below accepts, so short files need
  // no check of their own.
  const auto line = [&lines](std::size_t n) {
    return n <= lines.size() ? clean(lines[n - 1]) : std::string();
  };
  if (com_port(line(1))) return DropFileKind::door_sys;
  if (comm_type(line(1)) && number(line(2), INT_MAX) && number(line(3), INT_MAX))
    return DropFileKind::door32_sys;
  const std::string baud = line(5);
  // Only the first character has to be a digit, so a baud line with more text after the number,
  // such as "38400 BAUD,N,8,1", still counts.
  if (com_port(line(4)) && !baud.empty() && is_digit(baud[0])) return DropFileKind::dorinfo_def;
  return DropFileKind::unknown;
}

}  // namespace

DropFile read_drop_file(std::string_view file_name, std::string_view content) {
  const std::vector<std::string> lines = split_lines(content);
  const NameKind by_name = kind_of_name(file_name);
  DropFile d;
  d.kind = by_name.kind != DropFileKind::unknown ? by_name.kind : kind_of_content(lines);
  const Layout layout = layout_of(d.kind);
  for (const LineField& f : layout.fields) {
    if (f.line <= lines.size()) set_field(d, f.field, clean(lines[f.line - 1]), layout);
  }
  // Stays unset when the kind was found by content, as such a name gives no node.
  if (d.kind == DropFileKind::dorinfo_def) d.node = by_name.node;
  return d;
}

}  // namespace nodeapp
