#include "findfilex/findfilex.h"

#include "platform/dos.h"
#include "platform/text.h"

namespace nodeapp {

std::string current_drive_and_directory(const Dos& dos) {
  std::string out(1, static_cast<char>('A' + dos.current_drive()));
  out += ":\\";
  out += dos.current_directory();
  return out;
}

std::int16_t directory_exists(Dos& dos, std::string& path) {
  if (path.size() > 3 && path.back() == '\\') path.pop_back();
  // Remembered as the directory itself, not its DOS text, which might lead to another one.
  const Dos::Place remembered = dos.place();
  // The change's own result stands in for the error trap: a failed change sets the flag.
  const std::int16_t failed = dos.change_directory(path) == DosError::ok ? 0 : -1;
  if (failed) return 0;
  dos.go_back(remembered);
  return -1;
}

void change_drive_and_directory(Dos& dos, const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') {
    const char letter = upper_char(path[0]);
    dos.select_drive((static_cast<unsigned char>(letter) - 65) & 0xFF);
  }
  dos.change_directory(path);
}

}  // namespace nodeapp
