#include "app/session.hpp"

#include "app/dump.hpp"
#include "host/headless/headless_frontend.hpp"
#include "host/machine.hpp"
#include "preview/program.hpp"
#include "screen/screen.hpp"

namespace app {
namespace {

// Runs the tool until the machine halts: the one place where the end of a run is caught.
host::Halt::Cause run_tool(screen::Screen& screen) {
  preview::Program program(screen);
  try {
    program.start_program();
  } catch (const host::Halt& halt) {
    return halt.cause;
  }
}

}  // namespace

HeadlessSession run_headless_session(host::KeyScript script, std::uint8_t launch_mode,
                                     ToneRecord tones, host::HostSignals* signals) {
  host::Machine machine(launch_mode);
  host::HeadlessFrontend frontend(machine, std::move(script), signals);
  machine.attach(frontend);
  machine.speaker().keep_record(tones == ToneRecord::on);
  screen::Screen screen(machine);
  const host::Halt::Cause cause = run_tool(screen);
  return {machine_dump(machine, screen, cause), host::render_picture(machine.adapter())};
}

}  // namespace app
