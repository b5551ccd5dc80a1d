/*
 * Plays a key script through the tool on a machine of its own and gathers the results. The
 * front-end is attached and the tone record set before run_tool; the dump, picture and adapter are
 * taken after it, while the machine still exists.
 */
#include "app/headless_session.hpp"

#include "app/dump.hpp"
#include "host/headless/headless_frontend.hpp"
#include "preview/run_tool.hpp"
#include "screen/screen.hpp"

namespace app {

HeadlessSession run_headless_session(host::KeyScript script, std::uint8_t launch_mode,
                                     ToneRecord tones, host::HostSignals* signals,
                                     const pc::Monitor& monitor, DumpKept kept) {
  pc::Machine machine(launch_mode);
  host::HeadlessFrontend frontend(machine, std::move(script), signals);
  machine.attach(frontend);
  machine.speaker().keep_record(tones == ToneRecord::on);
  screen::Screen screen(machine);
  std::int16_t domino_color = 0;
  preview::Setting last;
  const pc::Halt::Cause cause = preview::run_tool(screen, &domino_color, &last);
  HeadlessSession session;
  if (kept != DumpKept::none) session.dump_text = machine_dump(machine, screen, cause, monitor, &last);
  // Parsed from the finished text, so the two forms cannot differ.
  if (kept == DumpKept::text_and_json) session.dump = nlohmann::json::parse(session.dump_text);
  session.picture = pc::render_picture(machine.adapter(), monitor);
  // A copy, because the machine and its adapter end with this function.
  session.adapter = std::make_unique<pc::ColorGraphicsAdapter>(machine.adapter());
  session.drawn_domino_color = domino_color;
  session.setting = last;
  return session;
}

}  // namespace app
