#include "host/sound/tone_synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace host::sound {
namespace {

constexpr int kRate = 48'000;
constexpr double kPeak = ToneSynth::kAmplitude * 32767;

std::vector<std::int16_t> render(ToneSynth& synth, std::size_t samples) {
  std::vector<std::int16_t> out(samples);
  // In device-sized pieces, as the audio callback asks for them.
  for (std::size_t at = 0; at < samples; at += 512)
    synth.render(std::span(out).subspan(at, std::min<std::size_t>(512, samples - at)));
  return out;
}

struct Span {
  std::size_t first = 0, last = 0;  // the first and the last sample that is not silent
};
Span sounding(const std::vector<std::int16_t>& samples) {
  const auto loud = [](std::int16_t s) { return s != 0; };
  const auto first = std::find_if(samples.begin(), samples.end(), loud);
  const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
  return {static_cast<std::size_t>(first - samples.begin()),
          static_cast<std::size_t>(samples.rend() - last - 1)};
}

// Where the wave crosses zero going either way, in samples, interpolated.
std::vector<double> zero_crossings(const std::vector<std::int16_t>& samples, std::size_t from,
                                   std::size_t to) {
  std::vector<double> crossings;
  for (std::size_t i = from + 1; i <= to; ++i) {
    const double a = samples[i - 1], b = samples[i];
    if ((a < 0 && b >= 0) || (a >= 0 && b < 0))
      crossings.push_back(static_cast<double>(i - 1) + a / (a - b));
  }
  return crossings;
}

double frequency_between(const std::vector<std::int16_t>& samples, std::size_t from,
                         std::size_t to) {
  const auto crossings = zero_crossings(samples, from, to);
  return (static_cast<double>(crossings.size()) - 1) / 2.0 * kRate /
         (crossings.back() - crossings.front());
}

int largest_in(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t count) {
  int largest = 0;
  for (std::size_t i = from; i < from + count && i < samples.size(); ++i)
    largest = std::max(largest, std::abs(static_cast<int>(samples[i])));
  return largest;
}

TEST(ToneSynth, ATonePlaysItsFrequencyForExactlyItsTimeAndFadesAtBothEnds) {
  ToneSynth synth(kRate);
  // A beep: 800 Hz (800.25 as the timer divides it) for 128 units of 2048 timer periods.
  const double start = 1000.25;
  const double length = 128.0 * 2048 / 1'193'180 * kRate;
  synth.play(start, start + length, 800.25);
  const auto samples = render(synth, 14'000);
  EXPECT_TRUE(synth.idle());

  const Span span = sounding(samples);
  EXPECT_NEAR(static_cast<double>(span.first), start, 2.0);
  EXPECT_NEAR(static_cast<double>(span.last), start + length, 2.0);
  EXPECT_NEAR(frequency_between(samples, span.first, span.last), 800.25, 2.0);
  EXPECT_NEAR(largest_in(samples, span.first + 200, 4000), kPeak, kPeak * 0.12);

  // No click: the sound comes up and goes down over the fade, not in one step.
  const auto fade = static_cast<std::size_t>(synth.fade_samples());
  EXPECT_LT(largest_in(samples, span.first, fade / 8), kPeak * 0.1);
  EXPECT_LT(largest_in(samples, span.last - fade / 8, fade / 8 + 1), kPeak * 0.1);
}

TEST(ToneSynth, TonesBackToBackAreOneSoundWithNoGapAndNoJumpInPhase) {
  ToneSynth synth(kRate);
  // The refusal sound: 1000 Hz, then 500 Hz, 32 units each.
  const double unit = 2048.0 / 1'193'180 * kRate;
  const double start = 480.6;
  const double middle = start + 32 * unit;
  const double end = middle + 32 * unit;
  synth.play(start, middle, 1000.0);
  synth.play(middle, end, 500.0);
  const auto samples = render(synth, 8000);
  const Span span = sounding(samples);
  EXPECT_NEAR(static_cast<double>(span.last), end, 2.0);

  // Full strength from the end of the fade in to the start of the fade out: no gap and no
  // fade where one tone hands over to the next.
  const auto fade = static_cast<std::size_t>(synth.fade_samples()) + 1;
  const auto crossings = zero_crossings(samples, span.first + fade, span.last - fade);
  for (std::size_t c = 1; c < crossings.size(); ++c) {
    const auto from = static_cast<std::size_t>(crossings[c - 1]) + 2;
    const auto to = static_cast<std::size_t>(crossings[c]);
    if (to > from) {
      EXPECT_GT(largest_in(samples, from, to - from), kPeak * 0.8) << crossings[c];
    }
  }
  // Each half period is one of 1000 Hz (24 samples) or 500 Hz (48), or at the hand-over
  // between the two: a jump in phase would leave a shorter one.
  for (std::size_t c = 1; c < crossings.size(); ++c) {
    const double half = crossings[c] - crossings[c - 1];
    EXPECT_GE(half, 23.0) << "at " << crossings[c];
    EXPECT_LE(half, 49.0) << "at " << crossings[c];
    const bool one_or_other = std::abs(half - 24) < 1.0 || std::abs(half - 48) < 1.0;
    if (!one_or_other) {
      EXPECT_NEAR(crossings[c - 1], middle, 48.0);
    }
  }
  EXPECT_NEAR(frequency_between(samples, span.first + fade, static_cast<std::size_t>(middle)), 1000,
              10);
  EXPECT_NEAR(frequency_between(samples, static_cast<std::size_t>(middle), span.last - fade), 500,
              5);
}

TEST(ToneSynth, ACutEndsTheSoundWithAFadeAsSoonAsItCan) {
  ToneSynth synth(kRate);
  synth.play(100, 20'000, 800);
  auto samples = render(synth, 1000);
  // Cut at a time the rendering has already passed: the fade starts at once.
  synth.cut(500);
  const auto after = render(synth, 2000);
  samples.insert(samples.end(), after.begin(), after.end());
  const Span span = sounding(samples);
  EXPECT_NEAR(static_cast<double>(span.last), 1000 + synth.fade_samples(), 1.0);
  EXPECT_LT(largest_in(samples, span.last - 4, 5), kPeak * 0.1);
  EXPECT_TRUE(synth.idle());

  // A cut ahead of the rendering ends the sound there.
  synth.play(4000, 9000, 800);
  synth.cut(5000);
  const auto later = render(synth, 4000);
  EXPECT_NEAR(static_cast<double>(sounding(later).last) + 3000, 5000, 1.0);
}

TEST(ToneSynth, AToneAfterSilenceStartsItsWaveAfresh) {
  ToneSynth synth(kRate);
  synth.play(100, 2000, 1000);
  synth.play(3000, 5000, 1000);
  const auto samples = render(synth, 6000);
  // Both sounds start with the wave going up, one fade after their start.
  const std::size_t fade = static_cast<std::size_t>(synth.fade_samples()) + 2;
  EXPECT_GT(samples[100 + fade], 0);
  EXPECT_GT(samples[3000 + fade], 0);
  // Silent in between.
  EXPECT_EQ(largest_in(samples, 2001, 998), 0);
}

TEST(ToneSynth, AHeldSoundJoinsATonePlayedLateAsOneWave) {
  // The refusal sound, its second tone told only after the rendering has passed the join
  // by `late` samples: the first tone's wave runs on, and the second starts where it
  // stops, with its whole length.
  const double unit = 2048.0 / 1'193'180 * kRate;
  const double start = 480.6;
  const double middle = start + 32 * unit;
  for (const double late : {0.0, 100.0, 700.0, 2400.0}) {
    ToneSynth synth(kRate);
    synth.play(start, middle, 1000.0);
    synth.hold(middle);
    EXPECT_TRUE(synth.holding());
    const auto rendered = static_cast<std::size_t>(middle + late) / 512 * 512;
    auto samples = render(synth, rendered);
    const double moved = synth.play(middle, middle + 32 * unit, 500.0);
    EXPECT_FALSE(synth.holding());
    EXPECT_NEAR(moved, std::max(0.0, static_cast<double>(rendered) - middle), 1.0) << late;
    const auto rest = render(synth, 8000);
    samples.insert(samples.end(), rest.begin(), rest.end());
    const Span span = sounding(samples);
    EXPECT_NEAR(static_cast<double>(span.last), middle + moved + 32 * unit, 2.0) << late;
    // One wave: no half period shorter than 1000 Hz's 24 samples, none silent, and the
    // second tone at its pitch for its length.
    const auto fade = static_cast<std::size_t>(synth.fade_samples()) + 1;
    const auto crossings = zero_crossings(samples, span.first + fade, span.last - fade);
    for (std::size_t c = 1; c < crossings.size(); ++c) {
      EXPECT_GE(crossings[c] - crossings[c - 1], 23.0) << late << " at " << crossings[c];
      EXPECT_LE(crossings[c] - crossings[c - 1], 49.0) << late << " at " << crossings[c];
    }
    EXPECT_NEAR(frequency_between(samples, static_cast<std::size_t>(middle + moved) + fade,
                                  span.last - fade),
                500, 5)
        << late;
  }
}

TEST(ToneSynth, AHeldSoundThatNothingFollowsEndsWithAFade) {
  // Released before its end: it ends where it was to end. Released after: it fades out
  // from there, without a click.
  for (const double release_at : {1024.0, 3072.0}) {
    ToneSynth synth(kRate);
    synth.play(100, 2000, 800);
    synth.hold(2000);
    auto samples = render(synth, static_cast<std::size_t>(release_at));
    synth.release();
    const auto rest = render(synth, 4000);
    samples.insert(samples.end(), rest.begin(), rest.end());
    const Span span = sounding(samples);
    EXPECT_NEAR(static_cast<double>(span.last), std::max(2000.0, release_at + synth.fade_samples()),
                2.0)
        << release_at;
    EXPECT_LT(largest_in(samples, span.last - 4, 5), kPeak * 0.1) << release_at;
    EXPECT_TRUE(synth.idle());
  }
}

}  // namespace
}  // namespace host::sound
