#pragma once

#include "host/key_script.hpp"
#include "host/machine.hpp"

namespace host {

// The front-end for tests and automation: no display, no sound, and a virtual clock that
// moves only while the program waits (to a tone's end, or by a {Wait} of the script).
// Keys come from the script one at a time, each at the key wait that would take it; when
// the script is used up at a key wait, the run stops there.
class HeadlessFrontend final : public Frontend {
 public:
  HeadlessFrontend(Machine& machine, KeyScript script)
      : machine_(machine), script_(std::move(script)) {}

  MachineTime now() const override { return clock_; }
  void wait(WaitKind kind, MachineTime deadline) override;

 private:
  Machine& machine_;
  KeyScript script_;
  MachineTime clock_ = 0;
};

}  // namespace host
