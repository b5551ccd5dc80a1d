// The tool's start-up and its life between the settings panel and the command prompt.

#include "preview/program.hpp"

#include "preview/tables.hpp"

namespace preview {

void Program::start_program() {
  screen_.start_layer();
  screen_.begin_program();
  screen_.key_line_off();
  screen_.set_screen_mode(1);
  screen_.clear_screen();

  domino_count = kDominoes;
  display_only = kTrue;
  value_column = 34;
  background_color = 8;
  palette_number = 1;
  domino_color = 3;

  NumberStream numbers(kTableLines);
  for (int i = 1; i <= kPositions; ++i) {
    position_x[i] = numbers.read();
    position_y[i] = numbers.read();
  }
  for (int i = 1; i <= domino_count; ++i) {
    left_pips[i] = numbers.read();
    right_pips[i] = numbers.read();
  }

  draw_board();

  // From here on the tool lives in passes of the panel and in the command prompt. Each
  // returns where to go on, so that leaving a pass for good never deepens the stack.
  Next next = Next::panel;
  for (;;)
    next = next == Next::panel ? show_panel() : command_prompt();
}

}  // namespace preview
