// A run left by an exception: the frames between the halt and the run's top are unwound,
// their destructors run. Every native build leaves its runs so.

#include "pc/machine.hpp"

namespace pc {

Halt::Cause Machine::run_program(void (*program)(void*), void* context) {
  try {
    program(context);
    return Halt::Cause::returned_to_system;
  } catch (const Halt& halt) {
    return halt.cause;
  }
}

void Machine::halt(Halt::Cause cause) {
  throw Halt{cause};
}

}  // namespace pc
