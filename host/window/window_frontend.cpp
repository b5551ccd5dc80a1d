#include "host/window/window_frontend.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cstdio>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "host/clock.hpp"
#include "host/message.hpp"
#include "host/quoted.hpp"
#include "host/script_typing.hpp"
#include "host/picture/layout.hpp"
#include "host/signals.hpp"
#include "host/sound/speaker_audio.hpp"
#include "host/window/key_map.hpp"
#include "host/window/print_screen.hpp"
#include "host/window/surface_painter.hpp"
#include "host/window/x11_window.hpp"
#include "pc/render.hpp"

namespace host {
namespace {

using window::KeyAction;

constexpr const char* kTitle = "domino-colors";
// How long the title tells where a picture of the screen went.
constexpr pc::MachineTime kTitleNoticeTime = pc::time_from_ms(3000);

// The adapter's cursor blinks 16 frames on and 16 off at its 60 Hz refresh.
constexpr pc::MachineTime kBlinkHalfPeriod = 267 * pc::kTimerClockHz;

bool has_value(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Wakes the event wait when a signal arrives: SDL's wait cannot watch a file descriptor,
// so a small thread does and pushes an event (which SDL lets any thread do).
class SignalRelay {
 public:
  // Without a pipe to stop it by there is no thread either: signals are then taken at the
  // next event.
  SignalRelay(int wake_fd, Uint32 event_type) : wake_fd_(wake_fd), event_type_(event_type) {
    if (wake_fd_ >= 0 && ::pipe2(stop_, O_CLOEXEC) == 0) thread_ = std::thread([this] { run(); });
  }
  ~SignalRelay() {
    if (!thread_.joinable()) return;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(stop_[1], &byte, 1);
    thread_.join();
    ::close(stop_[0]);
    ::close(stop_[1]);
  }
  SignalRelay(const SignalRelay&) = delete;
  SignalRelay& operator=(const SignalRelay&) = delete;

 private:
  void run() {
    pollfd watched[2] = {{wake_fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    for (;;) {
      if (::poll(watched, 2, -1) < 0) continue;  // interrupted by the signal itself
      if (watched[1].revents != 0) return;
      if (watched[0].revents != 0) {
        // Empty the pipe here, so the next poll blocks; the signals themselves stay noted
        // for the main thread to take.
        char drain[64];
        while (::read(wake_fd_, drain, sizeof drain) > 0) {
        }
        SDL_Event event{};
        event.type = event_type_;
        SDL_PushEvent(&event);
      }
    }
  }

  int wake_fd_;
  Uint32 event_type_;
  int stop_[2] = {-1, -1};
  std::thread thread_;
};

// The window's icon: SDL takes one picture (the largest, for task switchers), and on X11
// the window gets every size, so that small ones are the pictures drawn for their size,
// not the large one scaled down.
void set_icons(SDL_Window* window, const std::vector<pc::Image>& icons) {
  if (icons.empty()) return;
  const pc::Image& largest = *std::max_element(
      icons.begin(), icons.end(), [](const auto& a, const auto& b) { return a.width < b.width; });
  std::vector<Uint32> pixels;
  pixels.reserve(largest.pixels.size());
  for (const pc::Rgb& c : largest.pixels) {
    pixels.push_back(0xFF000000U | static_cast<Uint32>(c.r) << 16 |
                     static_cast<Uint32>(c.g) << 8 | c.b);
  }
  if (SDL_Surface* surface =
          SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), largest.width, largest.height, 32,
                                             largest.width * 4, SDL_PIXELFORMAT_ARGB8888)) {
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
  }
  window::set_x11_icons(window, icons);
}

// Why the process cannot open the few descriptors that SDL's start takes (its connections
// to the display, their pipes), if that is so: a start that failed for want of them is not
// told as a display that does not answer.
std::optional<std::string> descriptor_shortage() {
  constexpr int kWanted = 8;
  int opened[kWanted];
  int count = 0;
  int error = 0;
  for (; count < kWanted; ++count) {
    opened[count] = ::fcntl(2, F_DUPFD_CLOEXEC, 0);
    if (opened[count] < 0) {
      error = errno;
      break;
    }
  }
  for (int i = 0; i < count; ++i)
    ::close(opened[i]);
  if (error == EMFILE || error == ENFILE) return std::string(std::strerror(error));
  return std::nullopt;
}

// How long the X server may take to answer a connection before it is taken for none.
constexpr auto kServerAnswerTime = std::chrono::seconds(5);

// How long a start is tried again while the X server answers but SDL's start fails.
constexpr auto kStartRetryTime = std::chrono::seconds(5);
constexpr auto kStartRetryPause = std::chrono::milliseconds(100);

// Starts SDL's video; nothing, or SDL's own reason why not. A failure while the X server
// answers a connection of its own is taken for a passing one (a server slow to answer
// under load) and tried again for a few seconds; one without an answering server is told
// at once.
std::optional<std::string> start_sdl_video(bool x11) {
  const auto give_up_at = std::chrono::steady_clock::now() + kStartRetryTime;
  for (;;) {
    if (SDL_Init(SDL_INIT_VIDEO) == 0) return std::nullopt;
    std::string failure = SDL_GetError();
    SDL_Quit();
    if (!x11 || !window::x11_display_answers() ||
        std::chrono::steady_clock::now() >= give_up_at) {
      return failure;
    }
    std::this_thread::sleep_for(kStartRetryPause);
  }
}

// What the events handled in one go came to.
struct Happened {
  bool closed = false;
  bool key = false;  // a key was typed (or Ctrl-Break pressed)
};

}  // namespace

struct WindowFrontend::Impl {
  explicit Impl(pc::Machine& m) : machine(m) {}
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  pc::MachineTime real_now() const { return clock.real_now(); }

