#include "preview/run_tool.hpp"

#include "preview/program.hpp"

namespace preview {

pc::Halt::Cause run_tool(screen::Screen& screen, Setting* last) {
  preview::Program program(screen);
  try {
    program.start_program();
  } catch (const pc::Halt& halt) {
    if (last != nullptr) {
      *last = {program.background_color, program.palette_number, program.domino_color};
    }
    return halt.cause;
  }
}

}  // namespace preview
