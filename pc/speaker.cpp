/*
 * Tracks one tone at a time against times passed in by the caller, and optionally a bounded record
 * of tones. Starting or cutting a tone also moves the generation on.
 */
#include "pc/speaker.hpp"

namespace pc {

void Speaker::start_tone(int frequency_hz, int duration_units, MachineTime now) {
  // Must precede the new tone, as it corrects the end of the old one in current_ and the record.
  silence(now);
  current_ = Tone{frequency_hz, duration_units, now, now + tone_length(duration_units)};
  if (keep_record_) {
    if (first_.size() < kFirstTonesKept) {
      first_.push_back(*current_);
    } else if (last_.size() < kLastTonesKept) {
      last_.push_back(*current_);
    } else {
      // The oldest of the last ones gives way to the newest.
      last_[last_start_] = *current_;
      last_start_ = (last_start_ + 1) % kLastTonesKept;
      ++left_out_;
    }
  }
  ++generation_;
}

void Speaker::silence(MachineTime now) {
  if (!is_sounding(now)) return;
  current_->end = now;
  // The record is empty if keeping began during this tone.
  if (keep_record_ && !first_.empty()) latest_kept().end = now;
  ++generation_;
}

Tone& Speaker::latest_kept() {
  if (last_.empty()) return first_.back();
  // The newest sits just before the oldest: in a full ring starting at 1, that is slot 0.
  return last_[(last_start_ + last_.size() - 1) % last_.size()];
}

std::vector<Tone> Speaker::record() const {
  std::vector<Tone> kept;
  kept.reserve(first_.size() + last_.size());
  kept.insert(kept.end(), first_.begin(), first_.end());
  for (std::size_t i = 0; i < last_.size(); ++i)
    kept.push_back(last_[(last_start_ + i) % last_.size()]);
  return kept;
}

}  // namespace pc
