#include "console/arguments.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>

#include "platform/host_text.h"

namespace nodeapp::console {

char** Utf8Arguments::argv(int& argc, char** given) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return given;
  args_.clear();
  for (int i = 0; i < count; ++i) args_.push_back(utf8_from_wide(wide[i]));
  LocalFree(wide);
  pointers_.clear();
  for (std::string& a : args_) pointers_.push_back(a.data());
  pointers_.push_back(nullptr);
  argc = count;
  return pointers_.data();
}

}  // namespace nodeapp::console
