// The start and the end of a run.

#include "screen/screen.hpp"

namespace screen {
namespace {

// The text mode that a run sets at launch for each BIOS mode found in force: a text mode
// stays, a graphics mode gives way to the text mode of its width.
constexpr std::uint8_t kLaunchModeFor[8] = {0, 1, 2, 3, 0, 0, 2, 7};

constexpr std::uint8_t kNoCursor = 0x20;

struct CursorLines {
  std::uint8_t start_line, end_line;
};

// The monochrome mode has taller cells, so its cursor sits lower.
constexpr CursorLines cursor_lines_for(std::uint8_t launch_mode) {
  return launch_mode == 7 ? CursorLines{11, 12} : CursorLines{6, 7};
}

}  // namespace

void Screen::start_layer() {
  display_ = DisplayState{};
  run_ = RunState{};
  break_pending_ = false;
  insert_mode_ = false;
  using_format_ = false;

  const std::uint8_t found = video().read_mode();
  const std::uint8_t launch_mode = found < 8 ? kLaunchModeFor[found] : 3;
  switch_mode(DisplayMode::launch, launch_mode);
  run_.launch_mode = launch_mode;
  const CursorLines lines = cursor_lines_for(launch_mode);
  video().set_cursor_shape(lines.start_line | kNoCursor, lines.end_line);

  // The Ctrl-Break call is the layer's for the run.
  machine_.keyboard().set_break_handler([this] { on_break(); });

  clear_screen();
}

void Screen::begin_program() {
  // Real values are rounded to integers, halves away from zero, from here on; the
  // conversions of this layer always round that way.
}

void Screen::key_line_off() {
  // The function-key line is off from launch and stays so: row 25 is an ordinary row.
}

void Screen::end_program() {
  finish_run(EndKind::normal);
}

void Screen::finish_run(EndKind kind) {
  line_end();
  run_.completion_code = kind == EndKind::normal ? 0 : 3;
  if (kind == EndKind::normal && video().read_mode() != run_.launch_mode) {
    switch_mode(DisplayMode::launch, run_.launch_mode);
  }
  machine_.set_status_byte(run_.completion_code);
  machine_.speaker().silence(machine_.now());
  const CursorLines lines = cursor_lines_for(run_.launch_mode);
  video().set_cursor_shape(lines.start_line, lines.end_line);
  sync_bios_cursor();
  machine_.keyboard().set_break_handler({});
  run_.end = kind;
  machine_.return_to_system();
}

}  // namespace screen
