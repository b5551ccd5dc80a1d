#include "host/window/x11_window.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "host/message.hpp"

namespace host::window {
namespace {

std::atomic<XErrorHandler> g_before{nullptr};
std::atomic<unsigned long> g_window{0};
std::atomic<bool> g_noting{true};
std::atomic<bool> g_gone{false};

// Called by Xlib on whichever thread reads the error; it only notes.
int on_x11_error(Display* display, XErrorEvent* error) {
  const unsigned long window = g_window.load();
  const bool about_window = window != 0 && error->resourceid == window &&
                            (error->error_code == BadWindow || error->error_code == BadDrawable);
  if (about_window) {
    if (g_noting.load()) g_gone.store(true);
    return 0;
  }
  const XErrorHandler before = g_before.load();
  return before != nullptr ? before(display, error) : 0;
}

// Called by Xlib when a connection breaks; Xlib ends the process if this returns.
int on_x11_connection_lost(Display*) {
  write_message(2, "domino-colors: the connection to the display was lost\n");
  std::_Exit(1);
}

using Deadline = std::chrono::steady_clock::time_point;

int milliseconds_left(Deadline deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// A probe that found no server answering, and why; it holds no connection.
X11Probe unanswered(X11Probe::Outcome outcome, std::string reason) {
  X11Probe probe;
  probe.outcome = outcome;
  probe.reason = std::move(reason);
  return probe;
}

X11Probe failed_probe(int error) {
  const bool resources = error == EMFILE || error == ENFILE || error == ENOMEM || error == ENOBUFS;
  return unanswered(resources ? X11Probe::Outcome::cannot_try : X11Probe::Outcome::nobody,
                    std::strerror(error));
}

// Connects `socket` (non-blocking) to `address`, sends the connection's opening request and
// waits for the server's first byte, all by `give_up_at`.
X11Probe probe_connection(int socket, const sockaddr* address, socklen_t size, Deadline give_up_at) {
  if (::connect(socket, address, size) != 0) {
    if (errno != EINPROGRESS) return failed_probe(errno);
    pollfd connected{socket, POLLOUT, 0};
    if (::poll(&connected, 1, milliseconds_left(give_up_at)) <= 0) {
      return unanswered(X11Probe::Outcome::silent, "it did not take the connection");
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
      return failed_probe(error != 0 ? error : errno);
    }
  }
  // Byte order 'l' (least significant first), protocol 11.0, no authorisation: any server
  // answers that, if only to refuse it.
  const unsigned char opening[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  if (::send(socket, opening, sizeof opening, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof opening)) {
    return failed_probe(errno);
  }
  for (;;) {
    pollfd answered{socket, POLLIN, 0};
    const int ready = ::poll(&answered, 1, milliseconds_left(give_up_at));
    if (ready > 0) return {};
    if (ready == 0) {
      return unanswered(X11Probe::Outcome::silent, "it took the connection and did not answer");
    }
    if (errno != EINTR) return failed_probe(errno);
  }
}

// A connection to `address` (non-blocking) that says nothing, to be made before the probe's
// own: the server takes connections in the order they come, so it has this one as a
// client before it is done with the probe's. None where it cannot be made; over a network
// it may still be under way.
HeldX11Connection hold_connection(const addrinfo& kind, const sockaddr* address, socklen_t size) {
  const int socket =
      ::socket(kind.ai_family, kind.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, kind.ai_protocol);
  if (socket < 0) return {};
  if (::connect(socket, address, size) != 0 && errno != EINPROGRESS) {
    ::close(socket);
    return {};
  }
  return HeldX11Connection(socket);
}

// The probe on `socket`, with a connection held beside it that the result keeps where the
// server answers. The held one's descriptor is taken after the probe's, so that a process
// with a single descriptor left still probes.
X11Probe probe_holding(int socket, const addrinfo& kind, const sockaddr* address, socklen_t size,
                       Deadline give_up_at) {
  HeldX11Connection held = hold_connection(kind, address, size);
  X11Probe probe = probe_connection(socket, address, size, give_up_at);
  ::close(socket);
  if (probe.outcome == X11Probe::Outcome::answers) probe.held = std::move(held);
  return probe;
}

X11Probe probe_unix(const std::string& path, Deadline give_up_at) {
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (socket < 0) return failed_probe(errno);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t length = std::min(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.data(), length);
  addrinfo kind{};
  kind.ai_family = AF_UNIX;
  kind.ai_socktype = SOCK_STREAM;
  return probe_holding(socket, kind, reinterpret_cast<const sockaddr*>(&address),
                       static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length),
                       give_up_at);
}

X11Probe probe_tcp(const std::string& host, int port, Deadline give_up_at) {
  addrinfo wanted{};
  wanted.ai_family = AF_UNSPEC;
  wanted.ai_socktype = SOCK_STREAM;
  wanted.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &wanted, &found) != 0) {
    return {};  // a name not found is Xlib's to tell
  }
  X11Probe probe;
  const int socket = ::socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                              found->ai_protocol);
  if (socket < 0) {
    probe = failed_probe(errno);
  } else {
    probe = probe_holding(socket, *found, found->ai_addr, found->ai_addrlen, give_up_at);
  }
  ::freeaddrinfo(found);
  return probe;
}

}  // namespace

