#pragma once
// The parameters of a control sequence as terminals send them in keys, reports and replies.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nodeapp {

// An optional private marker (< = > ?), ';'-separated parameters with ':'-separated
// sub-parameters (-1 where empty), then intermediate bytes. Bad when the bytes fit no sequence.
struct CsiParams {
  unsigned char marker = 0;
  std::vector<std::vector<long>> p;
  std::string intermediates;
  bool bad = false;

  std::size_t size() const { return p.size(); }
  long sub(std::size_t i, std::size_t j, long fallback) const {
    if (i >= p.size() || j >= p[i].size() || p[i][j] < 0) return fallback;
    return p[i][j];
  }
  long get(std::size_t i, long fallback) const { return sub(i, 0, fallback); }
};

// The bytes between the sequence's introducer and its final byte. A number stops growing once
// past ten million, so a long run of digits cannot overflow.
CsiParams parse_params(std::string_view s);

// Modifier bits (keys.h) from an xterm/kitty modifier parameter; Super, Meta and the lock keys
// count as nothing here.
int mods_of(const CsiParams& p, std::size_t i);

// kitty's event type sub-parameter: 3 is a key release.
inline bool is_release(const CsiParams& p) { return p.sub(1, 1, 1) == 3; }

}  // namespace nodeapp
