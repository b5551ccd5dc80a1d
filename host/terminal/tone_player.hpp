#pragma once

#include <cstdint>
#include <memory>

#include "pc/time.hpp"

namespace host::terminal {

// A square wave on the machine's audio device through SDL, for the speaker's tones. Tones
// are placed on the device's own sample clock a fixed short delay behind the machine's
// clock, so each lasts exactly its time. A tone that starts as another ends follows it
// without a gap however late it is told: while the program waits for a tone's end the
// wave is held there, and runs on at the same pitch should the device get there before
// the next tone is known (which then starts that much later, keeping its length).
class TonePlayer {
 public:
  // The player on the default audio device; none where the machine has no audio device
  // (or SDL only offers its dummy driver). It may be looked for on a thread of its own,
  // which then ends with end_of_opening_thread().
  static std::unique_ptr<TonePlayer> open();
  // Frees what SDL keeps for the calling thread, which is about to end.
  static void end_of_opening_thread();
  ~TonePlayer();
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;

  // Sounds `frequency_hz` from machine time `start` to `end`; `now` is the machine time.
  void play(double frequency_hz, pc::MachineTime start, pc::MachineTime end, pc::MachineTime now);
  // Silence at once: what is still to sound is dropped.
  void stop();
  // The program waits for the tone sounding to end at `end`, after which another may
  // follow it straight on: holds the wave there and returns when the front-end is to hand
  // the end to the program, kJoinMargin early while it sounds.
  pc::MachineTime await_tone_end(pc::MachineTime end, pc::MachineTime now);
  // Nothing followed the held tone: it ends.
  void release();
  static constexpr pc::MachineTime kJoinMargin = 60 * pc::kTimerClockHz;  // 60 ms

  struct State;  // what the audio callback plays

 private:
  TonePlayer(std::uint32_t device, std::unique_ptr<State> state);

  std::uint32_t device_;
  std::unique_ptr<State> state_;
};

}  // namespace host::terminal
