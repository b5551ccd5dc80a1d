#include "host/sound/speaker_audio.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>

namespace host::sound {
namespace {

bool same_tone(const pc::Tone& a, const pc::Tone& b) {
  return a.start == b.start && a.frequency_hz == b.frequency_hz &&
         a.duration_units == b.duration_units;
}

// Holds the device's lock, under which its callback renders.
class DeviceLock {
 public:
  explicit DeviceLock(AudioDevice& device) : device_(device) { device_.lock(); }
  ~DeviceLock() { device_.unlock(); }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  AudioDevice& device_;
};

// Standard error sent to /dev/null for as long as it lives.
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

// The device's format: 16-bit mono at `rate`, taken in buffers of `samples`.
SDL_AudioSpec speaker_format(int rate, int samples, SDL_AudioCallback callback, void* user) {
  SDL_AudioSpec wanted{};
  wanted.freq = rate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = static_cast<Uint16>(samples);
  wanted.callback = callback;
  wanted.userdata = user;
  return wanted;
}

}  // namespace

bool SdlAudioDevice::open(int rate, int samples, Render render, void* user) {
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  const SDL_AudioSpec wanted = speaker_format(rate, samples, render, user);
  SDL_AudioSpec obtained{};
  std::optional<QuietStandardError> quiet;
  if (messages_ == LibraryMessages::hidden) quiet.emplace();
  // No changes allowed: SDL converts to the device's own format if it must, and the
  // synth's numbers hold.
  id_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  quiet.reset();
  if (id_ == 0) return false;
  SDL_PauseAudioDevice(id_, 0);
  return true;
}

void SdlAudioDevice::adopt(std::uint32_t id) {
  id_ = id;
  SDL_PauseAudioDevice(id_, 0);
}

void SdlAudioDevice::close() {
  SDL_CloseAudioDevice(id_);
  id_ = 0;
}

void SdlAudioDevice::lock() {
  SDL_LockAudioDevice(id_);
}

void SdlAudioDevice::unlock() {
  SDL_UnlockAudioDevice(id_);
}

void SdlAudioDevice::play_out(int ms) {
  SDL_Delay(static_cast<Uint32>(ms));
}

std::uint32_t SpeakerAudio::find_device(SpeakerAudio& player) {
  const QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver != nullptr && std::string_view(driver) != "dummy") {
    const SDL_AudioSpec wanted =
        speaker_format(kSampleRate, kBufferSamples, &SpeakerAudio::render, &player);
    SDL_AudioSpec obtained{};
    // Paused, as SDL opens every device: its callback waits for adopt().
    if (const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0))
      return device;
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return 0;
}

void SpeakerAudio::adopt(std::uint32_t device, pc::MachineTime now) {
  if (device == 0 || device_ != &sdl_) return;
  close_device();
  synth_.emplace(kSampleRate);
  sdl_.adopt(device);
  open_ = true;
  unavailable_ = false;
  close_at_ = now + kLinger;
}

void SpeakerAudio::end_of_thread() {
  SDL_TLSCleanup();
}

SpeakerAudio::~SpeakerAudio() {
  shut_down();
}

namespace {

double samples_of(pc::MachineTime t, int sample_rate) {
  return static_cast<double>(t) * sample_rate / (static_cast<double>(pc::kTimerClockHz) * 1000.0);
}

}  // namespace

double SpeakerAudio::stream_position(pc::MachineTime t) const {
  return samples_of(t, kSampleRate) + offset_samples_;
}

void SpeakerAudio::render(void* self, std::uint8_t* stream, int length_bytes) {
  auto& audio = *static_cast<SpeakerAudio*>(self);
  audio.synth_->render(std::span(reinterpret_cast<std::int16_t*>(stream),
                                 static_cast<std::size_t>(length_bytes) / sizeof(std::int16_t)));
}

