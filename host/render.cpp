/*
 * Paints the adapter's current screen into an RGB image held in memory. render_picture sizes the
 * image from the mode, then hands it to one of three painters, for four-colour graphics,
 * two-colour graphics or text. The painters keep no state between calls and index the pixels
 * without bounds checks, so they rely on that sizing.
 */
#include "host/render.hpp"

namespace host {
namespace {

constexpr int kCell = 8;

void render_four_colors(const ColorGraphicsAdapter& adapter, Image& image) {
  const ColorSelect select = adapter.color_select();
  // The four shades are looked up once per picture, so the pixel loop only indexes them; this
  // needs adapter.pixel() to stay within 0-3.
  std::array<Rgb, 4> shades{};
  for (std::uint8_t value = 0; value < 4; ++value)
    shades[value] = kColors[graphics_color(select, value)];
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      image.pixels[static_cast<std::size_t>(y * image.width + x)] = shades[adapter.pixel(x, y)];
    }
  }
}

void render_two_colors(const ColorGraphicsAdapter& adapter, Image& image) {
  // In this mode the background field of the colour select gives the lit pixels their colour,
  // while unlit ones take colour 0.
  const Rgb on = kColors[adapter.color_select().background()];
  const auto memory = adapter.memory();
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Even rows start at offset 0 and odd rows at 0x2000, with 80 bytes a row and the leftmost
      // pixel in the top bit. Pixel x = 10, y = 3 is in byte 0x2000 + 80 + 1, under mask 0x20.
      const std::uint8_t byte =
          memory[static_cast<std::size_t>((y & 1) * 0x2000 + (y >> 1) * 80 + (x >> 3))];
      const bool lit = (byte & (0x80 >> (x & 7))) != 0;
      image.pixels[static_cast<std::size_t>(y * image.width + x)] = lit ? on : kColors[0];
    }
  }
}

void render_text(const ColorGraphicsAdapter& adapter, Image& image) {
  const Font& font = adapter.font();
  const int columns = adapter.text_columns();
  for (int row = 0; row < ColorGraphicsAdapter::kRows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const auto cell = adapter.cell(row, column);
      const Rgb fg = kColors[cell.attribute & 0x0F];
      // Bit 7 of the attribute is masked off, so it cannot brighten the background: 0x9E gives
      // foreground 14 on background 1.
      const Rgb bg = kColors[(cell.attribute >> 4) & 0x07];
      const Glyph& glyph = font[cell.code];
      for (int dy = 0; dy < kCell; ++dy) {
        for (int dx = 0; dx < kCell; ++dx) {
          const bool lit = (glyph[static_cast<std::size_t>(dy)] & (0x80 >> dx)) != 0;
          const int x = column * kCell + dx;
          const int y = row * kCell + dy;
          image.pixels[static_cast<std::size_t>(y * image.width + x)] = lit ? fg : bg;
        }
      }
    }
  }
}

}  // namespace

Image render_picture(const ColorGraphicsAdapter& adapter) {
  Image image;
  // 80 columns of 8 pixels need 640; render_text would write past the row's end with a narrower
  // image.
  const bool wide = adapter.mode() == 6 || (!adapter.is_graphics() && adapter.text_columns() == 80);
  image.width = wide ? 640 : 320;
  image.height = 200;
  image.pixels.resize(static_cast<std::size_t>(image.width * image.height));
  if (adapter.is_four_color_graphics()) {
    render_four_colors(adapter, image);
  } else if (adapter.is_graphics()) {
    render_two_colors(adapter, image);
  } else {
    render_text(adapter, image);
  }
  return image;
}

Rgb border_color(const ColorGraphicsAdapter& adapter) {
  // Here the colour select's background holds the lit pixels' colour, so the border must not use
  // it.
  if (adapter.mode() == 6) return kColors[0];
  return kColors[adapter.color_select().background()];
}

}  // namespace host
