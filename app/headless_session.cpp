#include "app/headless_session.hpp"

#include "app/dump.hpp"
#include "host/headless/headless_frontend.hpp"
#include "preview/run_tool.hpp"
#include "screen/screen.hpp"

namespace app {

HeadlessSession run_headless_session(host::KeyScript script, std::uint8_t launch_mode,
                                     ToneRecord tones, host::HostSignals* signals,
                                     const pc::Monitor& monitor) {
  pc::Machine machine(launch_mode);
  host::HeadlessFrontend frontend(machine, std::move(script), signals);
  machine.attach(frontend);
  machine.speaker().keep_record(tones == ToneRecord::on);
  screen::Screen screen(machine);
  std::int16_t domino_color = 0;
  preview::Setting last;
  const pc::Halt::Cause cause = preview::run_tool(screen, &domino_color, &last);
  std::string dump_text = machine_dump(machine, screen, cause, monitor, &last);
  nlohmann::json dump = nlohmann::json::parse(dump_text);
  return {std::move(dump_text), std::move(dump),
          pc::render_picture(machine.adapter(), monitor),
          std::make_unique<pc::ColorGraphicsAdapter>(machine.adapter()), domino_color, last};
}

pc::Image run_headless_picture(host::KeyScript script, std::uint8_t launch_mode,
                               const pc::Monitor& monitor) {
  pc::Machine machine(launch_mode);
  host::HeadlessFrontend frontend(machine, std::move(script));
  machine.attach(frontend);
  screen::Screen screen(machine);
  preview::run_tool(screen);
  return pc::render_picture(machine.adapter(), monitor);
}

}  // namespace app
