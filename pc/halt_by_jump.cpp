// A run left by a long jump, for the page's program, which is built without exceptions:
// their support would make every call that may unwind a call through the page's script,
// and the program a sixth larger. The jump leaves the frames between the halt and the
// run's top as they are, without their destructors (see Machine::halt).

#include <csetjmp>
#include <cstdlib>

#include "pc/machine.hpp"

namespace pc {

struct Machine::Run {
  std::jmp_buf top;
  Halt::Cause cause = Halt::Cause::returned_to_system;
};

Halt::Cause Machine::run_program(void (*program)(void*), void* context) {
  Run run;
  Run* const outer = run_;
  run_ = &run;
  if (setjmp(run.top) == 0) program(context);
  run_ = outer;
  return run.cause;
}

void Machine::halt(Halt::Cause cause) {
  // A halt outside a run has no top to go back to: the program ends, as an exception that
  // nothing catches would end it.
  if (run_ == nullptr) std::abort();
  run_->cause = cause;
  std::longjmp(run_->top, 1);
}

}  // namespace pc
