#pragma once
// Files on the host side of drive C:, read and written byte for byte.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace nodeapp::testing_support {

inline std::string read_host_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_host_file(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The names in a host directory, sorted.
inline std::vector<std::string> directory_names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A text cut or padded with blanks to a length, as fields and the picker's names stand.
inline std::string padded(std::string text, int length) {
  text.resize(static_cast<std::size_t>(length), ' ');
  return text;
}

}  // namespace nodeapp::testing_support
