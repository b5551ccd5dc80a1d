#pragma once

#include <csignal>

namespace host {

// The process signals that reach the machine while it runs: SIGINT is Ctrl-Break, and
// SIGTERM and SIGHUP end the run. The handlers only note the signal and write a byte to a
// pipe, so a front-end can wait for a signal beside its other events; it takes the noted
// signals from its own flow of control. One instance at a time; the destructor puts the
// old handlers back. A terminal front-end also watches SIGWINCH, the change of its size,
// SIGTSTP, the request to suspend (Ctrl-Z), and SIGCONT, the continuation after a stop.
enum class WatchTerminal { no, yes };

class HostSignals {
 public:
  explicit HostSignals(WatchTerminal terminal = WatchTerminal::no);
  ~HostSignals();
  HostSignals(const HostSignals&) = delete;
  HostSignals& operator=(const HostSignals&) = delete;

  // Becomes readable when a signal has arrived.
  int wake_fd() const;

  struct Noted {
    int breaks = 0;          // SIGINTs since the last take
    bool terminate = false;  // a SIGTERM or SIGHUP has arrived
    bool resized = false;    // a SIGWINCH since the last take
    bool suspend = false;    // a SIGTSTP since the last take
    bool resumed = false;    // a SIGCONT since the last take
  };
  // Takes the signals noted so far and empties the pipe.
  Noted take();
  // Whether anything is noted, without taking it.
  bool any() const;

  // Stops the process as SIGTSTP would have, for the shell to continue it (fg); returns
  // once it has been continued. The SIGCONT that continued it is not noted.
  void stop_process();
};

// Whether the HostSignals in force has noted a SIGTERM or SIGHUP; false when none is in force,
// as the signals then end the process themselves. For a wait outside a front-end's flow of
// control, such as a write that a reader is slow to take.
bool termination_noted();

// Holds back the signals that come from outside (the terminal's keys, kill, a hang-up) for
// as long as it lives, in the calling thread and in the threads it starts meanwhile; the
// faults a thread causes itself are not held. What arrives meanwhile takes effect as it
// ends, as it would have on arrival: a noting handler notes it, an untouched one ends the
// process. For what must not be cut short, such as a file being put in place.
class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t before_;
};

}  // namespace host
