// Tones that follow each other stay one wave when the player hears of each one late: the
// refusal sound, and a beep straight into it, played through the speaker's player as the
// front-ends use it, with up to 50 ms of random delay before each request, into a device
// that takes its buffers at several paces around real time. Everything runs on the test's
// own clock, which the device and the waits move on, so that each case is the same on every
// run and takes no real time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "host/clock.hpp"
#include "host/sound/speaker_audio.hpp"
#include "host/sound/tests/sound_measure.hpp"
#include "pc/speaker.hpp"
#include "pc/time.hpp"

namespace {

using host::sound::AudioDevice;
using host::sound::SpeakerAudio;
using host::sound::testing::check_sounds;
using host::sound::testing::parse_sound;
using host::sound::testing::SoundCheck;

// The test's time in nanoseconds at which the machine's clock reads `t`: rounded up, so that
// a wait for it does not end short of it.
std::int64_t ns_of(pc::MachineTime t) {
  return (t * 1'000'000 + pc::kTimerClockHz - 1) / pc::kTimerClockHz;
}

// A device that takes one buffer every `buffer_ns` of the test's time while it is open,
// from its opening on, and keeps every sample it took.
class PacedDevice final : public AudioDevice {
 public:
  explicit PacedDevice(std::int64_t buffer_ns) : buffer_ns_(buffer_ns) {}

  bool open(int rate, int samples, Render render, void* user) override {
    EXPECT_EQ(rate, 48'000);
    samples_ = samples;
    render_ = render;
    user_ = user;
    is_open_ = true;
    next_ns_ = now_ns_;
    ++opened;
    return true;
  }
  void close() override { is_open_ = false; }
  void lock() override {
    EXPECT_FALSE(locked_);
    locked_ = true;
  }
  void unlock() override { locked_ = false; }
  void play_out(int ms) override { run_to(now_ns_ + std::int64_t{ms} * 1'000'000); }

  std::int64_t now_ns() const { return now_ns_; }
  // Moves the test's time on to `ns`, the device taking each buffer due by then.
  void run_to(std::int64_t ns) {
    while (is_open_ && next_ns_ <= ns) {
      now_ns_ = std::max(now_ns_, next_ns_);
      EXPECT_FALSE(locked_);
      std::vector<std::int16_t> buffer(static_cast<std::size_t>(samples_));
      render_(user_, reinterpret_cast<std::uint8_t*>(buffer.data()),
              static_cast<int>(buffer.size() * sizeof(std::int16_t)));
      sound.insert(sound.end(), buffer.begin(), buffer.end());
      next_ns_ += buffer_ns_;
    }
    now_ns_ = std::max(now_ns_, ns);
  }

  std::vector<std::int16_t> sound;
  int opened = 0;

 private:
  std::int64_t buffer_ns_;
  std::int64_t now_ns_ = 0;
  std::int64_t next_ns_ = 0;
  int samples_ = 0;
  Render render_ = nullptr;
  void* user_ = nullptr;
  bool is_open_ = false;
  bool locked_ = false;
};

// The program's side as a front-end runs it: each tone waits for the one sounding to end,
// the end handed on by the player, then starts; the player hears of it up to
// `max_delay_ms` later.
class ToneRun {
 public:
  ToneRun(PacedDevice& device, int max_delay_ms, unsigned seed)
      : device_(device),
        max_delay_ms_(max_delay_ms),
        random_(seed),
        clock_([&device] { return device.now_ns(); }),
        audio_(device) {}

  void play_tone(int hz, int units) {
    while (speaker_.is_sounding(clock_.now())) {
      const pc::MachineTime end = speaker_.last_tone()->end;
      const pc::MachineTime due = audio_.await_tone_end(end);
      sleep_until(due);
      clock_.pin_if_reached(end, due);
    }
    speaker_.start_tone(hz, units, clock_.now());
    clock_.unpin();
    const int delay_us = std::uniform_int_distribution<int>(0, max_delay_ms_ * 1000)(random_);
    device_.run_to(device_.now_ns() + std::int64_t{delay_us} * 1000);
    audio_.sync(speaker_, clock_.now());
  }

  void finish() {
    sleep_until(speaker_.last_tone()->end + pc::time_from_ms(200));
    audio_.sync(speaker_, clock_.now());
    audio_.shut_down();
  }

 private:
  void sleep_until(pc::MachineTime t) { device_.run_to(ns_of(t)); }

  PacedDevice& device_;
  int max_delay_ms_;
  std::mt19937 random_;
  host::RealTimeClock clock_;
  pc::Speaker speaker_;
  SpeakerAudio audio_;
};

TEST(AudioJoins, EachSequenceIsOneWaveAtEveryPaceHoweverLateEachToneIsTold) {
  struct Sequence {
    std::vector<std::pair<int, int>> tones;  // hz, units
    std::string expected;
  };
  const std::vector<Sequence> sequences = {
      {{{1000, 32}, {500, 32}}, "1000:32+500:32"},
      {{{800, 128}, {1000, 32}, {500, 32}}, "800:128+1000:32+500:32"},
  };
  // Nanoseconds a buffer of 512 samples (10.67 ms of sound at 48 kHz): a device a little
  // faster than real time, one exactly at it, and two slower.
  const std::vector<std::int64_t> paces_ns = {10'000'000, 512'000'000'000 / 48'000, 11'000'000,
                                              13'000'000};
  int runs = 0;
  for (const Sequence& sequence : sequences) {
    for (const std::int64_t pace_ns : paces_ns) {
      for (unsigned seed = 1; seed <= 25; ++seed) {
        PacedDevice device(pace_ns);
        {
          ToneRun run(device, 50, seed);
          for (const auto& [hz, units] : sequence.tones)
            run.play_tone(hz, units);
          run.finish();
        }
        const std::string where = sequence.expected + ", a buffer every " +
                                  std::to_string(pace_ns) + " ns, seed " + std::to_string(seed);
        EXPECT_EQ(device.opened, 1) << where;
        for (const SoundCheck& check : check_sounds(device.sound, {parse_sound(sequence.expected)}))
          EXPECT_TRUE(check.ok) << where << ": " << check.what;
        ++runs;
      }
    }
  }
  EXPECT_EQ(runs, 200);
}

}  // namespace
