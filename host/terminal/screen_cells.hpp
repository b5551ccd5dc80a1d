#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/terminal/cells.hpp"
#include "pc/adapter.hpp"

namespace host::terminal {

// How a graphics screen is drawn with characters.
enum class CellRendering {
  half_blocks,  // one cell two pixels, upper half block in two colours: 320 x 100 cells
                // (elsewhere, or on cells of another shape, the picture is scaled to 4:3)
  fitted,       // font characters as characters, drawings as braille, from 80 x 25 cells
};

// The smallest terminal the screen can be drawn in.
inline constexpr int kMinimumColumns = 80;
inline constexpr int kMinimumRows = 25;
// The smallest terminal for the half-block rendering of the 320 x 200 picture.
inline constexpr int kHalfBlockColumns = 320;
inline constexpr int kHalfBlockRows = 100;

// The size of the terminal's character cells in pixels, where the terminal tells it.
struct CellShape {
  int width_px = 0;
  int height_px = 0;
  bool known() const { return width_px > 0 && height_px > 0; }
};

// The cells, across and down, that the half-block picture scaled to 4:3 takes in a
// terminal of `columns` x `rows` cells of `shape` (taken to be twice as high as wide where
// it is not known): as large as fits.
std::pair<int, int> half_block_picture_cells(int columns, int rows, CellShape shape);

// The screen in a terminal of `columns` x `rows` cells (at least 80 x 25), centred on the
// border colour. Text modes: a cell a character (two columns wide in 40-column modes),
// code page 437 as Unicode in the cell's colours. Graphics modes: as `rendering` says;
// half blocks keep the 4:3 shape on cells of `shape`, where it is known.
CellGrid render_screen_cells(const pc::ColorGraphicsAdapter& adapter, int columns, int rows,
                             CellRendering rendering, CellShape shape = {});

// Brings `grid`, the screen as render_screen_cells rendered it into a terminal of the same
// size, up to date after a change of the display that touched only the scan lines in
// `changed`: only the terminal rows that show them are rendered again. Returns the rows
// of the grid written.
std::vector<bool> update_screen_cells(const pc::ColorGraphicsAdapter& adapter,
                                      CellRendering rendering,
                                      const pc::ColorGraphicsAdapter::PictureLines& changed,
                                      CellGrid& grid, CellShape shape = {});

// The PC colour of the border around the picture.
std::uint8_t border_color_number(const pc::ColorGraphicsAdapter& adapter);

// The first row of the terminal under the screen as render_screen_cells draws it, where
// the drawing leaves one spare: room for a line under the picture.
std::optional<int> row_under_picture(const pc::ColorGraphicsAdapter& adapter, int columns,
                                     int rows, CellRendering rendering, CellShape shape = {});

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
