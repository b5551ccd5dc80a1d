#include "host/clock.hpp"

#include <cstdint>

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t kMs = 1'000'000;  // nanoseconds

TEST(RealTimeClock, CountsMachineTimeFromItsStart) {
  std::int64_t ns = 5'000'000'000'000;
  const host::RealTimeClock clock([&] { return ns; });
  const struct {
    std::int64_t elapsed_ns;
    pc::MachineTime expected;
  } cases[] = {
      {0, 0},
      {1, 1},  // 1.19318 units a nanosecond, rounded down
      {kMs, pc::time_from_ms(1)},
      {1000 * kMs, pc::time_from_ms(1000)},
      // A year of real time: no overflow.
      {std::int64_t{365} * 86'400'000 * kMs, pc::time_from_ms(std::int64_t{365} * 86'400'000)},
  };
  for (const auto& c : cases) {
    ns = 5'000'000'000'000 + c.elapsed_ns;
    EXPECT_EQ(clock.real_now(), c.expected) << c.elapsed_ns;
    EXPECT_EQ(clock.now(), c.expected) << c.elapsed_ns;
  }
}

// A timer wait that reached its deadline reads it until the next wait; after that the
// clock never reads less than a deadline handed on early.
TEST(RealTimeClock, ReadsAReachedDeadlineAndNeverGoesBackBehindIt) {
  std::int64_t ns = 0;
  host::RealTimeClock clock([&] { return ns; });
  const pc::MachineTime deadline = pc::time_from_ms(100);
  const pc::MachineTime early = pc::time_from_ms(40);

  ns = 30 * kMs;
  EXPECT_FALSE(clock.pin_if_reached(deadline, early));
  EXPECT_EQ(clock.now(), pc::time_from_ms(30));

  ns = 40 * kMs;
  EXPECT_TRUE(clock.pin_if_reached(deadline, early));
  EXPECT_EQ(clock.now(), deadline);
  ns = 45 * kMs;
  EXPECT_EQ(clock.now(), deadline);  // still pinned: the program has not waited again
  EXPECT_EQ(clock.real_now(), pc::time_from_ms(45));

  clock.unpin();
  EXPECT_EQ(clock.now(), deadline);  // not behind the deadline handed on
  ns = 130 * kMs;
  EXPECT_EQ(clock.now(), pc::time_from_ms(130));  // real time again once past it

  ns = 200 * kMs;
  EXPECT_TRUE(clock.pin_if_reached(pc::time_from_ms(150)));
  EXPECT_EQ(clock.now(), pc::time_from_ms(150));
  clock.unpin();
  EXPECT_EQ(clock.now(), pc::time_from_ms(200));
}

TEST(RealTimeClock, WaitsInWholeMillisecondsRoundedUp) {
  std::int64_t ns = 10 * kMs;
  const host::RealTimeClock clock([&] { return ns; });
  ns = 20 * kMs;  // 10 ms on
  const struct {
    pc::MachineTime until;
    int expected_ms;
  } cases[] = {
      {pc::kNever, -1},
      {0, 0},
      {pc::time_from_ms(10), 0},
      {pc::time_from_ms(10) + 1, 1},
      {pc::time_from_ms(11), 1},
      {pc::time_from_ms(15) - 1, 5},
      {pc::time_from_ms(std::int64_t{1} << 40), 2'147'483'647},
  };
  for (const auto& c : cases)
    EXPECT_EQ(clock.ms_until(c.until), c.expected_ms) << c.until;
}

}  // namespace
