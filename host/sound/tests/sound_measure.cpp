/*
 * Turns recorded samples into a list of pass-or-fail findings, each with its measured numbers in
 * the text. The recording is cut into sounds at long silences, and the sounds are paired by
 * position with the expected tone lists. For each pair, length, edges, pitch, continuity of the
 * wave and inner silence are measured; pitch and continuity both rest on interpolated zero
 * crossings. A failed finding does not end the run, so one call reports them all.
 */
#include "host/sound/tests/sound_measure.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace host::sound::testing {
namespace {

constexpr double kRate = 48'000;
// About 1.716 ms, or 82.39 samples at 48 kHz: tone lengths seldom fall on whole samples, so they
// are kept as doubles.
constexpr double kUnitSeconds = 2048.0 / 1'193'180;

}  // namespace

std::vector<ToneSpec> parse_sound(const std::string& text) {
  std::vector<ToneSpec> tones;
  std::stringstream stream(text);
  std::string part;
  // "1000:32+500:32" gives {1000, 32} and {500, 32}. A part without a number makes std::stod or
  // std::stoi throw.
  while (std::getline(stream, part, '+')) {
    const auto colon = part.find(':');
    tones.push_back({std::stod(part.substr(0, colon)), std::stoi(part.substr(colon + 1))});
  }
  return tones;
}

namespace {

struct Sound {
  std::size_t first, last;  // the first and last sample that is not silent
};

// Sounds are parted by at least 5 ms of exact silence.
std::vector<Sound> find_sounds(const std::vector<std::int16_t>& s) {
  std::vector<Sound> sounds;
  const std::size_t parting = static_cast<std::size_t>(0.005 * kRate);
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == 0)
      ++i;
    if (i == s.size()) break;
    Sound sound{i, i};
    std::size_t zeros = 0;
    // A silence shorter than `parting`, 240 samples, leaves the sound open, and the next loud
    // sample restarts the count. `last` moves on loud samples only, so the zeros that end the scan
    // stay outside the sound.
    for (; i < s.size() && zeros < parting; ++i) {
      if (s[i] != 0) {
        sound.last = i;
        zeros = 0;
      } else {
        ++zeros;
      }
    }
    sounds.push_back(sound);
  }
  return sounds;
}

std::vector<double> crossings(const std::vector<std::int16_t>& s, std::size_t from,
                              std::size_t to) {
  std::vector<double> at;
  for (std::size_t i = from + 1; i <= to; ++i) {
    const double a = s[i - 1], b = s[i];
    // Zero counts as positive. With a = -100 and b = 300 the crossing lies 100 / 400 = 0.25 past
    // sample i - 1; as the signs differ, a - b cannot be zero.
    if ((a < 0) != (b < 0)) at.push_back(static_cast<double>(i - 1) + a / (a - b));
  }
  return at;
}

void check(std::vector<SoundCheck>& checks, const std::string& name, bool ok,
           const std::string& what) {
  checks.push_back({ok, name + what});
}

std::string format(const char* pattern, double a, double b = 0) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, pattern, a, b);
  return buffer;
}

}  // namespace

std::vector<SoundCheck> check_sounds(const std::vector<std::int16_t>& s,
                                     const std::vector<std::vector<ToneSpec>>& expected) {
  std::vector<SoundCheck> checks;
  const auto sounds = find_sounds(s);
  check(checks, "", sounds.size() == expected.size(),
        format("%.0f sounds found, %.0f expected", static_cast<double>(sounds.size()),
               static_cast<double>(expected.size())));
  // The loudest sample of the whole recording, not of one sound, is the yardstick for the edges
  // below.
  int peak = 0;
  for (const std::int16_t v : s)
    peak = std::max(peak, std::abs(static_cast<int>(v)));

  // When the counts differ, the finding above has already failed, and only the pairs that exist
  // are measured.
  for (std::size_t n = 0; n < sounds.size() && n < expected.size(); ++n) {
    const Sound& sound = sounds[n];
    const std::vector<ToneSpec>& tones = expected[n];
    int units = 0;
    for (const ToneSpec& tone : tones)
      units += tone.units;
    const double expected_ms = units * kUnitSeconds * 1000;
    // Both end samples belong to the sound, hence the + 1. The tolerance of 0.1 ms below is 4.8
    // samples.
    const double measured_ms = static_cast<double>(sound.last - sound.first + 1) / kRate * 1000;
    const std::string name = "sound " + std::to_string(n + 1) + ": ";
    check(checks, name, std::abs(measured_ms - expected_ms) < 0.1,
          format("lasts %.3f ms, expected %.3f ms", measured_ms, expected_ms));

    // A fade, not a step, at both ends: the first and last quarter millisecond is quiet.
    const auto quarter = static_cast<std::size_t>(0.00025 * kRate);
    int edge = 0;
    for (std::size_t i = 0; i < quarter; ++i) {
      edge = std::max({edge, std::abs(static_cast<int>(s[sound.first + i])),
                       std::abs(static_cast<int>(s[sound.last - i]))});
    }
    check(checks, name, edge < peak / 5,
          format("starts and ends with a fade (%.0f of %.0f)", edge, peak));

    // Each tone at its frequency, and no half period shorter than the highest tone's: a
    // gap or a jump in phase would leave one.
    const auto fade = static_cast<std::size_t>(0.003 * kRate);
    double at = static_cast<double>(sound.first);
    double shortest_half = 1e9;
    for (const ToneSpec& tone : tones) {
      const double length = tone.units * kUnitSeconds * kRate;
      const auto from = static_cast<std::size_t>(at) + fade;
      const auto to = static_cast<std::size_t>(at + length) - fade;
      const auto c = crossings(s, from, to);
      // N crossings enclose N - 1 half periods: 11 crossings spread over 240 samples are 5
      // periods, so 1000 Hz. Fewer than two give 0, which fails the check.
      const double hz =
          c.size() < 2 ? 0
                       : static_cast<double>(c.size() - 1) / 2.0 * kRate / (c.back() - c.front());
      check(checks, name, std::abs(hz - tone.hz) < tone.hz * 0.01,
            format("%.1f Hz, expected %.0f Hz", hz, tone.hz));
      shortest_half = std::min(shortest_half, kRate / tone.hz / 2);
      at += length;
    }
    // Unlike the windows above, this one runs across the joins between tones. For 1000 Hz followed
    // by 500 Hz the limit is 0.9 of 24 samples, 21.6.
    const auto all = crossings(s, sound.first + fade, sound.last - fade);
    double shortest = 1e9;
    for (std::size_t i = 1; i < all.size(); ++i)
      shortest = std::min(shortest, all[i] - all[i - 1]);
    check(checks, name, shortest > shortest_half * 0.9,
          format("no gap or phase jump: shortest half period %.1f samples of %.1f", shortest,
                 shortest_half));
    // No silence inside: three exactly silent samples in a row would be a gap.
    std::size_t run = 0, longest_run = 0;
    for (std::size_t i = sound.first; i <= sound.last; ++i) {
      // A wave may land on exactly zero as it crosses, so short runs are allowed.
      run = s[i] == 0 ? run + 1 : 0;
      longest_run = std::max(longest_run, run);
    }
    check(checks, name, longest_run < 3,
          format("no silence inside (%.0f silent samples in a row)",
                 static_cast<double>(longest_run)));
  }
  return checks;
}

}  // namespace host::sound::testing
