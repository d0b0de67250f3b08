#include "findfilex/mixed.h"

#include <string>

namespace nodeapp {

std::int16_t is_legal_file_name(std::string_view name) {
  std::string forbidden = "/\\[]:|<>+=;,\"";
  for (int code = 0; code <= 32; ++code) forbidden += static_cast<char>(code);

  if (name.empty()) return 0;
  for (char ch : name) {
    if (forbidden.find(ch) != std::string::npos) return 0;
  }
  // 1-based position of the first dot, 0 when there is none.
  const std::size_t dot = name.find('.');
  const std::size_t d = dot == std::string_view::npos ? 0 : dot + 1;
  if (d == 0) return name.size() > 8 ? 0 : -1;
  return (d > 9 || name.size() - d > 3) ? 0 : -1;
}

}  // namespace nodeapp
