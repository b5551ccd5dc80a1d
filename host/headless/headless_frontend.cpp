#include "host/headless/headless_frontend.hpp"

namespace host {

void HeadlessFrontend::wait(WaitKind kind, MachineTime deadline) {
  if (kind == WaitKind::timer) {
    if (deadline != kNever && deadline > clock_) clock_ = deadline;
    return;
  }
  // A key wait takes script events until one of them reaches the machine: a key, or a
  // break. A {Wait} only moves the clock on, and the same key wait goes on.
  for (;;) {
    const ScriptFeed fed = feed_key_wait(script_, machine_.keyboard());
    if (fed.step == ScriptFeed::Step::delivered) return;
    if (fed.step == ScriptFeed::Step::used_up) break;
    clock_ += time_from_ms(fed.wait_ms);
  }
  throw Halt{Halt::Cause::stopped_waiting};
}

}  // namespace host
