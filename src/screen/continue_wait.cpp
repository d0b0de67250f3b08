#include "screen/continue_wait.h"

#include "platform/text.h"
#include "screen/screen.h"

namespace nodeapp {

void continue_wait(Screen& s) {
  while (to_upper(next_key(s)) != "C") {
  }
}

}  // namespace nodeapp
