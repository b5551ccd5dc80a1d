#pragma once

#include <cstdint>
#include <limits>

namespace pc {

// The timer's input clock: 1,193,180 periods a second.
inline constexpr std::int64_t kTimerClockHz = 1'193'180;

// Machine time counts in thousandths of a timer clock period, so that both a timer
// period (1,000) and a millisecond (1,193,180) are whole numbers of it and neither the
// tone lengths nor the waits of a key script pick up rounding.
using MachineTime = std::int64_t;

inline constexpr MachineTime kNever = std::numeric_limits<MachineTime>::max();

constexpr MachineTime time_from_ms(std::int64_t ms) {
  return ms * kTimerClockHz;
}
constexpr MachineTime time_from_timer_periods(std::int64_t periods) {
  return periods * 1000;
}
constexpr double time_to_ms(MachineTime t) {
  return static_cast<double>(t) / kTimerClockHz;
}

}  // namespace pc
