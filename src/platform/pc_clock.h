#pragma once
// The PC timer on a microsecond clock: the tick counter runs at 18.2 Hz from 0 at the clock's
// start, and a delay unit is 1/44 of a tick (about 1.25 ms).
#include <cstdint>

namespace nodeapp::pc_clock {

// The tick counter at a moment.
std::uint32_t ticks_at(std::int64_t us);
// The moment tick k begins: k / 18.2 s, rounded up to the whole microsecond.
std::int64_t tick_start_us(std::int64_t tick);
// The length of n delay units, to the nearest microsecond.
std::int64_t delay_units_us(int n);

}  // namespace nodeapp::pc_clock
