// nodeapp: fills in a node application form on the terminal and saves it as NAME.APP.
#include <memory>
#include <string>

#include "platform/cp437.h"
#include "platform/write_all.h"
#include "shell/application.h"
#include "shell/command_line.h"
// The real PC: this system's terminal, or on Windows the console (its room's header gives the
// same open_real_platform() and restore()).
#ifdef _WIN32
#include "console/arguments.h"
#include "console/console_platform.h"
#else
#include "terminal/real_platform.h"
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // The arguments as UTF-8, as the host layer takes names.
  nodeapp::console::Utf8Arguments utf8_args;
  argv = utf8_args.argv(argc, argv);
#endif
  const nodeapp::CommandLineOutcome command_line = nodeapp::run_command_line(argc, argv);
  if (!command_line.run_form) return command_line.status;

  std::string error;
  std::unique_ptr<nodeapp::RealPlatform> pc = nodeapp::open_real_platform(error);
  if (!pc) {
    nodeapp::write_all(2, "nodeapp: " + error + "\n", nodeapp::kWaitForever);
    return 1;
  }
  nodeapp::RunEnd end;
  const int status = nodeapp::run_application(*pc, end);
  pc->restore();
  // The screen was the alternate one, which is gone now: what was saved, and a failure shown
  // there, are said again here, as the command line's messages are (a console takes them as
  // UTF-16, so the names in them show right in any code page).
  nodeapp::write_all(2, nodeapp::end_report(end, nodeapp::charset_from_process()), nodeapp::kWaitForever);
  return status;
}
