#include "shell/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <streambuf>
#include <string_view>
#include <vector>

#include "appfile/application_report.h"
#include "nodeapp_version.h"
#include "platform/cp437.h"
#include "platform/shell_quote.h"
#include "platform/text.h"
#include "platform/write_all.h"

namespace nodeapp {
namespace {

constexpr std::string_view kProgram = "nodeapp";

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
  std::string_view with = {};            // another option it may be given with ("--json"), or empty
  OptionHandler with_handler = nullptr;  // what runs when it is
};

int show_help(std::span<const std::string>, std::ostream& out, std::ostream&) {
  out << help_text();
  return 0;
}

int show_version(std::span<const std::string>, std::ostream& out, std::ostream&) {
  out << version_text();
  return 0;
}

// File names are host paths, as the shell passes them, relative to the working directory.
template <ReportKind kKind>
int report_files(std::span<const std::string> files, std::ostream& out, std::ostream& err) {
  return report_applications(kKind, "", files, charset_from_process(), out, err);
}

// The options the program knows, in the order of the help text.
constexpr std::array kOptions{
    CommandLineOption{"--help", "-h", false, show_help},
    CommandLineOption{"--version", "", false, show_version},
    CommandLineOption{"--print", "", true, report_files<ReportKind::text>},
    CommandLineOption{"--json", "", true, report_files<ReportKind::json>, "--check",
                      report_files<ReportKind::check_json>},
    CommandLineOption{"--csv", "", true, report_files<ReportKind::csv>},
    CommandLineOption{"--check", "", true, report_files<ReportKind::check>, "--json",
                      report_files<ReportKind::check_json>},
};

CommandLineOutcome ended(int status) {
  CommandLineOutcome outcome;
  outcome.status = status;
  return outcome;
}

CommandLineOutcome form_run() {
  CommandLineOutcome outcome;
  outcome.run_form = true;
  return outcome;
}

CommandLineOutcome door_run(const DoorOptions& door) {
  CommandLineOutcome outcome = form_run();
  outcome.door = door;
  return outcome;
}

// The door's options, which go together and each take a value (but --local).
struct DoorOption {
  std::string_view name;
  std::string_view value_name;  // "FILE", or empty for none
  // Takes the value into the options; false when it is not one the option takes.
  bool (*take)(std::string_view value, DoorOptions& door);
};

// A whole number from `low` to `high`, digits only.
std::optional<int> number_in(std::string_view text, int low, int high) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < low || n > high) return std::nullopt;
  return n;
}

std::optional<Charset> charset_named(std::string_view name) {
  if (same_without_case(name, "cp437")) return Charset::cp437;
  if (same_without_case(name, "utf-8") || same_without_case(name, "utf8")) return Charset::utf8;
  if (same_without_case(name, "ascii")) return Charset::ascii;
  return std::nullopt;
}

constexpr int kMostMinutes = 24 * 60;

constexpr std::array kDoorOptions{
    DoorOption{"--door", "FILE",
               [](std::string_view v, DoorOptions& d) { return !v.empty() && (d.drop_file = v, true); }},
    DoorOption{"--socket", "FD",
               [](std::string_view v, DoorOptions& d) {
                 const std::optional<int> fd = number_in(v, 0, 1'000'000);
                 return fd && (d.socket_fd = *fd, true);
               }},
    DoorOption{"--charset", "CHARSET",
               [](std::string_view v, DoorOptions& d) {
                 d.charset = charset_named(v);
                 return d.charset.has_value();
               }},
    DoorOption{"--save-dir", "DIR",
               [](std::string_view v, DoorOptions& d) { return !v.empty() && (d.save_dir = v, true); }},
    DoorOption{"--node", "N",
               [](std::string_view v, DoorOptions& d) {
                 d.node = number_in(v, 0, 65535);
                 return d.node.has_value();
               }},
    DoorOption{"--idle", "MINUTES",
               [](std::string_view v, DoorOptions& d) {
                 const std::optional<int> minutes = number_in(v, 0, kMostMinutes);
                 return minutes && (d.idle_minutes = *minutes, true);
               }},
    DoorOption{"--local", "", [](std::string_view, DoorOptions& d) { return d.local = true; }},
};

