#include "findfilex/mixed.h"

#include "platform/dos.h"

namespace nodeapp {

std::int16_t is_legal_file_name(std::string_view name) {
  if (name.empty()) return 0;
  for (char ch : name) {
    if (refused_in_dos_name(ch)) return 0;
  }
  // 1-based position of the first dot, 0 when there is none.
  const std::size_t dot = name.find('.');
  const std::size_t d = dot == std::string_view::npos ? 0 : dot + 1;
  if (d == 0) return name.size() > 8 ? 0 : -1;
  return (d > 9 || name.size() - d > 3) ? 0 : -1;
}

}  // namespace nodeapp
