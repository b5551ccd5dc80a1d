/*
 * Keeps a single tone: starting one first cuts any still sounding, so a replacement raises the
 * generation by two.
 */
#include "pc/speaker.hpp"

namespace pc {

void Speaker::start_tone(int frequency_hz, int duration_units, MachineTime now) {
  silence(now);
  current_ = Tone{frequency_hz, duration_units, now, now + tone_length(duration_units)};
  if (keep_record_) record_.push_back(*current_);
  ++generation_;
}

void Speaker::silence(MachineTime now) {
  // A tone that ran out keeps its own end.
  if (!is_sounding(now)) return;
  current_->end = now;
  if (keep_record_) record_.back().end = now;
  ++generation_;
}

}  // namespace pc
