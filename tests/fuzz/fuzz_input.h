#pragma once
// Shapes of a harness's input: the bytes split into reads where a seed says, and a text with
// one string replaced by another.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz_input {

// The bytes in reads, cut before about one byte in four, at places the seed chooses; never
// before a byte `may_cut` refuses (when given).
using MayCut = bool (*)(std::string_view bytes, std::size_t at);
inline std::vector<std::string_view> split_reads(std::string_view bytes, std::uint8_t seed,
                                                 MayCut may_cut = nullptr) {
  std::vector<std::string_view> reads;
  std::size_t start = 0;
  unsigned state = seed | 1u;
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    state = state * 1103515245u + 12345u;
    if (((state >> 16) & 3u) == 0 && (!may_cut || may_cut(bytes, i))) {
      reads.push_back(bytes.substr(start, i - start));
      start = i;
    }
  }
  reads.push_back(bytes.substr(start));
  return reads;
}

inline std::string replaced(std::string_view s, std::string_view from, std::string_view to) {
  std::string r;
  std::size_t start = 0;
  for (std::size_t at = s.find(from); at != std::string_view::npos; at = s.find(from, start)) {
    r.append(s.substr(start, at - start));
    r.append(to);
    start = at + from.size();
  }
  r.append(s.substr(start));
  return r;
}

}  // namespace fuzz_input
