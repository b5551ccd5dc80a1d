// Speaker tones: one at a time, each waiting for the one before it to end.

#include "screen/screen.hpp"

namespace screen {

void Screen::beep() {
  play_tone(800, 128);
}

void Screen::play_tone(int frequency_hz, int duration_units) {
  pc::Speaker& speaker = machine_.speaker();
  // A break silences the tone, which ends this wait at once.
  while (speaker.is_sounding(machine_.now())) {
    machine_.wait(pc::WaitKind::timer, speaker.last_tone()->end);
  }
  if (take_break()) stop_on_break();
  speaker.start_tone(frequency_hz, duration_units, machine_.now());
}

}  // namespace screen
