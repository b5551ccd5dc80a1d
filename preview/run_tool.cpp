#include "preview/run_tool.hpp"

namespace preview {

pc::Halt::Cause run_tool(screen::Screen& screen) {
  Program program(screen);
  return run_tool(program);
}

pc::Halt::Cause run_tool(Program& program) {
  try {
    program.start_program();
  } catch (const pc::Halt& halt) {
    return halt.cause;
  }
}

}  // namespace preview
