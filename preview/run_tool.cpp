#include "app/run_tool.hpp"

#include "preview/program.hpp"

namespace app {

host::Halt::Cause run_tool(screen::Screen& screen) {
  preview::Program program(screen);
  try {
    program.start_program();
  } catch (const host::Halt& halt) {
    return halt.cause;
  }
}

}  // namespace app
