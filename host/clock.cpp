/*
 * Turns nanosecond readings into machine time, counted in thousandths of a timer clock tick.
 * Reaching a due moment pins the clock to its deadline and raises the floor, which still holds
 * after unpinning. Waits are sized from real time, not from the pinned reading.
 */
#include "host/clock.hpp"

#include <algorithm>
#include <chrono>
#include <climits>

namespace host {

std::int64_t steady_clock_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Members initialise in declaration order, so source_ must stay declared before start_ns_, which
// calls it.
RealTimeClock::RealTimeClock(RealTimeSource source)
    : source_(std::move(source)), start_ns_(source_()) {}

pc::MachineTime RealTimeClock::real_now() const {
  constexpr std::int64_t kNsPerSecond = 1'000'000'000;
  constexpr std::int64_t kUnitsPerSecond = pc::kTimerClockHz * 1000;
  const std::int64_t ns = std::max<std::int64_t>(0, source_() - start_ns_);
  // In two parts, so that the product cannot overflow however long the run.
  return ns / kNsPerSecond * kUnitsPerSecond + ns % kNsPerSecond * kUnitsPerSecond / kNsPerSecond;
}

bool RealTimeClock::pin_if_reached(pc::MachineTime deadline, pc::MachineTime due) {
  if (real_now() < due) return false;
  pinned_ = deadline;
  floor_ = std::max(floor_, deadline);
  return true;
}

int RealTimeClock::ms_until(pc::MachineTime t) const {
  if (t == pc::kNever) return -1;
  const pc::MachineTime left = t - real_now();
  if (left <= 0) return 0;
  // kTimerClockHz units make one millisecond, so 1 unit left gives 1 and kTimerClockHz + 1 gives
  // 2.
  return static_cast<int>(
      std::min<pc::MachineTime>((left + pc::kTimerClockHz - 1) / pc::kTimerClockHz, INT_MAX));
}

}  // namespace host
