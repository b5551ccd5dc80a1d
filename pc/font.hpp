#pragma once

#include <array>
#include <cstdint>

namespace pc {

// One character cell's glyph: eight rows, top row first; the high bit of a row is its
// leftmost pixel.
using Glyph = std::array<std::uint8_t, 8>;
using Font = std::array<Glyph, 256>;

// The machine's character font, indexed by character code. Codes 0 and 32 are blank,
// 33..126 are the printable ASCII characters, and every other code shows one shared
// placeholder glyph (a small hollow box).
const Font& character_font();

}  // namespace pc
