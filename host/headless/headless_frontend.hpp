#pragma once

#include "host/key_script.hpp"
#include "host/script_typing.hpp"
#include "host/signals.hpp"
#include "pc/machine.hpp"

namespace host {

// The front-end for tests and automation: no display, no sound, and a virtual clock that
// moves only while the program waits (to a tone's end, or by a {Wait} of the script).
// Keys come from the script one at a time, each at the key wait that would take it; when
// the script is used up at a key wait, the run stops there.
//
// With `signals`, the process signals reach the run at its next wait, before the script:
// SIGINT is the Ctrl-Break call, SIGTERM and SIGHUP stop the run (Halt::Cause::terminated).
// The clock is virtual, but a long script takes real time, so both can arrive mid-run.
class HeadlessFrontend final : public pc::Frontend {
 public:
  HeadlessFrontend(pc::Machine& machine, KeyScript script, HostSignals* signals = nullptr)
      : machine_(machine), script_(std::move(script)), signals_(signals) {}

  pc::MachineTime now() const override { return clock_; }
  void wait(pc::WaitKind kind, pc::MachineTime deadline) override;

 private:
  // Hands the noted signals to the machine; true when a break call reached it.
  bool take_signals();

  pc::Machine& machine_;
  ScriptTyping script_;
  HostSignals* signals_;
  pc::MachineTime clock_ = 0;
};

}  // namespace host
