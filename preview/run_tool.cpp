/*
 * Runs the program on its own screen's machine and, once that halts, hands its final settings to
 * the caller.
 */
#include "preview/run_tool.hpp"

namespace preview {

pc::Halt::Cause run_tool(screen::Screen& screen, std::int16_t* drawn_domino_color,
                         Setting* last) {
  Program program(screen);
  const pc::Halt::Cause cause = run_tool(program);
  // Read only after the halt, while the local program still exists; a null pointer skips its
  // output.
  if (drawn_domino_color != nullptr) *drawn_domino_color = program.drawn_domino_color;
  if (last != nullptr) {
    *last = {program.background_color, program.palette_number, program.domino_color};
  }
  return cause;
}

pc::Halt::Cause run_tool(Program& program) {
  return program.screen().machine().run([&program] { program.start_program(); });
}

}  // namespace preview
