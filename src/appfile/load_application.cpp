#include "appfile/load_application.h"

#include <string>

#include "appfile/application_file.h"
#include "findfilex/pick_file.h"
#include "screen/failure.h"
#include "screen/message_dialogue.h"
#include "screen/screen.h"

namespace nodeapp {

void load_application(Screen& s, FieldTable& fields, bool& load_requested) {
  std::string path = pick_file(s, "*.app");
  if (!path.empty()) {
    path.erase(path.find_last_not_of(' ') + 1);
    try {
      read_application_file(s.pc.dos(), fields, path);
    } catch (const Failure& failure) {
      const int mouse_flag = s.pc.mouse_reset() ? -1 : 0;
      message_dialogue(s, 9, failure.what(), 0, mouse_flag);
    }
  }
  load_requested = false;
}

}  // namespace nodeapp
