#include "preview/run_tool.hpp"

#include "preview/program.hpp"

namespace preview {

pc::Halt::Cause run_tool(screen::Screen& screen, std::int16_t* drawn_domino_color,
                         Setting* last) {
  preview::Program program(screen);
  try {
    program.start_program();
  } catch (const pc::Halt& halt) {
    if (drawn_domino_color != nullptr) *drawn_domino_color = program.drawn_domino_color;
    if (last != nullptr) {
      *last = {program.background_color, program.palette_number, program.domino_color};
    }
    return halt.cause;
  }
}

}  // namespace preview
