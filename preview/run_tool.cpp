#include "preview/run_tool.hpp"

#include "preview/program.hpp"

namespace preview {

pc::Halt::Cause run_tool(screen::Screen& screen) {
  preview::Program program(screen);
  try {
    program.start_program();
  } catch (const pc::Halt& halt) {
    return halt.cause;
  }
}

}  // namespace preview
