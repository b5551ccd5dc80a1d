#include "host/window/x11_window.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>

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

}  // namespace

void install_x11_error_handler() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  g_before.store(XSetErrorHandler(on_x11_error));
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
      data.push_back(static_cast<long>(0xFF000000UL | static_cast<unsigned long>(c.r) << 16 |
                                       static_cast<unsigned long>(c.g) << 8 | c.b));
    }
  }
  Display* display = info.info.x11.display;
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
