#pragma once
// The command line. With no arguments the form runs; otherwise one option from a table runs
// without touching the terminal and the program ends with its status.
//
// To add an option: write a handler, add a row to the table in command_line.cpp, and add its
// line to help_text().
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace nodeapp {

// Writes its results to `out` and its messages to `err` (each ending with a newline) and returns
// the exit status. `operands` holds the arguments after the option (empty unless the option
// takes operands).
using OptionHandler = int (*)(std::span<const std::string> operands, std::ostream& out,
                              std::ostream& err);

struct CommandLineOption {
  std::string_view name;        // "--help"
  std::string_view short_name;  // "-h", or empty
  bool takes_operands;          // at least one operand follows, e.g. FILE...
  OptionHandler handler;
};

// The options the program knows, in the order of the help text.
std::span<const CommandLineOption> command_line_options();

// The text of --help and of --version.
std::string help_text();
std::string version_text();

// Exit status for arguments the program does not take.
inline constexpr int kUsageStatus = 2;

struct CommandLineOutcome {
  bool run_form = false;  // no arguments: run the form as usual
  int status = 0;         // otherwise the exit status
};

// Decides what the arguments (without the program name) ask for and, unless that is the form,
// runs it.
CommandLineOutcome run_command_line(std::span<const std::string> args, std::ostream& out,
                                    std::ostream& err);
// The same with another table of options.
CommandLineOutcome run_command_line(std::span<const CommandLineOption> options,
                                    std::span<const std::string> args, std::ostream& out,
                                    std::ostream& err);

// The same for main(): writes to standard output and standard error. Sets nothing up when there
// are no arguments, so a run of the form pays nothing for it.
CommandLineOutcome run_command_line(int argc, char** argv);

}  // namespace nodeapp
