#pragma once
// The command line. With no arguments the form runs; otherwise one option from a table runs
// without touching the terminal and the program ends with its status.
//
// To add an option: write a handler, add a row to the table in command_line.cpp, and add its
// line to help_text().
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/door_options.h"

namespace nodeapp {

// The text of --help and of --version.
std::string help_text();
std::string version_text();

// Exit status for arguments the program does not take.
inline constexpr int kUsageStatus = 2;

struct CommandLineOutcome {
  bool run_form = false;  // no arguments, or the door's options: run the form
  int status = 0;         // otherwise the exit status
  std::optional<DoorOptions> door;  // run the form as a door (--door FILE, --local, ...)
};

// Decides what the arguments (without the program name) ask for and, unless that is the form,
// runs it.
CommandLineOutcome run_command_line(std::span<const std::string> args, std::ostream& out,
                                    std::ostream& err);

// The same for main(): writes to standard output and standard error. Sets nothing up when there
// are no arguments, so a run of the form pays nothing for it.
CommandLineOutcome run_command_line(int argc, char** argv);

}  // namespace nodeapp
