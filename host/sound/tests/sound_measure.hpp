#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host::sound::testing {

// One tone of a sound as it should be heard: its frequency and its length in units (2048
// periods of the 1,193,180 Hz timer clock).
struct ToneSpec {
  double hz;
  int units;
};

// A sound's tones written FREQUENCY:UNITS and joined by '+': "1000:32+500:32".
std::vector<ToneSpec> parse_sound(const std::string& text);

struct SoundCheck {
  bool ok;
  std::string what;  // what was measured, against what was expected
};

// Measures 16-bit mono samples at 48 kHz against the sounds `expected`, in order. A sound
// is what lies between stretches of silence; each must last the sum of its tones, with no
// gap inside, each tone at its frequency, and start and end with a fade rather than a step.
std::vector<SoundCheck> check_sounds(const std::vector<std::int16_t>& samples,
                                     const std::vector<std::vector<ToneSpec>>& expected);

}  // namespace host::sound::testing
