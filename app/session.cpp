#include "app/session.hpp"

#include "app/dump.hpp"
#include "host/headless/headless_frontend.hpp"
#include "host/machine.hpp"
#include "preview/program.hpp"
#include "screen/screen.hpp"

namespace app {

host::Halt::Cause run_tool(screen::Screen& screen) {
  preview::Program program(screen);
  try {
    program.start_program();
  } catch (const host::Halt& halt) {
    return halt.cause;
  }
}

HeadlessSession run_headless_session(host::KeyScript script, std::uint8_t launch_mode,
                                     ToneRecord tones) {
  host::Machine machine(launch_mode);
  host::HeadlessFrontend frontend(machine, std::move(script));
  machine.attach(frontend);
  machine.speaker().keep_record(tones == ToneRecord::on);
  screen::Screen screen(machine);
  const host::Halt::Cause cause = run_tool(screen);
  return {machine_dump(machine, screen, cause), host::render_picture(machine.adapter())};
}

void run_window_session(host::Machine& machine, host::WindowFrontend& window,
                        std::ostream& reports) {
  machine.attach(window);
  screen::Screen screen(machine);
  const host::Halt::Cause cause = run_tool(screen);
  const screen::RunState& run = screen.run_state();
  if (cause != host::Halt::Cause::returned_to_system || !run.end ||
      *run.end == screen::EndKind::normal) {
    return;
  }
  reports << run.report << std::endl;
  window.hold_final_screen();
}

}  // namespace app
