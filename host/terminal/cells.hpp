#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/colors.hpp"

namespace host::terminal {

// How many colours the terminal shows: 24-bit, the xterm 256-colour palette, or the 16
// ANSI colours (which map one to one onto the PC's sixteen).
enum class ColorDepth { ansi16, palette256, truecolor };

// The colour depth that the environment announces: COLORTERM "truecolor" or "24bit" for
// 24-bit colour, a TERM naming 256 colours for the palette, else the 16 colours.
ColorDepth color_depth_from_environment(const char* colorterm, const char* term);

// The xterm 256-colour palette entry (16-255) nearest to a PC colour, or to a colour.
std::uint8_t nearest_palette256(std::uint8_t pc_color);
std::uint8_t nearest_palette256(pc::Rgb color);

// The colours the cells' sixteen PC colours are painted in: the RGBI monitor's, or the
// colours another monitor shows for solid areas. With 16 ANSI colours, each is painted as
// the ANSI colour of the PC colour nearest to it.
using CellColors = std::array<pc::Rgb, 16>;

// The colour a cell painted in PC colour `pc_color` shows at `depth`, in a terminal whose
// 256-colour palette is xterm's and whose sixteen colours are the PC's.
pc::Rgb shown_color(std::uint8_t pc_color, ColorDepth depth, const CellColors& colors);

// The terminal's sixteen colours set to the PC's (an operating system command for each
// palette entry), and the sequence that gives the terminal's own back.
std::string set_pc_palette();
std::string_view reset_palette();

// One character cell of the terminal: a character in a PC colour (0-15) on a PC colour.
// A blank shows only its background, so blanks keep foreground == background.
struct TermCell {
  char32_t character = U' ';
  std::uint8_t fg = 0;
  std::uint8_t bg = 0;
  bool blink = false;
  friend bool operator==(const TermCell&, const TermCell&) = default;
};

constexpr TermCell blank_cell(std::uint8_t bg) {
  return TermCell{U' ', bg, bg, false};
}

// What the terminal should show: a grid of cells the size of the terminal.
class CellGrid {
 public:
  CellGrid() = default;
  CellGrid(int width, int height, TermCell fill)
      : width_(width), height_(height), cells_(index(0, height), fill) {}

  int width() const { return width_; }
  int height() const { return height_; }
  TermCell& at(int x, int y) { return cells_[index(x, y)]; }
  const TermCell& at(int x, int y) const { return cells_[index(x, y)]; }
  friend bool operator==(const CellGrid&, const CellGrid&) = default;

 private:
  // In the width of a size, so that no product of two ints can overflow.
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<TermCell> cells_;
};

// The escape sequences that bring a terminal showing `before` to `after`: only the cells
// that differ are written, each run of them after one cursor move, with a colour change
// only where the colours change. Without `before` (or with another size) every cell is
// written. The terminal's automatic wrap must be off, so the last cell cannot scroll.
// With `rows`, only the rows marked there are compared (the others are the same).
std::string paint_changes(const CellGrid* before, const CellGrid& after, ColorDepth depth,
                          const std::vector<bool>* rows = nullptr,
                          const CellColors& colors = pc::kColors);

}  // namespace host::terminal
