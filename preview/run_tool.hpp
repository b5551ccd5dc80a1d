#pragma once

#include <cstdint>

#include "pc/machine.hpp"
#include "screen/screen.hpp"

namespace preview {

// Runs the tool until the machine halts: the one place where the end of a run is caught,
// for every front-end. With `drawn_domino_color`, it is set to the colour (1-3) that the
// dominoes on the screen were last drawn in when the run ended, 0 before the first board.
pc::Halt::Cause run_tool(screen::Screen& screen, std::int16_t* drawn_domino_color = nullptr);

}  // namespace preview