const DoorOption* find_door_option(std::string_view arg) {
  for (const DoorOption& option : kDoorOptions)
    if (arg == option.name) return &option;
  return nullptr;
}

const CommandLineOption* find_option(std::span<const CommandLineOption> options,
                                     std::string_view arg) {
  for (const CommandLineOption& option : options) {
    if (arg == option.name || (!option.short_name.empty() && arg == option.short_name)) {
      return &option;
    }
  }
  return nullptr;
}

int usage_error(std::ostream& err, std::string_view message) {
  err << kProgram << ": " << message << "\n"
      << "Try '" << kProgram << " --help' for more information.\n";
  return kUsageStatus;
}

// An argument in a message: in single quotes, or, when it holds a byte that the terminal would
// take as a control, quoted as the shell would take it ('a'$'\033''b'), so that none reaches it.
std::string quoted_arg(std::string_view arg) {
  const Charset charset = charset_from_process();
  if (!shows_as_is(arg, charset)) return shell_quoted(arg, charset);
  std::string quoted = "'";
  quoted += arg;
  quoted += '\'';
  return quoted;
}

int unrecognized(std::ostream& err, std::string_view arg) {
  std::string message = "unrecognized option ";
  message += quoted_arg(arg);
  return usage_error(err, message);
}

bool looks_like_option(std::string_view arg) { return arg.size() > 1 && arg[0] == '-'; }

// An argument after an option: a second option, an unknown one, or an operand it does not take.
int misplaced(std::span<const CommandLineOption> options, const CommandLineOption& option,
              std::ostream& err, std::string_view arg) {
  // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "'" + std::string(...).
  std::string message = "'";
  message += option.name;
  if (const CommandLineOption* other = find_option(options, arg)) {
    message += "' and '";
    message += other->name;
    message += "' cannot be given together";
    return usage_error(err, message);
  }
  if (looks_like_option(arg)) return unrecognized(err, arg);
  message += "' takes no operand: ";
  message += quoted_arg(arg);
  return usage_error(err, message);
}

// Writes to a file descriptor through a small buffer, so that messages need no <iostream>.
class FdBuffer : public std::streambuf {
 public:
  explicit FdBuffer(int fd) : fd_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }
  ~FdBuffer() override { sync(); }
  FdBuffer(const FdBuffer&) = delete;
  FdBuffer& operator=(const FdBuffer&) = delete;

  int error() const { return error_; }

 protected:
  int_type overflow(int_type ch) override {
    if (sync() != 0) return traits_type::eof();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(ch);
      pbump(1);
    }
    return traits_type::not_eof(ch);
  }

  int sync() override {
    const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    const bool written = write_all(fd_, pending, kWaitForever);
    if (!written) error_ = errno != 0 ? errno : EIO;
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return written ? 0 : -1;
  }

 private:
  int fd_;
  int error_ = 0;
  std::array<char, 4096> buffer_{};
};

// The door's options, in any order, each once: the door to run, or a usage error.
CommandLineOutcome door_options(std::span<const std::string> args, std::ostream& err) {
  DoorOptions door;
  std::vector<std::string_view> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const DoorOption* option = find_door_option(args[i]);
    if (!option) {
      if (find_option(kOptions, args[i]))
        return ended(usage_error(err, "'" + args[i] + "' cannot be given with the door's options"));
      if (looks_like_option(args[i])) return ended(unrecognized(err, args[i]));
      return ended(usage_error(err, "the door takes no operand " + quoted_arg(args[i])));
    }
    if (std::find(given.begin(), given.end(), option->name) != given.end())
      return ended(usage_error(err, "'" + std::string(option->name) + "' given twice"));
    given.push_back(option->name);
    std::string_view value;
    if (!option->value_name.empty()) {
      if (i + 1 == args.size())
        return ended(usage_error(err, "'" + std::string(option->name) + "' needs a value: " +
                                          std::string(option->name) + " " + std::string(option->value_name)));
      value = args[++i];
    }
    if (!option->take(value, door))
      return ended(usage_error(err, "'" + std::string(option->name) + "' does not take " + quoted_arg(value)));
  }
  if (door.drop_file.empty() && !door.local)
    return ended(usage_error(err, "the door's options need '--door FILE', or '--local' to try it at the console"));
  if (door.local && door.socket_fd >= 0)
    return ended(usage_error(err, "'--local' and '--socket' cannot be given together"));
  return door_run(door);
}

}  // namespace

