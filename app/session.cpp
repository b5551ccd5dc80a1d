#include "app/session.hpp"

#include "host/terminal/terminal_frontend.hpp"
#include "host/window/window_frontend.hpp"
#include "pc/machine.hpp"
#include "preview/place.hpp"
#include "preview/run_tool.hpp"
#include "screen/screen.hpp"

namespace app {
namespace {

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

preview::Setting held_by(const preview::Program& program) {
  return {program.background_color, program.palette_number, program.domino_color};
}

// The step keys of a front-end on `machine`: each types the entry of the setting that the
// program holds, stepped, where the tool takes it as one.
host::SettingStepper stepper_for(pc::Machine& machine, const preview::Program& program) {
  return [&machine, &program](host::SettingField field, int steps, host::KeyWait wait) {
    const preview::StepResult result = preview::type_step(
        machine,
        wait == host::KeyWait::reading ? preview::Waiting::for_a_key
                                       : preview::Waiting::for_something_else,
        held_by(program), field_of(field), steps);
    if (!result.typed) return "nothing typed: " + std::string(result.refusal);
    const preview::Setting& s = result.setting;
    return "entered background " + std::to_string(s.background) + ", palette " +
           std::to_string(s.palette) + ", domino colour " + std::to_string(s.domino_color);
  };
}

// Runs the tool on `screen`'s machine, its step keys given to `frontend`; with `last`, the
// setting in force at the end goes there.
template <typename Frontend>
pc::Halt::Cause run_with_steps(pc::Machine& machine, screen::Screen& screen, Frontend& frontend,
                               preview::Setting* last) {
  preview::Program program(screen);
  frontend.on_setting_step(stepper_for(machine, program));
  const pc::Halt::Cause cause = preview::run_tool(program);
  frontend.on_setting_step({});
  if (last != nullptr) *last = held_by(program);
  return cause;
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
  const pc::Halt::Cause cause = run_with_steps(machine, screen, frontend, last);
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
  const pc::Halt::Cause cause = run_with_steps(machine, screen, window, last);
  const screen::RunState& run = screen.run_state();
  if (cause != pc::Halt::Cause::returned_to_system || !run.end ||
      *run.end == screen::EndKind::normal) {
    return;
  }
  std::fprintf(reports, "%s\n", run.report.c_str());
  std::fflush(reports);
  window.hold_final_screen();
}

}  // namespace app
