#pragma once
// A door run: the form for a caller of a bulletin-board system. The drop file names the caller
// and the session; the caller's line is the pty on standard input or a telnet socket (--socket,
// or DOOR32.SYS's), or with --local the console. Each session saves in a folder of its own
// inside the save folder, which is its drive C:, so that a caller sees and replaces only the
// files saved in this session. The session ends when the caller quits, hangs up (the signal
// or the line's end, as for any terminal), stays idle too long or runs out of time; a folder
// left empty is removed. Messages go to standard error, unless that is the caller's line.
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "door/drop_file.h"
#include "platform/door_options.h"
#include "platform/platform.h"

namespace nodeapp {

// Runs the form on the platform for the caller, and gives the lines to say on standard error
// once the line is given back.
using RunForm = std::function<int(Platform& pc, const Caller& caller, std::string& end_report)>;

// The whole door run: its exit status (the form's, or 1 when the session could not start).
int run_door(const DoorOptions& options, const RunForm& run_form);

// The charset of the caller's line: --charset, else the drop file's emulation (ANSI: a BBS
// client's code page 437; ASCII), else UTF-8. With --local and no --charset: the locale's.
Charset door_charset(const DoorOptions& options, const DropFile& drop, Charset locale);

// The caller the drop file names, for the form's first fields: the real name (else the alias),
// the location, the home phone (else the work phone).
Caller caller_of(const DropFile& drop);

// A name for the session's folder: the date and time, and the node where known, as in
// "20270103-141502-node3-"; six characters that make it unique follow.
std::string session_folder_prefix(std::time_t now, std::optional<int> node);

}  // namespace nodeapp
