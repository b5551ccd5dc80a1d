#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "host/key_script.hpp"
#include "host/setting_step.hpp"
#include "pc/machine.hpp"
#include "pc/monitor.hpp"
#include "pc/render.hpp"

namespace host {

enum class Fullscreen { off, on };

struct WindowSettings {
  int scale =
      0;  // the starting size: the picture scale x 320 x 240; 0 picks one to suit the desktop
  Fullscreen fullscreen = Fullscreen::off;
  pc::Monitor monitor;  // the monitor that shows the picture at the start
  // The window's class (X11's WM_CLASS, Wayland's app id), which ties it to its desktop
  // entry; empty: SDL's own (the program's name). SDL_VIDEO_X11_WMCLASS or
  // SDL_VIDEO_WAYLAND_WMCLASS in the environment still win.
  std::string class_name;
  // The window's icon at several sizes, for the window system to pick from.
  std::vector<pc::Image> icons;
};

// The front-end for a person at a Linux desktop: an SDL window that shows the display as a
// PC monitor does (4:3, sharp pixels, the border around the picture), the speaker through
// SDL audio, the keyboard with Ctrl+Pause or Ctrl+ScrollLock (or SIGINT) as Ctrl-Break, and
// the machine's clock in real time.
//
// While the program waits the process sleeps in the window system's event wait, woken only
// by an event or by the next thing due (a tone's end, a blink of the cursor); the window
// is drawn again only when the picture has changed, and answers moves, resizes, exposes and
// closes at every wait, also while a tone plays.
class WindowFrontend final : public pc::Frontend {
 public:
  // Opens the window, which shows itself with the first frame; or says in one line why no
  // window can be opened.
  static std::variant<std::unique_ptr<WindowFrontend>, std::string> open(
      pc::Machine& machine, const WindowSettings& settings);
  ~WindowFrontend() override;
  WindowFrontend(const WindowFrontend&) = delete;
  WindowFrontend& operator=(const WindowFrontend&) = delete;

  // Keys typed before the real keyboard takes over, one at each key wait.
  void type_first(KeyScript script);

  pc::MachineTime now() const override;
  void wait(pc::WaitKind kind, pc::MachineTime deadline) override;

  // The monitor that shows the picture now, with its knobs as the keys have turned them.
  const pc::Monitor& monitor() const;

  // What the title carries after the tool's name (the monitor's name without one): the
  // line that `status` gives for the
  // monitor that shows the picture ("8,1,3 on RGBI: readable ..."), asked again at every
  // wait, so that it follows the tool's setting and the monitor keys; the notices of a
  // monitor key, a knob or a saved picture stand in for it for a moment.
  using StatusLine = std::function<std::string(const pc::Monitor&)>;
  void show_status(StatusLine status);

  // What Ctrl+Alt+B, P and D do: the title says for a moment what `stepper` answers.
  void on_setting_step(SettingStepper stepper);

  // After the run: keeps the final screen up, the title saying that the run has ended and
  // how to close the window, until a key is pressed, the window is closed or a signal
  // arrives.
  void hold_final_screen();

 private:
  struct Impl;
  explicit WindowFrontend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace host
