#pragma once

#include "pc/machine.hpp"
#include "preview/program.hpp"
#include "screen/screen.hpp"

namespace preview {

// Runs the tool until the machine halts: the one place where the end of a run is caught,
// for every front-end.
pc::Halt::Cause run_tool(screen::Screen& screen);

// The same on a program that the caller holds, for a front-end that shows its settings
// while it runs (the program lives on its screen).
pc::Halt::Cause run_tool(Program& program);

}  // namespace preview
