#pragma once

#include <cstddef>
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

  // The tones started, in order, with when each actually stopped; kept only when asked
  // for. A session of any length keeps at most the first kFirstTonesKept and the last
  // kLastTonesKept of them, and counts those in between, so that its record stays small.
  static constexpr std::size_t kFirstTonesKept = 5000;
  static constexpr std::size_t kLastTonesKept = 5000;
  void keep_record(bool keep) { keep_record_ = keep; }
  std::vector<Tone> record() const;
  // How many tones started between the first and the last ones kept.
  std::uint64_t tones_left_out() const { return left_out_; }

  // Counts every start and cut, for front-ends that play the sound.
  std::uint64_t generation() const { return generation_; }

 private:
  std::optional<Tone> current_;
  Tone& latest_kept();

  bool keep_record_ = false;
  std::vector<Tone> first_;  // up to kFirstTonesKept
  // The last ones, a ring of up to kLastTonesKept whose oldest is at last_start_.
  std::vector<Tone> last_;
  std::size_t last_start_ = 0;
  std::uint64_t left_out_ = 0;
  std::uint64_t generation_ = 0;
};

}  // namespace pc
