/*
 * Checks the integer conversions between microseconds and PC timer ticks, 18.2 to the second, and
 * from delay units to microseconds. ticks_at rounds down and tick_start_us rounds up, so that the
 * two agree at each tick's edge.
 */
#include "platform/pc_clock.h"

#include <gtest/gtest.h>

namespace nodeapp {
namespace {

// One pair serves both directions. The microseconds need 64 bits, as a day has 86,400,000,000 of
// them.
struct TickCase {
  std::int64_t us;
  std::uint32_t ticks;
};

TEST(PcClock, CountsEighteenPointTwoTicksASecond) {
  const TickCase cases[] = {
      {0, 0},
      {54'945, 0},  // tick 1 begins at 1/18.2 s = 54945.05 us
      {54'946, 1},
      {1'000'000, 18},
      {5'000'000, 91},
      {9'999'999, 181},
      {10'000'000, 182},
      {3'600'000'000, 65'520},
      {86'400'000'000, 1'572'480},  // a whole day still fits the counter
  };
  for (const TickCase& c : cases) EXPECT_EQ(pc_clock::ticks_at(c.us), c.ticks) << "at " << c.us << " us";
}

TEST(PcClock, TickStartsAtItsFirstWholeMicrosecond) {
  const TickCase cases[] = {
      {0, 0}, {54'946, 1}, {109'891, 2}, {5'000'000, 91}, {10'000'000, 182}, {3'600'000'000, 65'520},
  };
  for (const TickCase& c : cases) EXPECT_EQ(pc_clock::tick_start_us(c.ticks), c.us) << "tick " << c.ticks;
}

TEST(PcClock, EveryTickStartIsTheFirstMomentOfThatTick) {
  // Starts at 1 because tick 0 begins at time 0, and the check one microsecond earlier would use a
  // negative time.
  for (std::int64_t k = 1; k <= 2000; ++k) {
    const std::int64_t start = pc_clock::tick_start_us(k);
    EXPECT_EQ(pc_clock::ticks_at(start), k);
    EXPECT_EQ(pc_clock::ticks_at(start - 1), k - 1);
  }
}

// The whole product is rounded, not each unit: 4 units are 4 * 1248.75 = 4995 us, where four
// rounded units would give 4996.
TEST(PcClock, DelayUnitIsOneFortyFourthOfATick) {
  const struct {
    int units;
    std::int64_t us;
  } cases[] = {
      {0, 0},
      {1, 1'249},  // 1248.75 us
      {2, 2'498},  // 2497.5 us: a half rounds up
      {4, 4'995},
      {44, 54'945},  // one tick
      {8'008, 10'000'000},
      {80'080, 100'000'000},
  };
  for (const auto& c : cases) EXPECT_EQ(pc_clock::delay_units_us(c.units), c.us) << c.units << " units";
}

}  // namespace
}  // namespace nodeapp
