#include "app/session.hpp"

#include <cstdio>

#include "host/message.hpp"
#include "host/terminal/terminal_frontend.hpp"
#include "host/window/window_frontend.hpp"
#include "pc/machine.hpp"
#include "preview/place.hpp"
#include "preview/run_tool.hpp"
#include "screen/screen.hpp"
#include "sheet/verdict.hpp"

namespace app {
namespace {

// The setting the tool's three fields hold now.
preview::Setting held_setting(const preview::Program& program) {
  return {program.background_color, program.palette_number, program.domino_color};
}

preview::Field field_of(host::SettingField field) {
  switch (field) {
    case host::SettingField::background:
      return preview::Field::background;
    case host::SettingField::palette:
      return preview::Field::palette;
    case host::SettingField::domino_color:
      break;
  }
  return preview::Field::domino_color;
}

// The step keys of a front-end on `machine`: each types the entry of the setting that the
// program holds, stepped, where the tool takes it as one.
host::SettingStepper stepper_for(pc::Machine& machine, const preview::Program& program) {
  return [&machine, &program](host::SettingField field, int steps, host::KeyWait wait) {
    const preview::StepResult result = preview::type_step(
        machine,
        wait == host::KeyWait::reading ? preview::Waiting::for_a_key
                                       : preview::Waiting::for_something_else,
        held_setting(program), field_of(field), steps);
    if (!result.typed) return "nothing typed: " + std::string(result.refusal);
    const preview::Setting& s = result.setting;
    return "entered background " + std::to_string(s.background) + ", palette " +
           std::to_string(s.palette) + ", domino colour " + std::to_string(s.domino_color);
  };
}

}  // namespace

int run_terminal_session(host::KeyScript script, std::uint8_t launch_mode,
                         preview::Setting* last, host::terminal::TerminalSettings settings,
                         std::string* refusal) {
  pc::Machine machine(launch_mode);
  host::terminal::TerminalFrontend frontend(machine, 0, 1, std::move(script), settings);
  if (const auto& reason = frontend.cannot_show()) {
    frontend.finish(host::terminal::RunEnd::normal);
    if (refusal != nullptr) *refusal = *reason;
    return 2;
  }
  machine.attach(frontend);
  screen::Screen screen(machine);
  preview::Program program(screen);
  sheet::LiveVerdict verdict;
  frontend.show_status([&](const pc::Monitor& monitor) -> std::string {
    return verdict.line(held_setting(program), monitor);
  });
  frontend.on_setting_step(stepper_for(machine, program));
  const pc::Halt::Cause cause = preview::run_tool(program);
  frontend.on_setting_step({});
  if (last != nullptr) *last = held_setting(program);
  // An error or break end leaves its report on the screen, as on the PC: it is printed
  // after the terminal is given back, so it stays readable there.
  const bool error_end =
      cause == pc::Halt::Cause::returned_to_system && screen.run_state().completion_code != 0;
  frontend.finish(error_end ? host::terminal::RunEnd::error_shown : host::terminal::RunEnd::normal);
  return 0;
}

void run_window_session(pc::Machine& machine, host::WindowFrontend& window, std::FILE* reports,
                        preview::Setting* last) {
  machine.attach(window);
  screen::Screen screen(machine);
  preview::Program program(screen);
  sheet::LiveVerdict verdict;
  window.show_status([&](const pc::Monitor& monitor) -> std::string {
    return verdict.line(held_setting(program), monitor);
  });
  window.on_setting_step(stepper_for(machine, program));
  const pc::Halt::Cause cause = preview::run_tool(program);
  window.on_setting_step({});  // it asks this run's program, which ends here
  if (last != nullptr) *last = held_setting(program);
  const screen::RunState& run = screen.run_state();
  if (cause != pc::Halt::Cause::returned_to_system || !run.end ||
      *run.end == screen::EndKind::normal) {
    window.show_status({});  // it asks this run's program, which ends here
    return;
  }
  // Also on the final screen that stays: not held up by a terminal that has stopped taking it.
  std::fflush(reports);
  host::write_message(::fileno(reports), run.report + "\n");
  window.hold_final_screen();
  window.show_status({});
}

}  // namespace app
