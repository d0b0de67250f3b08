#include "appfile/file_failure.h"

#include "screen/failure.h"
#include "screen/message_dialogue.h"
#include "screen/screen.h"

namespace nodeapp {

void show_file_failure(Screen& s, const Failure& failure) {
  const int mouse_flag = s.pc.mouse_reset() ? -1 : 0;
  message_dialogue(s, 9, failure.what(), 0, mouse_flag);
}

}  // namespace nodeapp
