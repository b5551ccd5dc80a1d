#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "app/headless_session.hpp"
#include "host/key_script.hpp"
#include "host/terminal/choices.hpp"
#include "host/signals.hpp"
#include "host/window/window_frontend.hpp"
#include "pc/machine.hpp"
#include "preview/run_tool.hpp"

namespace app {

// A whole run of the tool in the terminal on standard input and output, which must be
// usable (a terminal that the terminal front-end can draw in). The keys of `script` are typed
// first; `settings` are the user's choice of rendering and colours. Returns the exit
// status; with `last`, the setting in force at the end goes there. Where the terminal
// cannot show the rendering asked for, nothing runs: the status is 2, and the reason, one
// line, goes to `refusal`.
int run_terminal_session(host::KeyScript script, std::uint8_t launch_mode,
                         preview::Setting* last = nullptr,
                         host::terminal::TerminalSettings settings = {},
                         std::string* refusal = nullptr);

// A whole run of the tool in a window already open on `machine`. A normal end (or a closed
// window) returns at once; after an error or break end the report also goes to `reports`,
// and the window keeps the final screen until a key is pressed or it is closed. With `last`,
// the setting in force at the end goes there.
void run_window_session(pc::Machine& machine, host::WindowFrontend& window, std::FILE* reports,
                        preview::Setting* last = nullptr);

}  // namespace app