  void take_signals();
  Happened pump(pc::MachineTime wake);
  // One event, by its type.
  void handle(const SDL_Event& event, Happened& happened);
  void handle_window_event(Uint8 what, Happened& happened);
  void handle_key_down(const SDL_KeyboardEvent& event, Happened& happened);
  // What a key press does: a key for the machine, the break call, or the window's own.
  void act(const KeyAction& action, Happened& happened);
  void handle_text(const char* text, Happened& happened);
  void deliver(pc::Key key, Happened& happened);
  void toggle_fullscreen();
  // Saves the screen as a picture and says where, on stderr and for a moment in the title.
  void print_screen();
  // Shows the picture on another monitor and names it for a moment in the title.
  void change_monitor(const pc::Monitor& next, bool card_stepped);
  // Chooses the next of the monitor's knobs, or turns the one chosen by `steps`, and
  // names it with its value for a moment in the title. The picture follows at the next
  // frame, once for all the turns that came before it.
  void choose_next_knob();
  void turn_knob(int steps);
  pc::Knob knob_chosen();
  // Types the entry of a setting stepped, where the tool takes it, and says so.
  void step_setting(SettingField field, int steps);
  void show_title_notice(const std::string& notice);
  // The title without its notice once the moment is over; the time that is due, if any.
  pc::MachineTime restore_title(pc::MachineTime t);
  // The title with the status line as it is now, where no notice stands in it.
  void update_title();

  bool cursor_on(pc::MachineTime t) const;
  pc::MachineTime next_blink(pc::MachineTime t) const;
  void draw(pc::MachineTime t);

  pc::Machine& machine;
  RealTimeClock clock;

  HostSignals signals;
  std::optional<SignalRelay> relay;
  Uint32 wake_event = 0;
  sound::SpeakerAudio audio;
  bool sdl_started = false;
  SDL_Window* window = nullptr;

  ScriptTyping script;
  bool drop_text = false;
  bool holding = false;
  bool reading_key = false;  // in a key wait of the program's
  SettingStepper stepper;
  std::optional<pc::MachineTime> title_notice_until;
  WindowFrontend::StatusLine status;
  std::string title = kTitle;  // as the window shows it, the notices aside
  pc::Monitor monitor;  // the one that shows the picture
  // The knobs as turned, kept for the monitors that have them when another lacks them,
  // and the one the keys turn.
  pc::Knobs knobs;
  pc::Knob knob = pc::Knob::hue;

