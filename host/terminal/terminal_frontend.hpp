#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <termios.h>

#include "host/clock.hpp"
#include "host/key_script.hpp"
#include "host/script_typing.hpp"
#include "host/setting_step.hpp"
#include "host/terminal/key_decoder.hpp"
#include "host/signals.hpp"
#include "host/terminal/fatal_signals.hpp"
#include "host/terminal/painter.hpp"
#include "host/sound/speaker_audio.hpp"
#include "pc/machine.hpp"

namespace host::terminal {

// Why the terminal front-end cannot run on these file descriptors (not a terminal, or one
// too small to draw the screen in), as one line; nothing when it can.
std::optional<std::string> terminal_unusable_reason(int input_fd, int output_fd);

// How the run ended, for what the terminal shows afterwards.
enum class RunEnd {
  normal,       // the screen is left as it was before the run
  error_shown,  // an error or break end: the final screen's rows are printed as text
};

// The front-end for a text terminal: the terminal is taken over for the run (raw input,
// the alternate screen, the cursor hidden) and given back at its end, whatever the end.
// It shows the display in the best way the terminal allows, types the keys into the
// machine, plays the tones on the machine's audio device (or, where there is none or the
// terminal is far away over SSH, rings the terminal's bell once for each), and keeps real
// time. The board is drawn before the audio device is looked for, which can take a while;
// until it is found the tones ring the bell. A terminal that reads slowly, or stops
// reading, only holds up the drawing: the program and its signals go on, and the drawing
// catches up with the screen as it then is.
class TerminalFrontend final : public pc::Frontend {
 public:
  // Takes over the terminal on `input_fd` and `output_fd`. The keys of `script` are typed
  // first, one at each key wait, then the real keyboard takes over with the keys typed on
  // it meanwhile.
  TerminalFrontend(pc::Machine& machine, int input_fd, int output_fd, KeyScript script,
                   TerminalSettings settings = {});
  ~TerminalFrontend() override;
  TerminalFrontend(const TerminalFrontend&) = delete;
  TerminalFrontend& operator=(const TerminalFrontend&) = delete;

  pc::MachineTime now() const override;
  void wait(pc::WaitKind kind, pc::MachineTime deadline) override;

  // What the step keys do: the line under the picture says for a moment what `stepper`
  // answers, before the status line.
  void on_setting_step(SettingStepper stepper) { stepper_ = std::move(stepper); }

  // Gives the terminal back; after an error end the final screen stays readable as text.
  void finish(RunEnd end);

  // The line under the picture, where the terminal has a row to spare: what `status` gives
  // for the monitor that shows the picture ("8,1,3 on RGBI: readable ..."), asked again at
  // every wait, so that it follows the tool's setting.
  using StatusLine = std::function<std::string(const pc::Monitor&)>;
  void show_status(StatusLine status) { status_ = std::move(status); }

  // Why the rendering asked for cannot be shown in this terminal, as one line: then the
  // run is not worth starting.
  const std::optional<std::string>& cannot_show() const { return cannot_show_; }

 private:
  void take_signals();
  void read_input(bool readable);
  void deliver(std::string_view bytes, bool quiet);
  void step_setting(const TerminalInput& step);
  // The time the status line is due to be cleared, if it shows.
  pc::MachineTime clear_status(pc::MachineTime t);
  void redraw();
  void play_sound();
  void take_over();
  enum class Drain { until_signal, briefly };
  void give_back(Drain how = Drain::until_signal);
  void suspend();
  void resume();
  void send(std::string_view bytes);
  void flush_some();
  void drain(Drain how);
  TerminalGeometry query_geometry() const;
  GraphicsSupport probe_graphics();
  GraphicsSupport ask(std::string_view query, bool& complete);
  void take_audio();

  pc::Machine& machine_;
  int input_fd_;
  int output_fd_;
  // What is written to: a description of the terminal of its own that never blocks, or
  // where the terminal cannot be opened again, `output_fd_` made so for the run.
  int out_fd_;
  bool own_out_fd_ = false;
  int shared_flags_ = -1;  // `output_fd_`'s file status flags, to be put back
  ScriptTyping script_;
  SettingStepper stepper_;
  bool reading_key_ = false;  // in a key wait of the program's
  std::string notice_;  // what a step key did, shown under the picture for a moment
  std::optional<pc::MachineTime> status_until_;
  TerminalSettings settings_;
  RealTimeClock clock_;
  HostSignals signals_{WatchTerminal::yes};
  GiveBackOnFatalSignal fatal_signals_;
  termios saved_mode_{};
  bool mode_saved_ = false;  // the terminal's own mode, to be put back
  bool taken_over_ = false;
  bool output_broken_ = false;
  std::string unsent_;  // accepted for the terminal, not yet taken by it
  std::string pending_input_;  // an unfinished escape sequence or UTF-8 character
  std::chrono::steady_clock::time_point last_input_;
  TerminalGeometry geometry_;
  std::optional<ScreenPainter> painter_;
  StatusLine status_;
  std::optional<std::string> cannot_show_;
  // The speaker plays through the audio device once it has been found, the bell rings
  // meanwhile and without one.
  sound::SpeakerAudio audio_{sound::SpeakerAudio::LibraryMessages::hidden};
  struct Opening;  // the audio device being looked for, beside the run
  std::shared_ptr<Opening> opening_;
  bool audio_wanted_ = false;
  bool audio_found_ = false;
  std::optional<pc::MachineTime> rung_tone_start_;  // the last tone heard, played or rung
};

}  // namespace host::terminal
