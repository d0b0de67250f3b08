#pragma once
// The drop file a bulletin-board system writes before it runs a door: who the caller is and
// how the session reaches the door. DOOR32.SYS, DOOR.SYS and DORINFOx.DEF are read. Pure: the
// file's name and bytes in, the fields out; any bytes at all are read without a throw.
//
// The kind comes from the file's name (any letter case, after any path); a file of another
// name is known by its content: DOOR.SYS starts with a COM port ("COM1:"), DOOR32.SYS with a
// comm type of 0 to 2 and two more numbers (handle, baud), and DORINFOx.DEF holds a COM port
// on line 4 and a baud rate on line 5. Where name and content disagree the name wins, as it
// is the name the system wrote it under.
//
// Lines end in LF, CR LF or CR; a Ctrl Z ends the file, as DOS editors leave one. Each line
// is cut at kDropFileMaxLine bytes, tabs become blanks, other control bytes are dropped and
// blanks around a value are trimmed. Texts are code page 437 bytes, kept as they are. A field
// whose line is missing, empty or not a sane value is not known.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nodeapp {

enum class DropFileKind { unknown, door32_sys, door_sys, dorinfo_def };

// How the caller is connected: DOOR32.SYS says so on line 1; DOOR.SYS and DORINFOx.DEF name a
// COM port, of which COM0 is the local console.
enum class CommType { local, serial, telnet };

// What the caller's terminal shows; AVATAR, RIP and the like are ANSI-capable.
enum class Emulation { unknown, ascii, ansi };

struct DropFile {
  DropFileKind kind = DropFileKind::unknown;
  std::optional<CommType> comm_type;
  std::optional<int> comm_handle;  // DOOR32.SYS: the serial port's or the socket's handle
  std::string caller_name;
  std::string alias;
  std::string location;
  std::string home_phone;
  std::string work_phone;
  std::optional<int> minutes_left;
  Emulation emulation = Emulation::unknown;
  std::optional<int> node;

  bool operator==(const DropFile&) const = default;
};

constexpr std::size_t kDropFileMaxLine = 255;
constexpr int kDropFileMaxMinutes = 100'000;
constexpr int kDropFileMaxNode = 65'535;

DropFile read_drop_file(std::string_view file_name, std::string_view content);

}  // namespace nodeapp