  bool shown = false;
  bool repaint = true;  // the surface is new or resized: paint all of it
  bool resend = false;  // exposed: the window system needs the surface again
  window::SurfacePainter painter;
};

WindowFrontend::Impl::~Impl() {
  // Hiding waits for the window system to say the window is hidden, which it never says of
  // a window that another client has destroyed: for that one the word is given in its place.
  const bool still_there = window != nullptr && window::x11_window_still_there(window);
  // From here on the window is going: errors about it are expected.
  window::stop_noting_x11_window();
  if (still_there) {
    SDL_HideWindow(window);
  } else if (window != nullptr) {
    window::answer_x11_hide_of_gone_window(window);
  }
  audio.shut_down();
  relay.reset();
  if (window != nullptr) SDL_DestroyWindow(window);
  if (sdl_started) SDL_Quit();
}

void WindowFrontend::Impl::take_signals() {
  if (!signals.any()) return;
  const HostSignals::Noted noted = signals.take();
  for (int i = 0; i < noted.breaks; ++i)
    machine.keyboard().break_call();
  if (noted.terminate) machine.halt(pc::Halt::Cause::terminated);
}

Happened WindowFrontend::Impl::pump(pc::MachineTime wake) {
  Happened happened;
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, clock.ms_until(wake)) != 0) {
    handle(event, happened);
    while (SDL_PollEvent(&event) != 0)
      handle(event, happened);
  }
  // Destroyed by another client: the run ends as for a close.
  if (window::x11_window_gone()) happened.closed = true;
  return happened;
}

void WindowFrontend::Impl::deliver(pc::Key key, Happened& happened) {
  happened.key = true;
  if (!holding) script.type_real(machine.keyboard(), key);
}

void WindowFrontend::Impl::handle(const SDL_Event& event, Happened& happened) {
  switch (event.type) {
    case SDL_QUIT:
      happened.closed = true;
      return;
    case SDL_WINDOWEVENT:
      return handle_window_event(event.window.event, happened);
    case SDL_KEYDOWN:
      return handle_key_down(event.key, happened);
    case SDL_TEXTINPUT:
      return handle_text(event.text.text, happened);
    case SDL_SYSWMEVENT:
      if (event.syswm.msg != nullptr && window::is_x11_window_destroyed(*event.syswm.msg))
        happened.closed = true;
      return;
    default:
      return;  // the relay's wake-up: the signals are taken after the events
  }
}

void WindowFrontend::Impl::handle_window_event(Uint8 what, Happened& happened) {
  switch (what) {
    case SDL_WINDOWEVENT_CLOSE:
      happened.closed = true;
      return;
    case SDL_WINDOWEVENT_EXPOSED:
      resend = true;
      return;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      repaint = true;
      return;
    default:
      return;
  }
}

void WindowFrontend::Impl::handle_key_down(const SDL_KeyboardEvent& event, Happened& happened) {
  const window::KeyPress press{event.keysym.sym, event.keysym.scancode, event.keysym.mod,
                               event.repeat != 0 ? window::Repeat::yes : window::Repeat::no};
  const KeyAction action = window::map_key_press(press);
  drop_text = action.owns_text;
  act(action, happened);
}

void WindowFrontend::Impl::act(const KeyAction& action, Happened& happened) {
  switch (action.kind) {
    case KeyAction::Kind::key:
      return deliver(action.key, happened);
    case KeyAction::Kind::break_call:
      happened.key = true;
      if (!holding) machine.keyboard().break_call();
      return;
    case KeyAction::Kind::toggle_fullscreen:
      return toggle_fullscreen();
    case KeyAction::Kind::print_screen:
      return print_screen();
    case KeyAction::Kind::next_monitor: {
      const pc::Monitor next = pc::next_monitor(monitor);
      return change_monitor(pc::Monitor(next.kind(), next.card(), knobs), false);
    }
    case KeyAction::Kind::next_card: {
      const pc::Monitor next = pc::other_card(monitor);
      return change_monitor(pc::Monitor(next.kind(), next.card(), knobs), true);
    }
    case KeyAction::Kind::next_knob:
      return choose_next_knob();
    case KeyAction::Kind::knob_down:
    case KeyAction::Kind::knob_up:
      return turn_knob(action.kind == KeyAction::Kind::knob_up ? 1 : -1);
    case KeyAction::Kind::step_setting:
      return step_setting(action.field, action.steps);
    case KeyAction::Kind::none:
      return;
  }
}

