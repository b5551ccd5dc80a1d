// Plays tones through the window's speaker audio, or the terminal's tone player, as their
// front-ends do, with a delay injected between each tone's start on the machine and the
// audio side's hearing of it, for the sound test to measure what SDL's audio driver was
// given.
//   audio_join_run window|terminal SEQUENCE MAX_DELAY_MS SEED
// SEQUENCE: "refusal" (1000 Hz then 500 Hz, 32 units each) or "beep-refusal" (800 Hz for
// 128 units, the refusal sound straight after it). Each request reaches the audio side a
// random 0 to MAX_DELAY_MS later. The audio driver is SDL's own choice (SDL_AUDIODRIVER).

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/clock.hpp"
#include "host/terminal/tone_player.hpp"
#include "host/sound/speaker_audio.hpp"
#include "pc/speaker.hpp"
#include "pc/time.hpp"

namespace {

// The audio side of one front-end, as that front-end talks to it.
class AudioSide {
 public:
  virtual ~AudioSide() = default;
  virtual pc::MachineTime await_tone_end(pc::MachineTime end, pc::MachineTime now) = 0;
  // The speaker changed (or time went on): the front-end's look at it at its next wait.
  virtual void sync(const pc::Speaker& speaker, pc::MachineTime now) = 0;
  virtual void shut_down() = 0;
};

class WindowAudio final : public AudioSide {
 public:
  pc::MachineTime await_tone_end(pc::MachineTime end, pc::MachineTime) override {
    return audio_.await_tone_end(end);
  }
  void sync(const pc::Speaker& speaker, pc::MachineTime now) override { audio_.sync(speaker, now); }
  void shut_down() override { audio_.shut_down(); }

 private:
  host::sound::SpeakerAudio audio_;
};

// As the terminal front-end plays the speaker: each new tone once.
class TerminalAudio final : public AudioSide {
 public:
  explicit TerminalAudio(std::unique_ptr<host::terminal::TonePlayer> player)
      : player_(std::move(player)) {}
  pc::MachineTime await_tone_end(pc::MachineTime end, pc::MachineTime now) override {
    return player_->await_tone_end(end, now);
  }
  void sync(const pc::Speaker& speaker, pc::MachineTime now) override {
    const auto& tone = speaker.last_tone();
    if (!tone || played_ == tone->start) return;
    played_ = tone->start;
    player_->play(tone->sounding_hz(), tone->start, tone->end, now);
  }
  void shut_down() override {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    player_.reset();
  }

 private:
  std::unique_ptr<host::terminal::TonePlayer> player_;
  std::optional<pc::MachineTime> played_;
};

class Run {
 public:
  Run(AudioSide& audio, int max_delay_ms, unsigned seed)
      : max_delay_ms_(max_delay_ms), random_(seed), audio_(audio) {}

  // The program's play_tone: waits for a sounding tone to end, then starts this one.
  void play_tone(int hz, int units) {
    while (speaker_.is_sounding(now())) {
      const pc::MachineTime end = speaker_.last_tone()->end;
      const pc::MachineTime due = audio_.await_tone_end(end, now());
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
  AudioSide& audio_;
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
  std::unique_ptr<AudioSide> audio;
  if (side == "window") {
    audio = std::make_unique<WindowAudio>();
  } else if (side == "terminal") {
    auto player = host::terminal::TonePlayer::open();
    if (!player) {
      std::fprintf(stderr, "no audio device\n");
      return 1;
    }
    audio = std::make_unique<TerminalAudio>(std::move(player));
  } else {
    std::fprintf(stderr, "unknown audio side %s\n", side.c_str());
    return 2;
  }
  Run run(*audio, std::atoi(argv[3]), static_cast<unsigned>(std::atoi(argv[4])));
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
