#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/terminal/cells.hpp"
#include "pc/adapter.hpp"

namespace host::terminal {

// How a graphics screen is drawn with characters.
enum class CellRendering {
  half_blocks,  // one cell two pixels, upper half block in two colours: 320 x 100 cells
                // (in a smaller terminal the picture is brought down to fit, at 4:3)
  fitted,       // font characters as characters, drawings as braille, from 80 x 25 cells
};

// The smallest terminal the screen can be drawn in.
inline constexpr int kMinimumColumns = 80;
inline constexpr int kMinimumRows = 25;
// The smallest terminal for the half-block rendering of the 320 x 200 picture.
inline constexpr int kHalfBlockColumns = 320;
inline constexpr int kHalfBlockRows = 100;

// The screen in a terminal of `columns` x `rows` cells (at least 80 x 25), centred on the
// border colour. Text modes: a cell a character (two columns wide in 40-column modes),
// code page 437 as Unicode in the cell's colours. Graphics modes: as `rendering` says.
// With `drawn`, which of the terminal's rows the screen covers (the others are border).
CellGrid render_screen_cells(const pc::ColorGraphicsAdapter& adapter, int columns, int rows,
                             CellRendering rendering, std::vector<bool>* drawn = nullptr);

// Brings `grid`, the screen as render_screen_cells rendered it into a terminal of the same
// size, up to date after a change of the display that touched only the scan lines in
// `changed`: only the terminal rows that show them are rendered again. Returns the rows
// of the grid written.
std::vector<bool> update_screen_cells(const pc::ColorGraphicsAdapter& adapter,
                                      CellRendering rendering,
                                      const pc::ColorGraphicsAdapter::PictureLines& changed,
                                      CellGrid& grid);

// Only the border colour, for a terminal that shows the graphics picture as an image.
CellGrid render_border_cells(const pc::ColorGraphicsAdapter& adapter, int columns, int rows);

// The character whose glyph in the machine's font is exactly these eight rows; blank
// glyphs are none. A glyph shared by several codes (the placeholder box) is a hollow box.
std::optional<char32_t> character_of_glyph(const pc::Glyph& glyph);

// The screen's rows as text in UTF-8, trailing blanks dropped and blank rows at the end
// left out: text cells as their characters, and in graphics modes each 8 x 8 cell that
// holds a character of the font as that character (drawings as blanks).
std::vector<std::string> screen_rows_as_text(const pc::ColorGraphicsAdapter& adapter);

}  // namespace host::terminal
