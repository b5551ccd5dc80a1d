#include "host/headless/headless_frontend.hpp"

#include <type_traits>

namespace host {

void HeadlessFrontend::wait(WaitKind kind, MachineTime deadline) {
  if (kind == WaitKind::timer) {
    if (deadline != kNever && deadline > clock_) clock_ = deadline;
    return;
  }
  // A key wait takes script events until one of them reaches the machine: a key, or a
  // break. A {Wait} only moves the clock on, and the same key wait goes on.
  while (!script_.done()) {
    const ScriptEvent& event = script_.take();
    if (const auto* key = std::get_if<Key>(&event)) {
      machine_.keyboard().push(*key);
      return;
    }
    if (std::holds_alternative<BreakEvent>(event)) {
      machine_.keyboard().break_call();
      return;
    }
    clock_ += time_from_ms(std::get<WaitEvent>(event).ms);
  }
  throw Halt{Halt::Cause::stopped_waiting};
}

}  // namespace host
