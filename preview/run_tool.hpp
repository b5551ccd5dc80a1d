#pragma once

#include "host/machine.hpp"
#include "screen/screen.hpp"

namespace app {

// Runs the tool until the machine halts: the one place where the end of a run is caught,
// for every front-end.
host::Halt::Cause run_tool(screen::Screen& screen);

}  // namespace app