void WindowFrontend::Impl::handle_text(const char* text, Happened& happened) {
  // The text of a key press that was taken as something else.
  if (drop_text) {
    drop_text = false;
    return;
  }
  for (const std::uint8_t code : window::map_text_input(text))
    deliver(pc::Key{code, 0}, happened);
}

void WindowFrontend::Impl::toggle_fullscreen() {
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  // Without a window manager the window would stay as it is while SDL drew it at the
  // desktop's size, cropped: it stays as it is, and says why.
  if (!full && !window::x11_window_manager_running(window)) {
    show_title_notice("full screen needs a window manager");
    return;
  }
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  repaint = true;
}

void WindowFrontend::Impl::print_screen() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  // As large as the window shows it, at the nearest whole scale.
  const int scale = std::max(1, (painter.layout().picture.h + picture::kPictureUnitsHigh / 2) /
                                    picture::kPictureUnitsHigh);
  const window::PrintScreen result =
      window::save_print_screen(pc::render_picture(machine.adapter(), monitor), scale,
                                window::pictures_folder(window::process_environment()), local);
  // Never held up by a terminal that has stopped taking it: the window goes on answering.
  write_message(2, std::string(kTitle) + ": " + result.message + "\n");
  show_title_notice(result.saved ? "saved " + result.path.filename().string()
                                 : "the screen was not saved");
}

void WindowFrontend::Impl::show_title_notice(const std::string& notice) {
  SDL_SetWindowTitle(window, (std::string(kTitle) + " - " + notice).c_str());
  title_notice_until = real_now() + kTitleNoticeTime;
}

void WindowFrontend::Impl::step_setting(SettingField field, int steps) {
  if (holding || !stepper) {
    show_title_notice("nothing typed: the run has ended");
    return;
  }
  show_title_notice(
      stepper(field, steps, reading_key && !script.running() ? KeyWait::reading : KeyWait::busy));
}

void WindowFrontend::Impl::change_monitor(const pc::Monitor& next, bool card_stepped) {
  monitor = next;
  repaint = true;  // the border too
  std::string notice = "monitor: " + pc::monitor_label(monitor);
  // The card is kept for the monitors on the composite output.
  if (card_stepped && !monitor.decodes_dots()) {
    notice += " (the " + std::string(pc::card_name(monitor.card())) +
              " card for the composite ones)";
  }
  show_title_notice(notice);
}

pc::Knob WindowFrontend::Impl::knob_chosen() {
  // A knob the monitor lacks gives way to the first it has.
  if (!pc::has_knob(monitor.kind(), knob)) {
    knob = *std::find_if(pc::kKnobs.begin(), pc::kKnobs.end(),
                         [&](pc::Knob k) { return pc::has_knob(monitor.kind(), k); });
  }
  return knob;
}

namespace {

std::string knob_notice(const pc::Knobs& knobs, pc::Knob knob) {
  return std::string(pc::knob_name(knob)) + ": " + std::to_string(pc::knob_value(knobs, knob)) +
         " " + std::string(pc::knob_unit(knob));
}

}  // namespace

void WindowFrontend::Impl::choose_next_knob() {
  // On a monitor without the knob last chosen, its first knob comes first.
  if (!pc::has_knob(monitor.kind(), knob)) {
    show_title_notice(knob_notice(knobs, knob_chosen()));
    return;
  }
  const auto at = std::find(pc::kKnobs.begin(), pc::kKnobs.end(), knob);
  for (auto next = at + 1;; ++next) {
    if (next == pc::kKnobs.end()) next = pc::kKnobs.begin();
    if (pc::has_knob(monitor.kind(), *next)) {
      knob = *next;
      break;
    }
  }
  show_title_notice(knob_notice(knobs, knob));
}

void WindowFrontend::Impl::turn_knob(int steps) {
  const pc::Knob turned = knob_chosen();
  // 5 degrees or 5 percent a press: 72 presses round the hue circle.
  const pc::Knobs before = knobs;
  pc::set_knob(knobs, turned, pc::knob_value(knobs, turned) + 5 * steps);
  if (!(knobs == before)) {  // at the end of its range a knob turns no further
    monitor = pc::Monitor(monitor.kind(), monitor.card(), knobs);
    repaint = true;  // the border too
  }
  show_title_notice(knob_notice(knobs, turned));
}

