#include "host/sound/tone_synth.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace host::sound {
namespace {

// The residual of a band-limited step at phase t (0 to 1) for a phase step of dt: what a
// naive square's jump needs to become a smooth edge one sample wide.
double blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// A raised-cosine fade over `length` samples, `x` samples into it.
double fade_in(double x, double length) {
  if (x <= 0) return 0;
  if (x >= length) return 1;
  return 0.5 - 0.5 * std::cos(std::numbers::pi * x / length);
}

}  // namespace

ToneSynth::ToneSynth(int sample_rate)
    : sample_rate_(sample_rate), fade_(kFadeMs * sample_rate / 1000.0) {}

double ToneSynth::play(double start, double end, double frequency_hz) {
  const bool was_held = holding() && !segments_.empty() && segments_.back().end > hold_at_;
  hold_at_ = -1;
  const double asked = start;
  start = std::max(start, static_cast<double>(position_));
  if (!segments_.empty() && start <= segments_.back().end + 1e-6) {
    // Straight on from the sound before (a cut that ended it later than asked included,
    // and a wave held on past the join, which moves the tone on by as much).
    const double late = was_held ? std::max(0.0, segments_.back().end - asked) : 0.0;
    end += late;
    start = segments_.back().end;
    if (end <= start) return late;
    segments_.push_back({start, end, frequency_hz, segments_.back().sound_start});
    return late;
  }
  if (end <= start) return 0;
  segments_.push_back({start, end, frequency_hz, start});
  return 0;
}

void ToneSynth::cut(double at) {
  hold_at_ = -1;
  // A fade that starts now is the soonest the sound can stop without a click.
  at = std::max(at, static_cast<double>(position_) + fade_);
  while (!segments_.empty() && segments_.back().start >= at)
    segments_.pop_back();
  if (!segments_.empty() && segments_.back().end > at) segments_.back().end = at;
}

void ToneSynth::hold(double at) {
  if (segments_.empty() || std::abs(segments_.back().end - at) > 1e-6) return;
  hold_at_ = at;
}

void ToneSynth::release() {
  if (!holding()) return;
  hold_at_ = -1;
  // Held past its end, or too near it for the fade: it fades out from the rendering on.
  if (!segments_.empty())
    segments_.back().end =
        std::max(segments_.back().end, static_cast<double>(position_) + fade_);
}

double ToneSynth::sound_end_from(std::size_t index) const {
  double end = segments_[index].end;
  for (std::size_t i = index + 1; i < segments_.size(); ++i) {
    if (segments_[i].sound_start != segments_[index].sound_start) break;
    end = segments_[i].end;
  }
  return end;
}

double ToneSynth::envelope(double at, const Segment& segment) const {
  const double rise = fade_in(at - segment.sound_start, fade_);
  // A held sound does not fade: it may go on.
  const bool may_go_on = holding() && segments_.back().sound_start == segment.sound_start;
  const double fall = may_go_on ? 1.0 : fade_in(sound_end_from(0) - at, fade_);
  return std::min(rise, fall);
}

void ToneSynth::render(std::span<std::int16_t> out) {
  for (std::int16_t& sample : out) {
    const auto at = static_cast<double>(position_);
    // A held sound's last tone runs on, one sample at a time.
    if (holding() && segments_.size() == 1 && segments_.front().end <= at + 1)
      segments_.front().end = at + 1;
    while (!segments_.empty() && segments_.front().end <= at)
      segments_.pop_front();
    double value = 0;
    if (!segments_.empty() && segments_.front().start <= at) {
      const Segment& segment = segments_.front();
      const double dt = segment.frequency_hz / sample_rate_;
      if (phase_sound_ != segment.sound_start) {
        // A new sound starts its wave high, from where it began.
        phase_sound_ = segment.sound_start;
        phase_ = std::fmod((at - segment.sound_start) * dt, 1.0);
      }
      double square = phase_ < 0.5 ? 1.0 : -1.0;
      square += blep(phase_, dt);
      square -= blep(std::fmod(phase_ + 0.5, 1.0), dt);
      value = square * envelope(at, segment);
      phase_ += dt;
      if (phase_ >= 1.0) phase_ -= 1.0;
    }
    sample = static_cast<std::int16_t>(std::lround(value * kAmplitude * 32767.0));
    ++position_;
  }
}

}  // namespace host::sound
