#pragma once

#include <cstdint>
#include <type_traits>

#include "pc/adapter.hpp"
#include "pc/keyboard.hpp"
#include "pc/speaker.hpp"
#include "pc/time.hpp"
#include "pc/video_bios.hpp"

namespace pc {

// What the machine waits for when it hands control to its front-end.
enum class WaitKind {
  key,    // a key or a Ctrl-Break call
  timer,  // the clock reaching a deadline (a tone's end); a break call may cut it short
};

// A front-end drives the machine: it keeps its clock and, whenever the program waits,
// shows the display, plays the speaker and types keys (or a Ctrl-Break) into it.
class Frontend {
 public:
  virtual ~Frontend() = default;

  virtual MachineTime now() const = 0;
  // Blocks until something reaches the machine (a key, a break call, or for a window an
  // event of its own) or, for WaitKind::timer, until the clock has reached `deadline`. May
  // return early; the caller looks again and waits again. May end the run instead by
  // halting the machine (the window was closed, a key script ran out).
  virtual void wait(WaitKind kind, MachineTime deadline) = 0;
};

// Why the machine stopped running the program: given by Machine::halt, from the return to
// the system or from a front-end's wait, and returned once, at the top of the run
// (Machine::run), where the host tidies up. Where the run is left by an exception, this is
// what is thrown; nothing in between catches it, so it does not derive from std::exception.
struct Halt {
  enum class Cause {
    returned_to_system,  // the program ended its run
    stopped_waiting,     // a key script ran out at a key wait
    closed,              // the user closed the window
    terminated,          // a termination signal
  };
  Cause cause;
};

// The virtual PC that the screen layer is written against.
class Machine {
 public:
  // `mode_at_launch` is the BIOS video mode (0-7) that an earlier program left in force.
  explicit Machine(std::uint8_t mode_at_launch);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  void attach(Frontend& frontend) { frontend_ = &frontend; }

  ColorGraphicsAdapter& adapter() { return adapter_; }
  const ColorGraphicsAdapter& adapter() const { return adapter_; }
  VideoBios& video() { return video_; }
  Keyboard& keyboard() { return keyboard_; }
  const Keyboard& keyboard() const { return keyboard_; }
  Speaker& speaker() { return speaker_; }
  const Speaker& speaker() const { return speaker_; }

  MachineTime now() const { return frontend_->now(); }
  void wait(WaitKind kind, MachineTime deadline) { frontend_->wait(kind, deadline); }

  // The status byte in low memory (0050:0001) that tells the system how the run ended.
  std::uint8_t status_byte() const { return status_byte_; }
  void set_status_byte(std::uint8_t value) { status_byte_ = value; }

  // Runs `program` on the machine until the machine halts, and gives why. A program that
  // returns instead halts as if it had returned to the system.
  template <typename Program>
  Halt::Cause run(Program&& program) {
    return run_program(
        [](void* context) { (*static_cast<std::remove_reference_t<Program>*>(context))(); },
        &program);
  }

  // Ends the run where it stands: nothing after the call runs, and Machine::run returns
  // `cause`. On the page (built without exceptions) the run is left by a long jump, which
  // runs no destructor on the way: whatever the program and the screen hold when they may
  // halt (at a wait, at the run's end) is kept in their objects, not in the frames left.
  [[noreturn]] void halt(Halt::Cause cause);

  // The program's terminate call. The front-end takes over from there.
  [[noreturn]] void return_to_system() { halt(Halt::Cause::returned_to_system); }

 private:
  ColorGraphicsAdapter adapter_;
  VideoBios video_{adapter_};
  Keyboard keyboard_;
  Speaker speaker_;
  Frontend* frontend_ = nullptr;
  std::uint8_t status_byte_ = 0;
  // The run in progress, for the builds that leave it by a jump (halt_by_jump.cpp).
  struct Run;
  Run* run_ = nullptr;

  Halt::Cause run_program(void (*program)(void*), void* context);
};

}  // namespace pc
