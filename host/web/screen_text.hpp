#pragma once

#include <string>
#include <vector>

#include "pc/adapter.hpp"

namespace host::web {

// The text that the display shows, row by row (25 rows, trailing blanks dropped), for the
// page's screen-reader mirror. Text modes give their cells' characters; in graphics mode a
// cell reads as a character where its pixels are exactly that character's glyph in pixel
// value 3 on 0, as the video BIOS writes text there, and as a blank otherwise (drawings,
// the dominoes, a cell in other colours). Only printable ASCII is read; other codes read
// as blanks.
std::vector<std::string> screen_text(const pc::ColorGraphicsAdapter& adapter);

}  // namespace host::web
