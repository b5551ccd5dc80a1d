#pragma once

#include <cstdint>
#include <optional>

#include "pc/adapter.hpp"

namespace pc {

// The screen read back as text: the character code that cell (row, column) shows, counted
// from 0. In a text mode, the cell's code. In a graphics mode, the code whose glyph in the
// font the cell's 8 x 8 pixels are exactly, lit pixels in the mode's ink (value 3 in four
// colours, 1 in two) and the others 0, as the video BIOS writes text there; the lowest
// code where several share the glyph (a blank cell reads as 0). None for any other cell:
// a drawing, pixels in other values.
std::optional<std::uint8_t> shown_character(const ColorGraphicsAdapter& adapter, int row,
                                            int column);

}  // namespace pc
