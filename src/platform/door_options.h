#pragma once
// A door run: what the command line asks of it, and the caller its drop file names, whose
// details fill the form's first fields.
#include <optional>
#include <string>

#include "platform/cp437.h"

namespace nodeapp {

struct DoorOptions {
  std::string drop_file;            // --door FILE; empty with --local alone
  int socket_fd = -1;               // --socket FD: the caller's telnet socket; else the pty on stdio
  std::optional<Charset> charset;   // --charset cp437|utf-8|ascii
  std::string save_dir = ".";       // --save-dir DIR: the hub's incoming folder
  std::optional<int> node;          // --node N, else the drop file's
  int idle_minutes = 5;             // --idle MINUTES; 0: no idle limit
  bool local = false;               // --local: the sysop at the console, no caller
};

// What the drop file says of the caller, as code page 437 text; empty where it says nothing.
struct Caller {
  std::string name;
  std::string location;
  std::string phone;
};

}  // namespace nodeapp
