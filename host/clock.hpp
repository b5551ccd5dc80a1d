#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>

#include "pc/time.hpp"

namespace host {

// Where real time is read: nanoseconds of a steady clock, counted from any fixed moment.
using RealTimeSource = std::function<std::int64_t()>;
// The process's steady clock.
std::int64_t steady_clock_ns();

// The machine's clock as a front-end keeps it in real time, from the clock's start.
//
// Between waits it reads real time, with one rule: a timer wait that has reached its
// deadline reads the deadline until the program next waits, so that a tone started at that
// moment follows the one that ended at it exactly, as the timer's hand-over does on the PC.
// Nor does it ever go back behind a deadline handed on, which a front-end may hand on a
// little early (the end of a sounding tone).
class RealTimeClock {
 public:
  explicit RealTimeClock(RealTimeSource source = steady_clock_ns);

  // Real time since the start.
  pc::MachineTime real_now() const;
  // The machine's clock.
  pc::MachineTime now() const { return pinned_ ? *pinned_ : std::max(real_now(), floor_); }

  // A wait begins: the clock reads real time again.
  void unpin() { pinned_.reset(); }
  // A timer wait for `deadline` ends: when real time has reached `due` (the deadline, or
  // the moment it is handed on early), the clock reads the deadline; returns whether it
  // does.
  bool pin_if_reached(pc::MachineTime deadline, pc::MachineTime due);
  bool pin_if_reached(pc::MachineTime deadline) { return pin_if_reached(deadline, deadline); }

  // Whole milliseconds of real time until `t`, rounded up so that a wait for them does not
  // end short of it; 0 for a moment already past, -1 for kNever (no end).
  int ms_until(pc::MachineTime t) const;

 private:
  RealTimeSource source_;
  std::int64_t start_ns_;
  std::optional<pc::MachineTime> pinned_;  // the deadline of a timer wait that reached it
  pc::MachineTime floor_ = 0;              // the latest deadline handed on
};

}  // namespace host