std::string help_text() {
  return R"(Usage: nodeapp [OPTION]
  or:  nodeapp --print|--json|--csv|--check [--json] FILE.APP|FOLDER|-...
  or:  nodeapp --door FILE [--socket FD] [--charset CHARSET] [--save-dir DIR]
               [--node N] [--idle MINUTES] [--local]
Fill in the Tarvex Node Application Form full screen on the terminal and save
it as a NAME.APP file for the network's coordinator. With no option the form
runs; it needs a terminal of at least 80 x 24 (on a smaller one, Ctrl C or Esc
quits: status 130 or 1).

Options:
  -h, --help           display this help and exit
      --version        output version information and exit
      --print FILE...  each application as text: "==> FILE <==", then one
                         "Label: value" line per field; a blank line between
      --json FILE...   one JSON array, an object per file: "file", then a
                         snake_case key per field ("name", "age", ...)
      --csv FILE...    CSV (RFC 4180, CR LF line ends): a header row of the
                         same keys, then a row per file
      --check FILE...  what needs a second look, one line per problem:
                         "FILE: Label: problem [rule]"; a summary at the end
      --check --json FILE...  the same problems as a JSON array

The four read files by their host paths and need no terminal. A FOLDER stands
for its *.APP files (any letter case) in name order; - reads one application
from standard input. Each application is written out as soon as it is read.
Files whose lines end in LF alone are read too. --check looks for: a required
answer missing (name, voice phone, BBS name, BBS phone, BBS software, the three
YES/NO questions), a value too long for its field, a character or separator
the field does not take, a date or YY/MM that is no date, a phone number with
an empty group, a YES/NO answer that is neither, an age or user count that is
no number, LF line ends, and the same applicant in two files. Untouched
templates (MM/DD/YY) are no answer: blank in --print, empty in JSON and CSV.
Control characters show as their PC glyphs (JSON escapes them); a CSV value
that starts with = + - @ gets a ' in front, so no spreadsheet runs it. A file
that cannot be read is named on standard error, the others are still
reported. Exit status: 0, or 1 when a file failed, a value was cut or
--check found a problem; 2 for a usage error.

As a door of a bulletin-board system (Linux and other Unix-like systems):
      --door FILE      run the form for the caller the drop file names
                         (DOOR32.SYS, DOOR.SYS, DORINFOx.DEF), on the pty of
                         standard input; the caller's name, location and
                         phone fill the first fields where they fit
      --socket FD      the caller's telnet socket is descriptor FD (also
                         from DOOR32.SYS where it says so)
      --charset CHARSET  the caller's line: cp437, utf-8 or ascii (else
                         the drop file's emulation: ANSI cp437, ASCII ascii;
                         else utf-8)
      --save-dir DIR   the hub's incoming folder (default: the current one);
                         each session saves in a folder of its own in it
      --node N         the node number, else the drop file's
      --idle MINUTES   end the session after so long without a key (5;
                         0: never), with a warning a minute before
      --local          try the door at the console, without a caller
  A session ends at once when the caller hangs up, and when the time the
  drop file gives runs out; what was not saved is not kept. Exit status: 0
  when the caller quit, 3 after the idle time, 4 when time ran out, and the
  caller's hang-up as SIGHUP.

A coordinator's day:
  nodeapp --check incoming/               what needs a second look?
  nodeapp --print incoming/SMIT1993.APP   read one application in full
  nodeapp --csv incoming/ > nodes.csv     every application in one table

