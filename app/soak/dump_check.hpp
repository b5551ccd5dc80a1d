#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "pc/render.hpp"

namespace soak {

// What every run must leave, however it was typed at: a well-formed dump whose end is
// "waiting" or an end of the run with completion code 0 (normal) or 3 (error, break); the
// machine in a BIOS mode 0-7; every pixel 0-3 and every text cell a byte; the text cursor on
// the grid; the 256 glyphs of the font; and tones that follow one another without overlap,
// none longer than its units and none sounding past the end of a run. Each problem is one
// line; none means the dump passes.
std::vector<std::string> dump_problems(const nlohmann::json& dump);

// The picture must have the size of the display mode's screen.
std::vector<std::string> picture_problems(const pc::Image& picture);

}  // namespace soak
