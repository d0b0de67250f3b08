#include "platform/pc_clock.h"

namespace nodeapp::pc_clock {
namespace {

// 18.2 ticks a second, kept in whole numbers: 182 ticks in 10 s.
constexpr std::int64_t kTicksPerTenSeconds = 182;
constexpr std::int64_t kTenSecondsUs = 10'000'000;
constexpr std::int64_t kUnitsPerTick = 44;

}  // namespace

std::uint32_t ticks_at(std::int64_t us) { return static_cast<std::uint32_t>(us * kTicksPerTenSeconds / kTenSecondsUs); }

std::int64_t tick_start_us(std::int64_t tick) {
  return (tick * kTenSecondsUs + kTicksPerTenSeconds - 1) / kTicksPerTenSeconds;
}

std::int64_t delay_units_us(int n) {
  constexpr std::int64_t kUnitsPerTenSeconds = kTicksPerTenSeconds * kUnitsPerTick;
  return (static_cast<std::int64_t>(n) * kTenSecondsUs + kUnitsPerTenSeconds / 2) / kUnitsPerTenSeconds;
}

}  // namespace nodeapp::pc_clock
