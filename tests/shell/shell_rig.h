#pragma once
// Helpers for the shell's tests: reading recorded frames and the virtual clock in ticks.
#include <cstdint>
#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/frames.h"

namespace nodeapp::testing_support {

// The timer tick a moment of the virtual clock falls in (18.2 ticks a second).
inline std::int64_t tick_of(std::int64_t at_us) { return at_us * 182 / 10'000'000; }

// The frames after which the screen stood still for at least `min_seconds`: the program was
// waiting there. The last frame counts when the run ended at least that long after it.
inline std::vector<std::size_t> still_frames(const FakePlatform& pc, double min_seconds) {
  std::vector<std::size_t> out;
  const auto min_us = static_cast<std::int64_t>(min_seconds * 1e6);
  for (std::size_t i = 0; i < pc.frames.size(); ++i) {
    const std::int64_t next = i + 1 < pc.frames.size() ? pc.frames[i + 1].at_us : pc.now_us();
    if (next - pc.frames[i].at_us >= min_us) out.push_back(i);
  }
  return out;
}

}  // namespace nodeapp::testing_support
