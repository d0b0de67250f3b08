#pragma once
// ASCII case rules shared by every layer: DOS upper-cases a to z and nothing else.
#include <string>
#include <string_view>

namespace nodeapp {

constexpr char upper_char(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch; }

// The text with a to z in upper case; every other byte as it is.
inline std::string to_upper(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = upper_char(ch);
  return out;
}

constexpr bool same_without_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper_char(a[i]) != upper_char(b[i])) return false;
  return true;
}

}  // namespace nodeapp
