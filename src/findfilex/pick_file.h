#pragma once
// The file picker: lists the ordinary files of one directory that match a mask in a grid
// window and returns the chosen file's path.
#include <string>

namespace nodeapp {

struct Screen;

struct PickerEntry {
  std::string name;  // 12 characters, padded with blanks
  int row = 0;
  int column = 0;
};

// Empty when nothing was chosen; otherwise the directory part in upper case, ending in a
// backslash, followed by the chosen name padded to 12 characters.
std::string pick_file(Screen& s, std::string mask);

}  // namespace nodeapp
