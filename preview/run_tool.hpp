#pragma once

#include "pc/machine.hpp"
#include "screen/screen.hpp"

namespace preview {

// Runs the tool until the machine halts: the one place where the end of a run is caught,
// for every front-end.
pc::Halt::Cause run_tool(screen::Screen& screen);

}  // namespace preview