pc::MachineTime WindowFrontend::Impl::restore_title(pc::MachineTime t) {
  if (!title_notice_until) return pc::kNever;
  if (t < *title_notice_until) return *title_notice_until;
  SDL_SetWindowTitle(window, title.c_str());
  title_notice_until.reset();
  return pc::kNever;
}

void WindowFrontend::Impl::update_title() {
  // Without a line of the status (before start-up has set the colours), the monitor.
  const std::string line = status ? status(monitor) : std::string();
  std::string now =
      std::string(kTitle) + " - " + (line.empty() ? pc::monitor_label(monitor) : line);
  if (holding) now += " - the run has ended: press a key or close the window";
  if (now == title) return;
  title = std::move(now);
  if (!title_notice_until) SDL_SetWindowTitle(window, title.c_str());
}

// The cursor blinks wherever the adapter shows one: nothing blinks, and nothing wakes the
// wait for a blink, where it shows none.
bool WindowFrontend::Impl::cursor_on(pc::MachineTime t) const {
  if (!pc::cursor_bar(machine.adapter())) return false;
  return (t / kBlinkHalfPeriod) % 2 == 0;
}

pc::MachineTime WindowFrontend::Impl::next_blink(pc::MachineTime t) const {
  if (!pc::cursor_bar(machine.adapter())) return pc::kNever;
  return (t / kBlinkHalfPeriod + 1) * kBlinkHalfPeriod;
}

void WindowFrontend::Impl::draw(pc::MachineTime t) {
  const pc::ColorGraphicsAdapter& adapter = machine.adapter();
  const bool with_cursor = cursor_on(t);
  if (!repaint && !resend && painter.is_current(adapter, with_cursor)) return;
  if (!shown) {
    // Shown only now, so that its first frame is the program's screen.
    SDL_ShowWindow(window);
    shown = true;
    repaint = true;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr || (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)) {
    repaint = true;  // tried again at the next wait
    return;
  }
  const window::Painted painted = painter.paint(*surface, adapter, monitor, with_cursor, repaint);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

  // Only the band that changed goes to the window system.
  int sent = 0;
  if (painted.whole || resend) {
    sent = SDL_UpdateWindowSurface(window);
  } else if (painted.band) {
    sent = SDL_UpdateWindowSurfaceRects(window, &*painted.band, 1);
  }
  // What did not reach the window system goes again whole at the next frame.
  repaint = resend = sent != 0;
}

WindowFrontend::WindowFrontend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WindowFrontend::~WindowFrontend() = default;