HeldX11Connection::HeldX11Connection(HeldX11Connection&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

HeldX11Connection& HeldX11Connection::operator=(HeldX11Connection&& other) noexcept {
  if (this != &other) {
    close();
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

HeldX11Connection::~HeldX11Connection() {
  close();
}

void HeldX11Connection::close() {
  if (descriptor_ >= 0) ::close(std::exchange(descriptor_, -1));
}

void install_x11_error_handler() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  g_before.store(XSetErrorHandler(on_x11_error));
  XSetIOErrorHandler(on_x11_connection_lost);
}

X11Probe probe_x11_server(std::chrono::milliseconds limit) {
  const char* named = std::getenv("DISPLAY");
  if (named == nullptr) return {};
  std::string display = named;
  // protocol/host:number.screen; a path names a socket of its own, left to Xlib.
  std::string protocol;
  if (const auto slash = display.find('/'); slash != std::string::npos && slash != 0) {
    protocol = display.substr(0, slash);
    display.erase(0, slash + 1);
  }
  const auto colon = display.rfind(':');
  if (display.empty() || display[0] == '/' || colon == std::string::npos ||
      (colon > 0 && display[colon - 1] == ':')) {
    return {};
  }
  const std::string host = display.substr(0, colon);
  const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
  if (number.empty() || number.size() > 5 ||
      number.find_first_not_of("0123456789") != std::string::npos) {
    return {};
  }
  const auto give_up_at = std::chrono::steady_clock::now() + limit;
  if (host.empty() || host == "unix" || protocol == "unix") {
    const std::string path = "/tmp/.X11-unix/X" + number;
    // The abstract name first, as Xlib tries it, then the file.
    X11Probe probe = probe_unix(std::string(1, '\0') + path, give_up_at);
    if (probe.outcome == X11Probe::Outcome::nobody) probe = probe_unix(path, give_up_at);
    return probe;
  }
  return probe_tcp(host, 6000 + std::stoi(number), give_up_at);
}

bool x11_display_answers() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XCloseDisplay(display);
  return true;
}

bool watch_x11_window(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  // The flags are reset before the id is published, so an error about the new window that comes at
  // once is not wiped.
  g_gone.store(false);
  g_noting.store(true);
  g_window.store(info.info.x11.window);
  return true;
}

bool x11_window_still_there(SDL_Window* window) {
  if (g_gone.load()) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return true;
  }
  XWindowAttributes attributes;
  // The reply, or the error about the window that the handler notes, comes before this
  // returns.
  const Status got = XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes);
  return got != 0 && !g_gone.load();
}

void answer_x11_hide_of_gone_window(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  XEvent unmapped{};
  unmapped.xunmap.type = UnmapNotify;
  unmapped.xunmap.display = info.info.x11.display;
  unmapped.xunmap.event = info.info.x11.window;
  unmapped.xunmap.window = info.info.x11.window;
  XPutBackEvent(info.info.x11.display, &unmapped);
}

bool x11_window_gone() {
  return g_gone.load();
}

void stop_noting_x11_window() {
  g_noting.store(false);
}

bool x11_window_manager_running(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return true;
  }
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long left = 0;
  unsigned char* value = nullptr;
  const bool read =
      XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                         &type, &format, &items, &left, &value) == Success;
  const bool running = read && type == XA_WINDOW && items == 1;
  if (value != nullptr) XFree(value);
  return running;
}

void set_x11_icons(SDL_Window* window, const std::vector<pc::Image>& icons) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (icons.empty() || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  // Width, height, then the pixels as ARGB, each in a long (Xlib's 32-bit format).
  std::vector<long> data;
  for (const pc::Image& icon : icons) {
    data.push_back(icon.width);
    data.push_back(icon.height);
    for (const pc::Rgb& c : icon.pixels) {
      // The top byte is opaque alpha: r 0x55, g 0xFF, b 0xFF becomes 0xFF55FFFF.
      data.push_back(static_cast<long>(0xFF000000UL | static_cast<unsigned long>(c.r) << 16 |
                                       static_cast<unsigned long>(c.g) << 8 | c.b));
    }
  }
  Display* display = info.info.x11.display;
  // The count is in longs, not bytes: one 16 x 16 icon gives 2 + 256 = 258.
  XChangeProperty(display, info.info.x11.window, XInternAtom(display, "_NET_WM_ICON", False),
                  XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(data.data()),
                  static_cast<int>(data.size()));
  XFlush(display);
}

bool is_x11_window_destroyed(const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11) return false;
  const XEvent& event = message.msg.x11.event;
  return event.type == DestroyNotify && g_window.load() != 0 &&
         event.xdestroywindow.window == g_window.load();
}

}  // namespace host::window
