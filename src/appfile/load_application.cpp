#include "appfile/load_application.h"

#include <string>

#include "appfile/application_file.h"
#include "appfile/file_failure.h"
#include "appfile/run_files.h"
#include "findfilex/pick_file.h"
#include "screen/failure.h"
#include "screen/screen.h"

namespace nodeapp {

void load_application(Screen& s, FieldTable& fields, bool& load_requested, RunFiles& files) {
  std::string path = pick_file(s, "*.app");
  if (!path.empty()) {
    path.erase(path.find_last_not_of(' ') + 1);
    try {
      read_application_file(s.pc.dos(), fields, path);
      note_loaded(files, s.pc.dos(), path);
    } catch (const Failure& failure) {
      show_file_failure(s, failure);
    }
  }
  load_requested = false;
}

}  // namespace nodeapp
