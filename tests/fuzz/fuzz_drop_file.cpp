// The drop-file reader: any bytes under any name are read without a throw; values keep their
// limits; the kind a name gives is kept; the line ends and blanks at the ends of the lines
// change nothing.
#include <cstdint>
#include <string>
#include <string_view>

#include "door/drop_file.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"

namespace {

using namespace nodeapp;
using fuzz_input::replaced;

struct Name {
  const char* name;
  DropFileKind kind;  // unknown: the content tells
  int node;           // of a DORINFOx.DEF name, -1 for none
};

constexpr Name kNames[] = {
    {"DOOR32.SYS", DropFileKind::door32_sys, -1},
    {"door.sys", DropFileKind::door_sys, -1},
    {"DORINFO1.DEF", DropFileKind::dorinfo_def, 1},
    {"C:\\BBS\\NODE10\\dorinfoa.def", DropFileKind::dorinfo_def, 10},
    {"/var/bbs/DORINFO.DEF", DropFileKind::dorinfo_def, -1},
    {"/tmp/drop", DropFileKind::unknown, -1},
    {"", DropFileKind::unknown, -1},
};

DropFile read(std::string_view name, std::string_view content) {
  bool threw = false;
  try {
    return read_drop_file(name, content);
  } catch (...) {
    threw = true;
  }
  FUZZ_CHECK(!threw);
  return {};
}

void check_text(const std::string& t) {
  FUZZ_CHECK(t.size() <= kDropFileMaxLine);
  for (char c : t) {
    const auto b = static_cast<unsigned char>(c);
    FUZZ_CHECK(b >= 0x20 && b != 0x7f);
  }
  FUZZ_CHECK(t.empty() || (t.front() != ' ' && t.back() != ' '));
}

void check_limits(const DropFile& d) {
  for (const std::string* t : {&d.alias, &d.location, &d.home_phone, &d.work_phone}) check_text(*t);
  // "first last" of two lines.
  FUZZ_CHECK(d.caller_name.size() <= 2 * kDropFileMaxLine + 1);
  for (char c : d.caller_name) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20);
  FUZZ_CHECK(!d.minutes_left || (*d.minutes_left >= 0 && *d.minutes_left <= kDropFileMaxMinutes));
  FUZZ_CHECK(!d.node || (*d.node >= 0 && *d.node <= kDropFileMaxNode));
  FUZZ_CHECK(!d.comm_handle || *d.comm_handle >= 0);
  FUZZ_CHECK(d.kind != DropFileKind::unknown || d == DropFile{});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const Name& name = kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
  const std::string_view content(reinterpret_cast<const char*>(data + 1), size - 1);

  const DropFile d = read(name.name, content);
  check_limits(d);
  if (name.kind != DropFileKind::unknown) FUZZ_CHECK(d.kind == name.kind);
  if (name.kind == DropFileKind::dorinfo_def) FUZZ_CHECK(d.node.value_or(-1) == name.node);

  // The same lines with LF, CR LF and CR ends, and with blanks after each line.
  const std::string lf = replaced(replaced(content, "\r\n", "\n"), "\r", "\n");
  FUZZ_CHECK(read(name.name, lf) == d);
  FUZZ_CHECK(read(name.name, replaced(lf, "\n", "\r\n")) == d);
  FUZZ_CHECK(read(name.name, replaced(lf, "\n", "\r")) == d);
  FUZZ_CHECK(read(name.name, replaced(lf, "\n", " \t \n")) == d);
  return 0;
}
