// Measures the sound that SDL's disk audio driver wrote: raw 16-bit mono samples at
// 48 kHz. Each argument describes one sound, in order: its tones joined by '+', each as
// FREQUENCY:UNITS (a unit is 2048 periods of the 1,193,180 Hz timer clock). A sound is
// what lies between stretches of silence; it must last the sum of its tones, with no gap
// inside, each tone at its frequency, and start and end with a fade rather than a step.
//   sound_check FILE 800:128 1000:32+500:32

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "host/sound/tests/sound_measure.hpp"

int main(int argc, char** argv) {
  using namespace host::sound::testing;
  if (argc < 2) {
    std::fprintf(stderr, "usage: sound_check FILE [FREQUENCY:UNITS[+...]]...\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
  std::vector<std::int16_t> samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                           (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  std::vector<std::vector<ToneSpec>> expected;
  for (int i = 2; i < argc; ++i)
    expected.push_back(parse_sound(argv[i]));
  int failures = 0;
  for (const SoundCheck& check : check_sounds(samples, expected)) {
    std::printf("%s %s\n", check.ok ? "ok  " : "FAIL", check.what.c_str());
    failures += check.ok ? 0 : 1;
  }
  return failures == 0 ? 0 : 1;
}
