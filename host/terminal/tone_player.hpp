#pragma once

#include <cstdint>
#include <memory>

#include "host/time.hpp"

namespace host::terminal {

// A square wave on the machine's audio device through SDL, for the speaker's tones. Tones
// are placed on the device's own sample clock a fixed short delay behind the machine's
// clock, so each lasts exactly its time and a tone that starts as another ends follows it
// without a gap, however the front-end's wake-ups fall.
class TonePlayer {
 public:
  // The player on the default audio device; none where the machine has no audio device
  // (or SDL only offers its dummy driver).
  static std::unique_ptr<TonePlayer> open();
  ~TonePlayer();
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;

  // Sounds `frequency_hz` from machine time `start` to `end`; `now` is the machine time.
  void play(double frequency_hz, MachineTime start, MachineTime end, MachineTime now);
  // Silence at once: what is still to sound is dropped.
  void stop();

  struct State;  // what the audio callback plays

 private:
  TonePlayer(std::uint32_t device, std::unique_ptr<State> state);

  std::uint32_t device_;
  std::unique_ptr<State> state_;
};

}  // namespace host::terminal
