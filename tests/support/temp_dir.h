#pragma once
// A fresh, empty folder under base, only the user's: mkdtemp where the host has it, else a new
// name tried until one is free.
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace nodeapp::testing_support {

inline std::filesystem::path make_temp_dir(const std::filesystem::path& base) {
#ifndef _WIN32
  std::string pattern = (base / "nodeapp-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary directory");
  return pattern;
#else
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path p = base / ("nodeapp-test-" + std::to_string(random() % 1000000000));
    std::error_code ec;
    if (std::filesystem::create_directory(p, ec)) return p;
  }
  throw std::runtime_error("cannot create a temporary directory");
#endif
}

}  // namespace nodeapp::testing_support
