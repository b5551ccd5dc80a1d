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
// in, as the dump writes it (its text, and read back as JSON), the picture on the run's
// monitor, and the adapter and the dominoes' colour on the screen (0 for none yet), for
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

// With `signals`, SIGINT during the run is the break key and SIGTERM or SIGHUP stop it at
// the next wait; the dump then reads as a stop at a wait ("waiting").
HeadlessSession run_headless_session(host::KeyScript script, std::uint8_t launch_mode,
                                     ToneRecord tones = ToneRecord::on,
                                     host::HostSignals* signals = nullptr,
                                     const pc::Monitor& monitor = {});

// The picture on `monitor` where a headless run of `script` ended or stopped, without the
// dump's work: what the icons are drawn from.
pc::Image run_headless_picture(host::KeyScript script, std::uint8_t launch_mode,
                               const pc::Monitor& monitor = {});

}  // namespace app
