#pragma once
// Files on the host side of drive C:, read and written byte for byte.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace nodeapp::testing_support {

inline std::string read_host_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_host_file(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace nodeapp::testing_support
