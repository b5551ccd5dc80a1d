#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "pc/time.hpp"

namespace pc {

// One tone: a square wave from channel 2 of the interval timer, counted in tone units of
// 2048 timer clock periods (about 1.716 ms; 32 units are one 18.2 Hz clock tick).
struct Tone {
  int frequency_hz = 0;
  int duration_units = 0;
  MachineTime start = 0;
  MachineTime end = 0;  // when it stopped or will stop by itself

  // The timer divisor, 1,193,180 / frequency rounded down, and the pitch it gives.
  int divisor() const { return static_cast<int>(kTimerClockHz / frequency_hz); }
  double sounding_hz() const { return static_cast<double>(kTimerClockHz) / divisor(); }
};

inline constexpr std::int64_t kTimerPeriodsPerToneUnit = 2048;

constexpr MachineTime tone_length(int duration_units) {
  return time_from_timer_periods(kTimerPeriodsPerToneUnit * duration_units);
}

// The speaker with the timer that counts down its tone: one tone at a time, which stops by
// itself when its units have run out.
class Speaker {
 public:
  // Starts a tone now; a tone still sounding is cut off first.
  void start_tone(int frequency_hz, int duration_units, MachineTime now);
  // Switches the speaker off now.
  void silence(MachineTime now);

  bool is_sounding(MachineTime now) const { return current_ && now < current_->end; }
  // The tone started last, sounding or not.
  const std::optional<Tone>& last_tone() const { return current_; }

  // Every tone started, in order, with when it actually stopped; kept only when asked
  // for, so that a long session does not grow.
  void keep_record(bool keep) { keep_record_ = keep; }
  const std::vector<Tone>& record() const { return record_; }

  // Counts every start and cut, for front-ends that play the sound.
  std::uint64_t generation() const { return generation_; }

 private:
  std::optional<Tone> current_;
  bool keep_record_ = false;
  std::vector<Tone> record_;
  std::uint64_t generation_ = 0;
};

}  // namespace pc
