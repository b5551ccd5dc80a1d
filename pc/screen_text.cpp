/*
 * Finds which character a screen cell shows. Text modes give the code directly; in graphics modes
 * the cell's pixels are packed into an 8 x 8 glyph, which is then looked up in the font.
 */
#include "pc/screen_text.hpp"

#include "pc/font.hpp"

namespace pc {

std::optional<std::uint8_t> shown_character(const ColorGraphicsAdapter& adapter, int row,
                                            int column) {
  if (!adapter.is_graphics()) return adapter.cell(row, column).code;
  constexpr int kCell = ColorGraphicsAdapter::kLinesPerTextRow;
  Glyph glyph{};
  for (int line = 0; line < kCell; ++line) {
    const int y = row * kCell + line;
    if (!adapter.is_four_color_graphics()) {
      // One bit a pixel: a cell's eight pixels on a scan line are one byte.
      glyph[static_cast<std::size_t>(line)] =
          adapter.memory()[ColorGraphicsAdapter::pixel_offset(0, y) +
                           static_cast<std::size_t>(column)];
      continue;
    }
    std::uint8_t bits = 0;
    for (int x = column * kCell; x < (column + 1) * kCell; ++x) {
      const std::uint8_t value = adapter.pixel(x, y);
      // One pixel of value 1 or 2 rules out the whole cell. Otherwise bits enter leftmost first:
      // 3, 0, 0, 0, 0, 0, 0, 3 packs to 0x81.
      if (value != 0 && value != 3) return std::nullopt;
      bits = static_cast<std::uint8_t>(bits << 1 | (value == 3 ? 1 : 0));
    }
    glyph[static_cast<std::size_t>(line)] = bits;
  }
  const Font& font = adapter.font();
  // Going upwards makes the lowest of several equal glyphs win.
  for (std::size_t code = 0; code < font.size(); ++code) {
    if (font[code] == glyph) return static_cast<std::uint8_t>(code);
  }
  return std::nullopt;
}

}  // namespace pc