std::variant<std::unique_ptr<WindowFrontend>, std::string> WindowFrontend::open(
    pc::Machine& machine, const WindowSettings& settings) {
  // A driver named by the user may need no display variable; otherwise without one there
  // is nothing to open (and SDL would try a console driver instead).
  if (!has_value("SDL_VIDEODRIVER") && !has_value("DISPLAY") && !has_value("WAYLAND_DISPLAY")) {
    return std::string("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
  }
  // Only the window systems that the environment names are tried (in SDL's own order),
  // so that no other driver's complaints reach the terminal; a driver that the user names
  // in SDL_VIDEODRIVER comes first.
  bool x11 = has_value("DISPLAY");
  bool wayland = has_value("WAYLAND_DISPLAY");
  const char* named_driver = std::getenv("SDL_VIDEODRIVER");
  const std::string drivers = named_driver != nullptr ? named_driver : "";
  // Wayland's socket is in XDG_RUNTIME_DIR (unless WAYLAND_DISPLAY is a path): without it
  // Wayland is not tried, so that its library's complaints do not reach the terminal.
  const bool wayland_reachable =
      has_value("XDG_RUNTIME_DIR") || (wayland && std::getenv("WAYLAND_DISPLAY")[0] == '/');
  if (!wayland_reachable) {
    if (drivers == "wayland") return std::string("no Wayland display: XDG_RUNTIME_DIR is not set");
    if (wayland && !x11) return std::string("no display (XDG_RUNTIME_DIR, where Wayland's socket is, is not set)");
    wayland = false;
  }
  // A server that takes the connection and never answers would hold Xlib for ever. The
  // probe's second connection is held until SDL has made its own, so that the server does
  // not reset meanwhile (which a server without other clients does when the probe leaves).
  window::HeldX11Connection held;
  if (x11 && (drivers.empty() || drivers.find("x11") != std::string::npos)) {
    window::X11Probe probe = window::probe_x11_server(kServerAnswerTime);
    held = std::move(probe.held);
    using Outcome = window::X11Probe::Outcome;
    if (probe.outcome == Outcome::cannot_try) {
      return "cannot connect to the display at DISPLAY=" + quoted(std::getenv("DISPLAY")) + ": " +
             probe.reason;
    }
    if (probe.outcome == Outcome::silent) {
      if (!wayland || !drivers.empty()) {
        return "no display answers at DISPLAY=" + quoted(std::getenv("DISPLAY")) + " (" +
               probe.reason + " within 5 seconds)";
      }
      x11 = false;
    }
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 && wayland ? "x11,wayland" : x11 ? "x11" : "wayland");
  // SIGINT is Ctrl-Break, and the host's own signal handling takes it.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A tool waiting at a prompt lets the screen saver do its work, and leaves the desktop's
  // compositor on.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_APP_NAME, "domino-colors");
  // The window's surface goes straight to the window system (shared memory on X11):
  // without this, SDL opens an OpenGL context only to decide that, which costs tens of
  // milliseconds and megabytes, and threads on a software rasteriser.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "speaker");

  const auto no_answer = [&](const std::string& why) {
    return std::string("no display answers at ") +
           (x11 ? "DISPLAY=" + quoted(std::getenv("DISPLAY"))
                : "WAYLAND_DISPLAY=" + quoted(std::getenv("WAYLAND_DISPLAY"))) +
           (why.empty() ? "" : " (" + escaped(why) + ")");
  };
  // The class, read when SDL starts its video; a user's own choice stays.
  if (!settings.class_name.empty()) {
    ::setenv("SDL_VIDEO_X11_WMCLASS", settings.class_name.c_str(), 0);
    ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", settings.class_name.c_str(), 0);
  }
  // Before SDL opens its connections, so that the handler stays to their end.
  if (x11) window::install_x11_error_handler();
  // Found out first: the window system's library, short of descriptors, would try and
  // complain in words of its own.
  if (const auto shortage = descriptor_shortage()) {
    return "cannot connect to the display: " + *shortage;
  }
  const auto failure = start_sdl_video(x11);
  held.close();
  if (failure) return has_value("SDL_VIDEODRIVER") ? escaped(*failure) : no_answer(*failure);
  auto impl = std::make_unique<Impl>(machine);
  // SDL_Quit tidies up from here on.
  impl->sdl_started = true;
  // Drivers without a display (offscreen, a console) are no window a person sees, unless
  // the user asked for one by name.
  const std::string driver = SDL_GetCurrentVideoDriver();
  if (!has_value("SDL_VIDEODRIVER") && driver != "x11" && driver != "wayland") {
    return no_answer("the video driver is " + driver);
  }

  impl->monitor = settings.monitor;
  impl->knobs = settings.monitor.knobs();
  int scale = settings.scale;
  if (scale <= 0) {
    SDL_Rect usable{};
    scale =
        SDL_GetDisplayUsableBounds(0, &usable) == 0 ? picture::default_scale(usable.w, usable.h) : 2;
  }
  const picture::Size size = picture::window_size_for_scale(scale);
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.fullscreen == Fullscreen::on) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  impl->window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  size.w, size.h, flags);
  if (impl->window == nullptr) return escaped(SDL_GetError());
  SDL_SetWindowMinimumSize(impl->window, picture::kFrameUnitsWide, picture::kFrameUnitsHigh);
  set_icons(impl->window, settings.icons);
  // On X11 the window system's own messages tell when another client destroys the window;
  // only that one is let through to the queue, so the others wake nothing.
  if (window::watch_x11_window(impl->window)) {
    SDL_SetEventFilter(
        [](void*, SDL_Event* event) -> int {
          return event->type != SDL_SYSWMEVENT ||
                 (event->syswm.msg != nullptr && window::is_x11_window_destroyed(*event->syswm.msg));
        },
        nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }

  // Only the events that mean something here wake the wait.
  for (const Uint32 type :
       {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL, SDL_KEYUP,
        SDL_TEXTEDITING, SDL_TEXTEDITING_EXT, SDL_FINGERDOWN, SDL_FINGERUP, SDL_FINGERMOTION,
        SDL_DROPFILE, SDL_DROPTEXT, SDL_DROPBEGIN, SDL_DROPCOMPLETE, SDL_KEYMAPCHANGED,
        SDL_CLIPBOARDUPDATE}) {
    SDL_EventState(type, SDL_IGNORE);
  }
  SDL_StartTextInput();

  impl->wake_event = SDL_RegisterEvents(1);
  if (impl->wake_event == static_cast<Uint32>(-1)) return escaped(SDL_GetError());
  impl->relay.emplace(impl->signals.wake_fd(), impl->wake_event);
  return std::unique_ptr<WindowFrontend>(new WindowFrontend(std::move(impl)));
}