bool SpeakerAudio::open_device() {
  if (open_) return true;
  if (unavailable_) return false;
  synth_.emplace(kSampleRate);
  if (!device_->open(kSampleRate, kBufferSamples, &SpeakerAudio::render, this)) {
    unavailable_ = true;
    return false;
  }
  open_ = true;
  return true;
}

void SpeakerAudio::close_device() {
  if (!open_) return;
  device_->close();
  open_ = false;
  close_at_ = pc::kNever;
}

void SpeakerAudio::sync(const pc::Speaker& speaker, pc::MachineTime now) {
  if (speaker.generation() != seen_generation_) {
    seen_generation_ = speaker.generation();
    schedule(speaker, now);
  }
  // The program went on past the held end without a tone to follow it: the sound ends.
  if (held_at_ && now >= *held_at_) {
    held_at_.reset();
    if (open_) {
      const DeviceLock lock(*device_);
      synth_->release();
    }
  }
}

void SpeakerAudio::schedule(const pc::Speaker& speaker, pc::MachineTime now) {
  const std::optional<pc::Tone>& tone = speaker.last_tone();
  if (!tone) return;
  const bool is_new = !scheduled_ || !same_tone(*scheduled_, *tone);
  const bool was_cut = !is_new && tone->end < scheduled_->end;
  if (!is_new && !was_cut) return;
  const std::optional<pc::Tone> before = scheduled_;
  scheduled_ = *tone;
  // A cut of a tone that is not sounding: nothing to do.
  if (was_cut && !open_) return;
  if (!open_device()) return;
  close_at_ = std::max(now, tone->end) + kLinger;

  const DeviceLock lock(*device_);
  if (was_cut) {
    held_at_.reset();
    synth_->cut(stream_position(tone->end));
    return;
  }
  if (synth_->idle()) {
    // A sound after silence starts as soon as the device can play it, plus the lead.
    offset_samples_ = static_cast<double>(synth_->position()) + kLeadSamples -
                      samples_of(tone->start, kSampleRate);
  } else if (before && before->end > tone->start) {
    // The tone before was cut before this one started, and that was not seen.
    synth_->cut(stream_position(tone->start));
  }
  // A tone that comes after the sound was held past its start moves on by as much, and so
  // does the rest of the timeline: the next tone still follows it straight on.
  offset_samples_ +=
      synth_->play(stream_position(tone->start), stream_position(tone->end), tone->sounding_hz());
  held_at_.reset();
}

pc::MachineTime SpeakerAudio::await_tone_end(pc::MachineTime end) {
  if (!open_ || !scheduled_ || scheduled_->end != end) return end;
  {
    const DeviceLock lock(*device_);
    if (synth_->idle()) return end;
    synth_->hold(stream_position(end));
    if (!synth_->holding()) return end;
  }
  held_at_ = end;
  return end - kJoinMargin;
}

void SpeakerAudio::on_time(pc::MachineTime now) {
  if (!open_ || now < close_at_) return;
  bool silent = false;
  {
    const DeviceLock lock(*device_);
    silent = synth_->idle();
  }
  if (silent) {
    close_device();
  } else {
    close_at_ = now + kLinger / 10;
  }
}

void SpeakerAudio::pass_over(const pc::Speaker& speaker) {
  seen_generation_ = speaker.generation();
  scheduled_ = speaker.last_tone();
}

void SpeakerAudio::shut_down() {
  if (!open_) return;
  double left_samples = 0;
  {
    const DeviceLock lock(*device_);
    synth_->cut(0);
    if (!synth_->idle())
      left_samples = synth_->sound_end() - static_cast<double>(synth_->position());
  }
  // Let the fade and what the device still holds play out, so the sound does not stop
  // with a click.
  const double wait_samples = std::max(0.0, left_samples) + 2.0 * kBufferSamples;
  device_->play_out(static_cast<int>(wait_samples * 1000 / kSampleRate) + 1);
  close_device();
}

}  // namespace host::sound
