#include "host/headless/headless_frontend.hpp"

namespace host {

bool HeadlessFrontend::take_signals() {
  if (signals_ == nullptr || !signals_->any()) return false;
  const HostSignals::Noted noted = signals_->take();
  if (noted.terminate) machine_.halt(pc::Halt::Cause::terminated);
  // Breaks that pile up before the program looks are one break: the call only sets a flag.
  if (noted.breaks > 0) machine_.keyboard().break_call();
  return noted.breaks > 0;
}

void HeadlessFrontend::wait(pc::WaitKind kind, pc::MachineTime deadline) {
  if (take_signals()) return;
  if (kind == pc::WaitKind::timer) {
    if (deadline != pc::kNever && deadline > clock_) clock_ = deadline;
    return;
  }
  // A key wait takes script events until one of them reaches the machine: a key, or a
  // break. A {Wait} only moves the clock on to its end, and the same key wait goes on; a
  // signal may arrive during a long run of them.
  for (;;) {
    if (take_signals()) return;
    if (script_.feed(machine_.keyboard(), clock_)) return;
    if (!script_.running()) break;
    clock_ = script_.resume_at();
  }
  machine_.halt(pc::Halt::Cause::stopped_waiting);
}

}  // namespace host
