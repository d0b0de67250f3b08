#pragma once
// Windows' own text is UTF-16; the program's host names and messages are UTF-8. (Windows only.)
#include <string>
#include <string_view>

namespace nodeapp {

std::wstring wide_from_utf8(std::string_view utf8);
std::string utf8_from_wide(std::wstring_view wide);

}  // namespace nodeapp
