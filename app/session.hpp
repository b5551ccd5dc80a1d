#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include <nlohmann/json.hpp>

#include "host/key_script.hpp"
#include "host/terminal/choices.hpp"
#include "host/signals.hpp"
#include "host/window/window_frontend.hpp"
#include "pc/machine.hpp"
#include "pc/render.hpp"
#include "preview/run_tool.hpp"

namespace app {

// A whole run of the tool on the headless front-end: the machine state it ended or stopped
// in, as the dump writes it, the picture on the run's monitor, and the adapter and the
// dominoes' colour on the screen (0 for none yet), for pictures on other monitors.
struct HeadlessSession {
  nlohmann::json dump;
  pc::Image picture;
  std::unique_ptr<pc::ColorGraphicsAdapter> adapter;  // off the stack: 16 KiB of memory
  int drawn_domino_color = 0;
};

enum class ToneRecord { off, on };

// With `signals`, SIGINT during the run is the break key and SIGTERM or SIGHUP stop it at
// the next wait; the dump then reads as a stop at a wait ("waiting").
HeadlessSession run_headless_session(host::KeyScript script, std::uint8_t launch_mode,
                                     ToneRecord tones = ToneRecord::on,
                                     host::HostSignals* signals = nullptr,
                                     const pc::Monitor& monitor = {});

// A whole run of the tool in the terminal on standard input and output, which must be
// usable (a terminal that the terminal front-end can draw in). The keys of `script` are typed
// first; `settings` are the user's choice of rendering and colours. Returns the exit
// status; with `last`, the setting in force at the end goes there.
int run_terminal_session(host::KeyScript script, std::uint8_t launch_mode,
                         preview::Setting* last = nullptr,
                         host::terminal::TerminalSettings settings = {});

// A whole run of the tool in a window already open on `machine`. A normal end (or a closed
// window) returns at once; after an error or break end the report also goes to `reports`,
// and the window keeps the final screen until a key is pressed or it is closed. With `last`,
// the setting in force at the end goes there.
void run_window_session(pc::Machine& machine, host::WindowFrontend& window, std::FILE* reports,
                        preview::Setting* last = nullptr);

}  // namespace app