Keys in the form:
  letters, digits       type into the field
  Left/Right, Home/End  move in the field (Ctrl S / Ctrl D: left / right)
  Up/Down, Enter        previous / next field (Ctrl E / Ctrl X: up / down)
  PgUp/PgDn             first / last field
  Backspace, Del        erase left / under the cursor
  Ctrl Backspace        erase the whole field (also Ctrl H)
  Ins                   insert or overtype
  F1 or Alt 1           keyboard help
  Ctrl F5 or Alt 5      load an application file
  Ctrl F8 or Alt 8      clear all fields
  Ctrl F10 or Alt 0     save, then quit

Files: applications are saved in the current directory as NAME.APP, named
from the applicant's name and voice phone number; a file of that name that
the run neither loaded nor saved is replaced only after a second Y. At the end
each file saved is named on standard error ("nodeapp: saved PATH"). Ctrl F5
lists the *.APP files of the current directory (the first 60 by name) to load
one.

Environment:
  TERM       the terminal type ('dumb' cannot show the form)
  COLORTERM  'truecolor' or '24bit': the exact CGA palette, not 16 ANSI colours
  NO_COLOR   set and not empty: draw as on a monochrome display
  LC_ALL, LC_CTYPE, LANG  the first one set: the terminal's character set
)";
}

std::string version_text() {
  return std::string(kProgram) + " " + NODEAPP_VERSION +
         "\nCopyright (c) 2026 The nodeapp developers\n"
         "License MIT: <https://opensource.org/licenses/MIT>\n";
}

CommandLineOutcome run_command_line(std::span<const std::string> args, std::ostream& out,
                                    std::ostream& err) {
  if (args.empty()) return form_run();
  if (find_door_option(args[0])) return door_options(args, err);
  const CommandLineOption* option = find_option(kOptions, args[0]);
  if (!option && looks_like_option(args[0])) return ended(unrecognized(err, args[0]));
  if (!option) {
    // A file name where the form was wanted: the form opens no file, the reports read them.
    std::string message = "the form takes no operand ";
    message += quoted_arg(args[0]);
    message += " (to read a saved application: nodeapp --print FILE...)";
    return ended(usage_error(err, message));
  }

  std::span<const std::string> operands = args.subspan(1);
  if (!option->takes_operands) {
    if (!operands.empty()) return ended(misplaced(kOptions, *option, err, operands[0]));
  } else {
    // Operands are file names; "--" lets one start with a hyphen.
    bool after_separator = false;
    OptionHandler handler = option->handler;
    std::vector<std::string> files;
    for (const std::string& arg : operands) {
      if (!after_separator && arg == "--") {
        after_separator = true;
      } else if (!after_separator && !option->with.empty() && arg == option->with) {
        handler = option->with_handler;
      } else if (!after_separator && looks_like_option(arg)) {
        return ended(misplaced(kOptions, *option, err, arg));
      } else {
        files.push_back(arg);
      }
    }
    if (files.empty()) {
      return ended(usage_error(err, "missing file operand after '" +
                                             std::string(option->name) + "'"));
    }
    return ended(handler(files, out, err));
  }
  return ended(option->handler(operands, out, err));
}

CommandLineOutcome run_command_line(int argc, char** argv) {
  if (argc <= 1) return form_run();
  const std::vector<std::string> args(argv + 1, argv + argc);
  FdBuffer out_buffer(STDOUT_FILENO);
  FdBuffer err_buffer(STDERR_FILENO);
  std::ostream out(&out_buffer);
  std::ostream err(&err_buffer);
  // Results and messages come out in the order they were written: standard output is flushed
  // before each message, and each message is written at once.
  err.tie(&out);
  err.setf(std::ios::unitbuf);
  CommandLineOutcome outcome = run_command_line(args, out, err);
  out.flush();
  if (!out) {
    err << kProgram << ": write error: " << std::strerror(out_buffer.error()) << "\n";
    outcome.status = 1;
  }
  err.flush();
  return outcome;
}

}  // namespace nodeapp
