#pragma once

#include <cstdint>

#include "pc/machine.hpp"
#include "preview/program.hpp"
#include "preview/setting.hpp"
#include "screen/screen.hpp"

namespace preview {

// Runs the tool until the machine halts: the one place where the end of a run is caught,
// for every front-end. With `drawn_domino_color`, it is set to the colour (1-3) that the
// dominoes on the screen were last drawn in when the run ended, 0 before the first board.
// With `last`, the setting in force when it halted is put there.
pc::Halt::Cause run_tool(screen::Screen& screen, std::int16_t* drawn_domino_color = nullptr,
                         Setting* last = nullptr);

// The same on a program that the caller holds, for a front-end that shows its settings
// while it runs (the program lives on its screen).
pc::Halt::Cause run_tool(Program& program);

}  // namespace preview
