// Plays tones through the speaker's player as the window or the terminal front-end does,
// with a delay injected between each tone's start on the machine and the player's hearing
// of it, for the sound test to measure what SDL's audio driver was given.
//   audio_join_run window|terminal SEQUENCE MAX_DELAY_MS SEED
// window: the player starts SDL's audio at the first tone; terminal: the device is found
// first on a thread of its own, as the terminal looks for it beside the run.
// SEQUENCE: "refusal" (1000 Hz then 500 Hz, 32 units each) or "beep-refusal" (800 Hz for
// 128 units, the refusal sound straight after it). Each request reaches the player a
// random 0 to MAX_DELAY_MS later. The audio driver is SDL's own choice (SDL_AUDIODRIVER).

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "host/clock.hpp"
#include "host/sound/speaker_audio.hpp"
#include "pc/speaker.hpp"
#include "pc/time.hpp"

namespace {

class Run {
 public:
  Run(host::sound::SpeakerAudio& audio, int max_delay_ms, unsigned seed)
      : max_delay_ms_(max_delay_ms), random_(seed), audio_(audio) {}

  // The program's play_tone: waits for a sounding tone to end, then starts this one.
  void play_tone(int hz, int units) {
    while (speaker_.is_sounding(now())) {
      const pc::MachineTime end = speaker_.last_tone()->end;
      const pc::MachineTime due = audio_.await_tone_end(end);
      sleep_until(due);
      // The deadline is handed on: the program reads it as the time.
      clock_.pin_if_reached(end, due);
    }
    speaker_.start_tone(hz, units, now());
    clock_.unpin();
    // The seam: the front-end hears of the tone late.
    const int delay_us =
        max_delay_ms_ > 0
            ? std::uniform_int_distribution<int>(0, max_delay_ms_ * 1000)(random_)
            : 0;
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
    audio_.sync(speaker_, now());
  }

  void finish() {
    sleep_until(speaker_.last_tone()->end + pc::time_from_ms(200));
    audio_.sync(speaker_, now());
    audio_.shut_down();
  }

 private:
  pc::MachineTime now() const { return clock_.now(); }
  void sleep_until(pc::MachineTime t) const {
    const pc::MachineTime left = t - clock_.real_now();
    if (left > 0)
      std::this_thread::sleep_for(std::chrono::microseconds(left * 1000 / pc::kTimerClockHz));
  }

  int max_delay_ms_;
  std::mt19937 random_;
  host::RealTimeClock clock_;
  pc::Speaker speaker_;
  host::sound::SpeakerAudio& audio_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr,
                 "usage: audio_join_run window|terminal refusal|beep-refusal MAX_DELAY_MS SEED\n");
    return 2;
  }
  const std::string side = argv[1];
  const std::string sequence = argv[2];
  const bool found_first = side == "terminal";
  if (side != "window" && !found_first) {
    std::fprintf(stderr, "unknown front-end %s\n", side.c_str());
    return 2;
  }
  int status = 0;
  {
    host::sound::SpeakerAudio audio;
    if (found_first) {
      std::uint32_t device = 0;
      std::thread([&] {
        device = host::sound::SpeakerAudio::find_device(audio);
        host::sound::SpeakerAudio::end_of_thread();
      }).join();
      if (device == 0) {
        std::fprintf(stderr, "no audio device\n");
        return 1;
      }
      audio.adopt(device, 0);
    }
    Run run(audio, std::atoi(argv[3]), static_cast<unsigned>(std::atoi(argv[4])));
    if (sequence == "beep-refusal") {
      run.play_tone(800, 128);
    } else if (sequence != "refusal") {
      std::fprintf(stderr, "unknown sequence %s\n", sequence.c_str());
      status = 2;
    }
    if (status == 0) {
      run.play_tone(1000, 32);
      run.play_tone(500, 32);
      run.finish();
    }
  }
  SDL_Quit();
  return status;
}
