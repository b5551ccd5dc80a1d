// Plays tones through the window's speaker audio as the window front-end does, with a
// delay injected between each tone's start on the machine and the audio side's hearing
// of it, for the sound test to measure what SDL's audio driver was given.
//   audio_join_run SEQUENCE MAX_DELAY_MS SEED
// SEQUENCE: "refusal" (1000 Hz then 500 Hz, 32 units each) or "beep-refusal" (800 Hz for
// 128 units, the refusal sound straight after it). Each request reaches the audio side a
// random 0 to MAX_DELAY_MS later. The audio driver is SDL's own choice (SDL_AUDIODRIVER).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/speaker.hpp"
#include "host/time.hpp"
#include "host/window/speaker_audio.hpp"

namespace {

using Clock = std::chrono::steady_clock;

class Run {
 public:
  Run(int max_delay_ms, unsigned seed) : max_delay_ms_(max_delay_ms), random_(seed) {}

  // The program's play_tone: waits for a sounding tone to end, then starts this one.
  void play_tone(int hz, int units) {
    while (speaker_.is_sounding(now())) {
      const host::MachineTime end = speaker_.last_tone()->end;
      const host::MachineTime due = audio_.await_tone_end(end);
      sleep_until(due);
      // The deadline is handed on: the program reads it as the time.
      pinned_ = end;
      floor_ = std::max(floor_, end);
    }
    speaker_.start_tone(hz, units, now());
    pinned_.reset();
    // The seam: the front-end hears of the tone late.
    const int delay_us =
        max_delay_ms_ > 0
            ? std::uniform_int_distribution<int>(0, max_delay_ms_ * 1000)(random_)
            : 0;
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
    audio_.sync(speaker_, now());
  }

  void finish() {
    sleep_until(speaker_.last_tone()->end + host::time_from_ms(200));
    audio_.sync(speaker_, now());
    audio_.shut_down();
  }

 private:
  host::MachineTime real_now() const {
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - started_).count();
    return ns / 1'000'000'000 * host::kTimerClockHz * 1000 +
           ns % 1'000'000'000 * host::kTimerClockHz / 1'000'000;
  }
  host::MachineTime now() const { return pinned_ ? *pinned_ : std::max(real_now(), floor_); }
  void sleep_until(host::MachineTime t) const {
    const host::MachineTime left = t - real_now();
    if (left > 0)
      std::this_thread::sleep_for(std::chrono::microseconds(left * 1000 / host::kTimerClockHz));
  }

  int max_delay_ms_;
  std::mt19937 random_;
  const Clock::time_point started_ = Clock::now();
  std::optional<host::MachineTime> pinned_;
  host::MachineTime floor_ = 0;
  host::Speaker speaker_;
  host::window::SpeakerAudio audio_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: audio_join_run refusal|beep-refusal MAX_DELAY_MS SEED\n");
    return 2;
  }
  const std::string sequence = argv[1];
  Run run(std::atoi(argv[2]), static_cast<unsigned>(std::atoi(argv[3])));
  if (sequence == "beep-refusal") {
    run.play_tone(800, 128);
  } else if (sequence != "refusal") {
    std::fprintf(stderr, "unknown sequence %s\n", sequence.c_str());
    return 2;
  }
  run.play_tone(1000, 32);
  run.play_tone(500, 32);
  run.finish();
  return 0;
}
