#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "pc/render.hpp"

struct SDL_SysWMmsg;
struct SDL_Window;

namespace host::window {

// The X errors that concern the tool's own window. Xlib's own handler prints any error and
// ends the process with status 1; some errors about this window are no fault of the tool:
//   - SDL wakes its event wait from other threads by sending an event to the window on a
//     second connection, which the server may take after the window is destroyed on the
//     first (a close, a break end, SIGTERM);
//   - another client may destroy the window, after which every request for it fails.
// Those are taken quietly; every other error goes on to the handler that was in place.
//
// A connection to the server that breaks (the server gone, or the tool's client killed by
// xkill) ends the process with one line of its own on standard error and status 1, in place
// of Xlib's own unprefixed words.
//
// Installed before SDL opens its connections (SDL puts back, when it quits, the handler it
// found, and reads the last errors only after that); it stays for the life of the process.
void install_x11_error_handler();

// Whether the X server that DISPLAY names accepts a connection.
bool x11_display_answers();

// A connection to the X server that has said nothing, closed when this is dropped (or
// closed). An X server resets when its last client leaves (under Xvfb that takes it 15 to
// 20 ms, which a client that connects meanwhile waits out), and the probe's own connection
// is one that leaves; while this one is held the server has a client throughout.
class HeldX11Connection {
 public:
  HeldX11Connection() = default;
  explicit HeldX11Connection(int descriptor) : descriptor_(descriptor) {}
  HeldX11Connection(HeldX11Connection&& other) noexcept;
  HeldX11Connection& operator=(HeldX11Connection&& other) noexcept;
  ~HeldX11Connection();

  bool held() const { return descriptor_ >= 0; }
  void close();

 private:
  int descriptor_ = -1;
};

// What a connection of our own to the X server that DISPLAY names comes to within `limit`,
// before Xlib is given it (Xlib waits for ever for a server that takes a connection and
// never answers): the server answers (or DISPLAY names it in a way not tried here, left to
// Xlib), nobody is there, it took the connection and said nothing, or the connection could
// not even be tried (no descriptor left), with the system's reason.
//
// Where the server answers, `held` is a second connection to it (where a descriptor was
// left for one), made just before the probe's own and to be kept until SDL has made its
// connections: without it the server would reset between the probe and SDL's start, as it
// does when its last client leaves.
struct X11Probe {
  enum class Outcome { answers, nobody, silent, cannot_try };
  Outcome outcome = Outcome::answers;
  std::string reason;
  HeldX11Connection held;
};
X11Probe probe_x11_server(std::chrono::milliseconds limit);

// Watches the errors about SDL's window, when it is an X11 one; whether it is.
bool watch_x11_window(SDL_Window* window);

// Whether SDL's window is still there on the X server, asked of the server itself (a round
// trip): one that another client destroyed may not have said so yet. Always true for a
// window that is not an X11 one. Asked before `stop_noting_x11_window`.
bool x11_window_still_there(SDL_Window* window);

// SDL hides a window before it destroys it, and on X11 waits for the server to say the
// window is unmapped, which it never says of a window that another client has destroyed
// (when it already has, SDL may have taken that for a window manager's move): this puts
// that word in SDL's queue itself, for a window that is gone, so the wait ends at once.
void answer_x11_hide_of_gone_window(SDL_Window* window);

// Whether an error has said that the watched window no longer exists while it was still
// wanted: it was destroyed by someone else. From `stop_noting_x11_window` on (the tool's own
// teardown) errors about it are still taken quietly but no longer noted.
bool x11_window_gone();
void stop_noting_x11_window();

// Whether a window manager runs for the window's X server (one that says so on the root
// window, as the window managers' convention has it); always true on other window systems,
// where the compositor places every window. Full screen is a window manager's to give:
// without one, SDL takes the window for full screen while it stays as it was.
bool x11_window_manager_running(SDL_Window* window);

// Gives the X11 window every one of `icons` (_NET_WM_ICON), so that the window system
// picks the one drawn for the size it shows; nothing on other window systems.
void set_x11_icons(SDL_Window* window, const std::vector<pc::Image>& icons);

// Whether a window system message (SDL_SYSWMEVENT) tells that the watched window was
// destroyed.
bool is_x11_window_destroyed(const SDL_SysWMmsg& message);

}  // namespace host::window