const pc::Monitor& WindowFrontend::monitor() const {
  return impl_->monitor;
}

void WindowFrontend::on_setting_step(SettingStepper stepper) {
  impl_->stepper = std::move(stepper);
}

void WindowFrontend::type_first(KeyScript script) {
  impl_->script = ScriptTyping(std::move(script));
}

pc::MachineTime WindowFrontend::now() const {
  return impl_->clock.now();
}

void WindowFrontend::wait(pc::WaitKind kind, pc::MachineTime deadline) {
  Impl& self = *impl_;
  self.clock.unpin();
  self.take_signals();
  if (kind == pc::WaitKind::key && self.script.feed(self.machine.keyboard(), self.clock.now()))
    return;

  pc::MachineTime t = self.clock.now();
  self.audio.sync(self.machine.speaker(), t);
  self.audio.on_time(t);
  self.draw(self.real_now());
  self.update_title();
  const pc::MachineTime title_due = self.restore_title(self.real_now());
  // The keys held while a script typed, now that it has ended.
  if (kind == pc::WaitKind::key && self.machine.keyboard().key_waiting()) return;
  // A timer wait that has reached its deadline reads the deadline until the program next
  // waits, so that a tone started at that moment follows the one that ended at it exactly,
  // as the timer's hand-over does on the PC. The end of a tone that is sounding is handed
  // on a little early, so that a tone that follows reaches the sound in time.
  const pc::Speaker& speaker = self.machine.speaker();
  pc::MachineTime due = deadline;
  if (kind == pc::WaitKind::timer && speaker.is_sounding(t) && speaker.last_tone()->end == deadline)
    due = self.audio.await_tone_end(deadline);
  if (kind == pc::WaitKind::timer && self.clock.pin_if_reached(deadline, due)) return;
  const pc::MachineTime wake = std::min(
      {kind == pc::WaitKind::timer ? due : self.script.resume_at(), self.next_blink(self.real_now()), self.audio.next_deadline(), title_due});

  self.reading_key = kind == pc::WaitKind::key;
  const Happened happened = self.pump(wake);
  self.reading_key = false;
  if (happened.closed) self.machine.halt(pc::Halt::Cause::closed);
  self.take_signals();
  t = self.clock.now();
  // A break may have cut the tone.
  self.audio.sync(self.machine.speaker(), t);
  if (kind == pc::WaitKind::timer) self.clock.pin_if_reached(deadline, due);
}

void WindowFrontend::show_status(StatusLine status) {
  impl_->status = std::move(status);
}

void WindowFrontend::hold_final_screen() {
  Impl& self = *impl_;
  self.holding = true;
  self.clock.unpin();
  for (;;) {
    // A break or a termination signal ends the wait as a key does.
    if (self.signals.any()) {
      self.signals.take();
      return;
    }
    const pc::MachineTime t = self.real_now();
    self.audio.sync(self.machine.speaker(), self.clock.now());
    self.audio.on_time(self.clock.now());
    self.draw(t);
    self.update_title();
    const pc::MachineTime title_due = self.restore_title(t);
    const Happened happened =
        self.pump(std::min({self.next_blink(t), self.audio.next_deadline(), title_due}));
    if (happened.closed || happened.key) return;
  }
}

}  // namespace host
