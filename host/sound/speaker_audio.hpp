#pragma once

#include <SDL_audio.h>

#include <cstdint>
#include <optional>

#include "host/sound/tone_synth.hpp"
#include "pc/speaker.hpp"
#include "pc/time.hpp"

namespace host::sound {

// Where the player's sound goes: an output of 16-bit mono samples that takes them by calling
// the player's render function, on its own thread and at its own pace, once started.
class AudioDevice {
 public:
  using Render = void (*)(void* user, std::uint8_t* stream, int length_bytes);
  virtual ~AudioDevice() = default;
  // Opens and starts the device at `rate` samples a second, taken `samples` at a time
  // from `render(user, ...)`; false where there is none.
  virtual bool open(int rate, int samples, Render render, void* user) = 0;
  virtual void close() = 0;
  // Keep `render` from running between them (it may be running when lock() is called,
  // which then waits for it).
  virtual void lock() = 0;
  virtual void unlock() = 0;
  // Lets the device take `ms` milliseconds more of the sound before it is closed.
  virtual void play_out(int ms) = 0;
};

// SDL's default audio device.
class SdlAudioDevice final : public AudioDevice {
 public:
  // What the sound libraries under SDL say on standard error while a device opens (a
  // missing sound card, say): shown, or hidden where standard error is the screen.
  enum class LibraryMessages { shown, hidden };

  explicit SdlAudioDevice(LibraryMessages messages) : messages_(messages) {}
  bool open(int rate, int samples, Render render, void* user) override;
  void close() override;
  void lock() override;
  void unlock() override;
  void play_out(int ms) override;
  // Takes on a device opened paused elsewhere, and starts it.
  void adopt(std::uint32_t id);

 private:
  LibraryMessages messages_;
  std::uint32_t id_ = 0;
};

// Plays the machine's speaker through SDL audio. The device is opened when a tone starts
// and closed again after a second of silence, so that a silent tool has no audio thread
// waking up; without a device the tool simply stays silent, its timing untouched (the
// machine's clock, not the sound, decides when a tone ends).
//
// The sound runs a few milliseconds behind the machine's clock. Tones that follow each
// other on the machine's timeline are one wave however late the second one is told:
// while the program waits for a tone's end, the sound is held there, and should it get
// there before the next tone is known, the wave runs on at the same pitch until it is
// (the next tone then starts that much later, keeping its length). The front-end hands
// the end to the program a margin early while a sound plays, so that the next tone is
// normally known well before the sound gets there and every tone keeps its exact length.
class SpeakerAudio {
 public:
  using LibraryMessages = SdlAudioDevice::LibraryMessages;

  explicit SpeakerAudio(LibraryMessages messages = LibraryMessages::shown)
      : sdl_(messages), device_(&sdl_) {}
  // Plays into `device` rather than SDL's audio; find_device and adopt are SDL's alone.
  explicit SpeakerAudio(AudioDevice& device) : sdl_(LibraryMessages::hidden), device_(&device) {}
  ~SpeakerAudio();
  SpeakerAudio(const SpeakerAudio&) = delete;
  SpeakerAudio& operator=(const SpeakerAudio&) = delete;

  // Brings the sound up to date with the speaker: schedules a tone that has started, cuts
  // one that a break or the end of the run has stopped.
  void sync(const pc::Speaker& speaker, pc::MachineTime now);
  // The program waits for the sounding tone to end at `end`, after which another may
  // follow it straight on: holds the sound there and returns when the front-end is to
  // hand the end to the program, kJoinMargin early while the sound plays.
  pc::MachineTime await_tone_end(pc::MachineTime end);
  // How much earlier than a tone's end the program learns of it while a sound plays.
  static constexpr pc::MachineTime kJoinMargin = 60 * pc::kTimerClockHz;  // 60 ms
  // When the device is next to be looked at (to close it), or kNever.
  pc::MachineTime next_deadline() const { return close_at_; }
  // Closes the device once its linger after the last sound has run out.
  void on_time(pc::MachineTime now);
  // Stops the sound at once, lets the fade play out, and closes the device.
  void shut_down();
  // Takes the speaker as it stands for heard already (sounded some other way): only what
  // it does from now on sounds.
  void pass_over(const pc::Speaker& speaker);
  // No device could be opened: the run stays silent.
  bool unavailable() const { return unavailable_; }

  // Looks for an audio device for `player`: starts SDL's audio and opens the default
  // device for it, paused, its libraries' messages hidden; 0 where there is none (or SDL
  // only offers its dummy driver), SDL's audio then stopped again. It can take a while,
  // and may run on a thread of its own, which then ends with end_of_thread(); nothing of
  // `player` but its address is used there. The device found is the player's with
  // adopt(); SDL's audio stays started, to be stopped with SDL_QuitSubSystem after the
  // player.
  static std::uint32_t find_device(SpeakerAudio& player);
  // Frees what SDL keeps for the calling thread, which is about to end.
  static void end_of_thread();
  // Takes on the device that find_device opened for this player at machine time `now`:
  // closed, as any, after a second of silence.
  void adopt(std::uint32_t device, pc::MachineTime now);

 private:
  static constexpr int kSampleRate = 48'000;
  static constexpr int kBufferSamples = 512;  // about 11 ms
  static constexpr double kLeadSamples = 2.0 * kBufferSamples;
  static constexpr pc::MachineTime kLinger = pc::kTimerClockHz * 1000;  // one second

  static void render(void* self, std::uint8_t* stream, int length_bytes);
  void schedule(const pc::Speaker& speaker, pc::MachineTime now);
  bool open_device();
  void close_device();
  double stream_position(pc::MachineTime t) const;

  SdlAudioDevice sdl_;
  AudioDevice* device_;
  bool open_ = false;
  bool unavailable_ = false;  // no audio: the run stays silent
  std::optional<ToneSynth> synth_;
  double offset_samples_ = 0;  // stream position = machine time in samples + offset
  std::uint64_t seen_generation_ = 0;
  std::optional<pc::Tone> scheduled_;       // the tone last handed to the synth, as it stood then
  std::optional<pc::MachineTime> held_at_;  // where the sound is held for a tone to follow
  pc::MachineTime close_at_ = pc::kNever;
};

}  // namespace host::sound
