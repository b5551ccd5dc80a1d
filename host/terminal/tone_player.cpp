#include "host/terminal/tone_player.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace host::terminal {

// Shared with the audio callback, under the device's lock.
struct TonePlayer::State {
  struct Segment {
    std::int64_t first_sample = 0;
    std::int64_t end_sample = 0;
    double cycles_per_sample = 0.0;
  };
  int sample_rate = 48000;
  std::int64_t sample_clock = 0;      // the next sample the callback makes
  double phase = 0.0;                 // of the wave, in periods, 0 to 1
  std::array<Segment, 4> segments{};  // in time order; empty ones have no samples
  std::int64_t last_end_sample = 0;
  pc::MachineTime last_end_time = 0;  // the machine time of last_end_sample
  // The machine time and the sample that stand for the same moment.
  pc::MachineTime anchor_time = 0;
  std::int64_t anchor_sample = 0;
  bool held = false;  // the last tone's wave runs on past its end until told otherwise

  std::int64_t samples_of(pc::MachineTime span) const {
    return static_cast<std::int64_t>(pc::time_to_ms(span) * sample_rate / 1000.0 + 0.5);
  }
};

namespace {

constexpr std::int16_t kAmplitude = 6000;  // a quarter of full scale: a square wave is loud
constexpr int kBufferSamples = 512;        // about 11 ms a callback
// How far the sound runs behind the machine's clock: more than the callback fills ahead,
// so that a tone is known before its first sample is due.
constexpr double kDelayS = 0.03;
// A tone that starts within this of the last one's end follows it without a gap.
constexpr double kFollowS = 0.02;

void fill(void* user, Uint8* stream, int length_bytes) {
  auto& state = *static_cast<TonePlayer::State*>(user);
  auto* samples = reinterpret_cast<std::int16_t*>(stream);
  const int count = length_bytes / static_cast<int>(sizeof(std::int16_t));
  for (int i = 0; i < count; ++i, ++state.sample_clock) {
    const std::int64_t n = state.sample_clock;
    // A held wave runs on, one sample at a time.
    auto& last = state.segments.back();
    if (state.held && n >= state.last_end_sample && last.end_sample == state.last_end_sample) {
      last.end_sample = n + 1;
      state.last_end_sample = n + 1;
    }
    const auto segment =
        std::find_if(state.segments.begin(), state.segments.end(),
                     [n](const auto& s) { return s.first_sample <= n && n < s.end_sample; });
    if (segment == state.segments.end()) {
      samples[i] = 0;
      continue;
    }
    samples[i] = state.phase < 0.5 ? kAmplitude : static_cast<std::int16_t>(-kAmplitude);
    state.phase += segment->cycles_per_sample;
    if (state.phase >= 1.0) state.phase -= 1.0;
  }
}

// The sound libraries under SDL report a missing sound card on standard error, which is
// the terminal the screen is drawn in: it is kept quiet while the device is looked for.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(::dup(2)), null_(::open("/dev/null", O_WRONLY | O_CLOEXEC)) {
    if (saved_ >= 0 && null_ >= 0) ::dup2(null_, 2);
  }
  ~QuietStandardError() {
    if (saved_ >= 0 && null_ >= 0) ::dup2(saved_, 2);
    if (saved_ >= 0) ::close(saved_);
    if (null_ >= 0) ::close(null_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
  int null_;
};

}  // namespace

std::unique_ptr<TonePlayer> TonePlayer::open() {
  const QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver == nullptr || std::string_view(driver) == "dummy") {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  auto state = std::make_unique<State>();
  SDL_AudioSpec wanted{};
  wanted.freq = state->sample_rate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kBufferSamples;
  wanted.callback = fill;
  wanted.userdata = state.get();
  SDL_AudioSpec got{};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  state->sample_rate = got.freq;
  SDL_PauseAudioDevice(device, 0);
  return std::unique_ptr<TonePlayer>(new TonePlayer(device, std::move(state)));
}

void TonePlayer::end_of_opening_thread() {
  SDL_TLSCleanup();
}

TonePlayer::TonePlayer(std::uint32_t device, std::unique_ptr<State> state)
    : device_(device), state_(std::move(state)) {}

TonePlayer::~TonePlayer() {
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void TonePlayer::play(double frequency_hz, pc::MachineTime start, pc::MachineTime end,
                      pc::MachineTime now) {
  SDL_LockAudioDevice(device_);
  State& state = *state_;
  const auto rate = static_cast<double>(state.sample_rate);
  // Idle: tie the machine's clock to the sample clock afresh, so the two cannot drift
  // apart over a long run.
  if (state.sample_clock >= state.last_end_sample) {
    state.anchor_time = now;
    state.anchor_sample = state.sample_clock + static_cast<std::int64_t>(kDelayS * rate);
  }
  std::int64_t first = state.anchor_sample + state.samples_of(start - state.anchor_time);
  if (state.held && start == state.last_end_time) {
    // Straight on from the held wave, wherever it has got to; the timeline moves on with
    // it, so that the tones after this one follow it straight on too.
    state.anchor_sample += std::max<std::int64_t>(0, state.last_end_sample - first);
    first = state.last_end_sample;
  } else if (first > state.last_end_sample - 1 &&
             first - state.last_end_sample < static_cast<std::int64_t>(kFollowS * rate)) {
    first = state.last_end_sample;
  }
  state.held = false;
  first = std::max(first, state.sample_clock);
  const State::Segment segment{first, first + state.samples_of(end - start), frequency_hz / rate};
  // Keep the segments still to sound, the oldest making room.
  std::rotate(state.segments.begin(), state.segments.begin() + 1, state.segments.end());
  state.segments.back() = segment;
  state.last_end_sample = segment.end_sample;
  state.last_end_time = end;
  SDL_UnlockAudioDevice(device_);
}

pc::MachineTime TonePlayer::await_tone_end(pc::MachineTime end, pc::MachineTime now) {
  SDL_LockAudioDevice(device_);
  State& state = *state_;
  const bool sounding = end == state.last_end_time && state.sample_clock < state.last_end_sample;
  if (sounding) state.held = true;
  SDL_UnlockAudioDevice(device_);
  return sounding ? std::max(now, end - kJoinMargin) : end;
}

void TonePlayer::release() {
  SDL_LockAudioDevice(device_);
  state_->held = false;
  SDL_UnlockAudioDevice(device_);
}

void TonePlayer::stop() {
  SDL_LockAudioDevice(device_);
  state_->held = false;
  for (auto& segment : state_->segments)
    segment.end_sample = std::min(segment.end_sample, state_->sample_clock);
  state_->last_end_sample = state_->sample_clock;
  SDL_UnlockAudioDevice(device_);
}

}  // namespace host::terminal
