#pragma once
// The command line on Windows as UTF-8: main's argv is in the ANSI code page, which cannot hold
// every file name.
#include <string>
#include <vector>

namespace nodeapp::console {

class Utf8Arguments {
 public:
  // The process's arguments as UTF-8, kept alive by this object; argc and argv as given where
  // the wide command line cannot be had.
  char** argv(int& argc, char** given);

 private:
  std::vector<std::string> args_;
  std::vector<char*> pointers_;
};

}  // namespace nodeapp::console
