#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "host/clock.hpp"
#include "host/web/browser_keys.hpp"
#include "pc/machine.hpp"
#include "pc/monitor.hpp"

namespace host::web {

// The front-end of the web page: the display drawn into the page's canvas, the keyboard
// from the page's key events (and its Ctrl-Break button), the speaker through Web Audio,
// and the machine's clock in real time. It lives in the page's JavaScript module
// (web_library.js and page.js); this side talks to it through a few calls.
//
// While the program waits, its whole call stack is put aside (Asyncify) and the page is
// idle: the wait is resumed by the key event, the Ctrl-Break button or the timer of the
// thing due next (a tone's end), never by polling.
class WebFrontend final : public pc::Frontend {
 public:
  explicit WebFrontend(pc::Machine& machine);

  pc::MachineTime now() const override;
  void wait(pc::WaitKind kind, pc::MachineTime deadline) override;

  // The page's events, which arrive only while the program waits (or after its run).
  // A key-down event: types its key or makes the break call while the tool runs; returns
  // whether the tool reads the key, so that the browser leaves it alone (after the run it
  // reads none).
  bool key_down(const BrowserKeyDown& event);
  // The page's Ctrl-Break button.
  void break_button();

  // Called each time the program goes to sleep, with the screen drawn: the moment the
  // page's view of the tool (its text, its settings) is up to date.
  void on_sleep(std::function<void()> report) { on_sleep_ = std::move(report); }
  // Whether the program sleeps waiting for a key with none typed ahead, so that keys typed
  // now are the next ones it reads.
  bool waiting_for_a_key() const {
    return !finished_ && waiting_for_key_ && !machine_.keyboard().key_waiting();
  }

  // The monitor that shows the picture: drawn again on it at once, once anything is drawn.
  void set_monitor(const pc::Monitor& monitor);
  const pc::Monitor& monitor() const { return monitor_; }

  // The run has ended: the final screen stays, and keys reach the tool no more.
  void finish();
  bool finished() const { return finished_; }

 private:
  void draw();
  void sync_sound(pc::MachineTime now);

  pc::Machine& machine_;
  RealTimeClock clock_;
  bool finished_ = false;
  bool waiting_for_key_ = false;
  std::function<void()> on_sleep_;

  pc::Monitor monitor_;
  bool drawn_ = false;
  std::uint64_t drawn_generation_ = 0;
  struct CursorState {
    bool shown = false;
    int row = 0, column = 0, columns = 0, color = 0;
    int lines = 0;  // the scan lines of the cell that it lights, line n as bit n
    friend bool operator==(const CursorState&, const CursorState&) = default;
  };
  CursorState drawn_cursor_;
  std::vector<std::uint8_t> rgba_;

  std::uint64_t seen_tone_generation_ = 0;
  std::optional<pc::Tone> scheduled_;  // the tone last handed to the page, as it stood then
};

}  // namespace host::web
