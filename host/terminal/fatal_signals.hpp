#pragma once

#include <termios.h>

#include <string_view>

namespace host::terminal {

// While the terminal is taken over, a signal that ends the process without the host's say
// (SIGQUIT, SIGPIPE, SIGABRT from a failure that nothing caught, a crash, a timer or user
// signal nobody handles) first gives the terminal back: the bytes that leave the
// program's screen, then the terminal's own mode. The signal then goes on as it would
// have: to the action it had before, mostly the end of the process by that signal.
// Signals that were ignored stay ignored. One instance at a time.
class GiveBackOnFatalSignal {
 public:
  // `leave` must be short (a few dozen bytes); it is copied.
  GiveBackOnFatalSignal(int fd, std::string_view leave);
  ~GiveBackOnFatalSignal();
  GiveBackOnFatalSignal(const GiveBackOnFatalSignal&) = delete;
  GiveBackOnFatalSignal& operator=(const GiveBackOnFatalSignal&) = delete;

  // The terminal has been taken over; `mode` (if any) is what it is to be set back to, and
  // `flags` the file status flags of `flags_fd` (if not -1).
  void arm(const termios* mode, int flags_fd = -1, int flags = 0);
  // The terminal has been given back: nothing more to do on a signal.
  void disarm();
  // What leaves the program's screen from now on (as short as at the start); it is copied.
  void set_leave(std::string_view leave);
};

}  // namespace host::terminal
