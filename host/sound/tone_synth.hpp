#pragma once

#include <cstdint>
#include <deque>
#include <span>

namespace host::sound {

// The speaker's sound as samples: a square wave, band-limited so that its edges do not
// alias, that fades in and out over a couple of milliseconds where the sound starts and
// stops so that neither clicks. Tones that follow each other without a gap are one sound:
// the wave runs on from one frequency into the next with no fade and no jump in phase.
//
// Positions are in samples of the output stream, counted from its start; they may fall
// between samples. Not thread-safe: the audio device's callback renders under a lock that
// the scheduling side takes too.
class ToneSynth {
 public:
  static constexpr double kAmplitude = 0.25;  // of full scale: loud enough, never harsh
  static constexpr double kFadeMs = 2.0;

  explicit ToneSynth(int sample_rate);

  // Sounds `frequency_hz` from `start` to `end`. A tone that starts where the sound
  // scheduled last ends (or inside it, after a cut) continues that sound; a start that
  // already lies behind the rendering moves up to it. Returns how many samples later than
  // asked the tone starts (and ends, keeping its length): the wave held on past the join.
  double play(double start, double end, double frequency_hz);
  // Ends the sound at `at`, or as soon as a fade can still end it.
  void cut(double at);
  // The sound scheduled last may go on where it ends, at `at`: a tone that follows it
  // straight on is still to be told. Should the rendering get there first, the wave keeps
  // running at the same pitch, with no fade, until `play` continues it or `release` ends
  // it, so that a late tone still joins the sound as one wave.
  void hold(double at);
  // Nothing follows: the sound ends where it was to end, or with a fade from the
  // rendering on when the wave is already held past that.
  void release();
  bool holding() const { return hold_at_ >= 0; }

  // Fills `out` with the next samples.
  void render(std::span<std::int16_t> out);

  // Samples rendered so far: where the next one lies.
  std::int64_t position() const { return position_; }
  // Whether anything is still to be heard from the rendering position on.
  bool idle() const { return segments_.empty(); }
  // Where the scheduled sound ends; only meaningful when not idle.
  double sound_end() const { return segments_.back().end; }
  int sample_rate() const { return sample_rate_; }
  double fade_samples() const { return fade_; }

 private:
  struct Segment {
    double start, end, frequency_hz;
    double sound_start;  // where the sound that this segment belongs to began
  };

  double envelope(double at, const Segment& segment) const;
  double sound_end_from(std::size_t index) const;

  int sample_rate_;
  double fade_;
  std::deque<Segment> segments_;
  std::int64_t position_ = 0;
  double phase_ = 0;         // of the square wave, 0 to 1; high in its first half
  double phase_sound_ = -1;  // the sound whose wave the phase follows
  double hold_at_ = -1;      // where the sound may go on; negative when it may not
};

}  // namespace host::sound
