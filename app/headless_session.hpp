#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "host/key_script.hpp"
#include "host/signals.hpp"
#include "pc/machine.hpp"
#include "pc/monitor.hpp"
#include "pc/render.hpp"
#include "preview/setting.hpp"

namespace app {

// A whole run of the tool on the headless front-end: the machine state it ended or stopped
// in, as the dump writes it (its text, and read back as JSON, as far as asked for), the
// picture on the run's monitor, and the adapter and the dominoes' colour on the screen (0 for none yet), for
// pictures on other monitors.
struct HeadlessSession {
  std::string dump_text;
  nlohmann::json dump;
  pc::Image picture;
  std::unique_ptr<pc::ColorGraphicsAdapter> adapter;  // off the stack: 16 KiB of memory
  int drawn_domino_color = 0;
  preview::Setting setting;  // the one the tool held at the end
};

enum class ToneRecord { off, on };
// What of the dump the session keeps: nothing (a picture is all that is wanted), its text
// (to be written), or its text and the JSON read back from it (to be looked at).
enum class DumpKept { none, text, text_and_json };

// With `signals`, SIGINT during the run is the break key and SIGTERM or SIGHUP stop it at
// the next wait; the dump then reads as a stop at a wait ("waiting").
HeadlessSession run_headless_session(host::KeyScript script, std::uint8_t launch_mode,
                                     ToneRecord tones = ToneRecord::on,
                                     host::HostSignals* signals = nullptr,
                                     const pc::Monitor& monitor = {},
                                     DumpKept kept = DumpKept::text_and_json);

}  // namespace app
