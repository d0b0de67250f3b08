#pragma once
// The application files one run has read and written: a save asks before it replaces any other
// file (names made of four letters and four digits meet), and the program names what it saved
// once it ends.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace nodeapp {

class Dos;

struct RunFiles {
  std::vector<std::filesystem::path> loaded;  // host paths, as the load found them
  std::vector<std::filesystem::path> saved;   // host paths, each once, in the order first saved
};

// The file a load read from `path` (a DOS path).
void note_loaded(RunFiles& files, const Dos& dos, const std::string& path);
// The file a save wrote under `file_name`.
void note_saved(RunFiles& files, const Dos& dos, const std::string& file_name);
// True when a save under `file_name` would replace a file that this run neither loaded nor
// saved.
bool replaces_other_file(const RunFiles& files, const Dos& dos, const std::string& file_name);

// "nodeapp: saved PATH", a line for each file saved, the path quoted for the charset of
// standard error as every message quotes names: a folder's name may hold controls and blanks.
std::string saved_files_report(const RunFiles& files, Charset charset);

}  // namespace nodeapp
