#pragma once

#include <vector>

#include "host/adapter.hpp"
#include "host/colors.hpp"

namespace host {

// The picture as the adapter's RGB output shows it, without the border: one image pixel
// a display pixel (320 x 200, or 640 x 200 in the two-colour mode), text modes eight by
// eight pixels a cell (320 x 200 or 640 x 200). Blinking text is shown in its visible
// phase; the display's own cursor is not drawn.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row by row, top row first

  Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

Image render_picture(const ColorGraphicsAdapter& adapter);

// The colour of the border around the picture.
Rgb border_color(const ColorGraphicsAdapter& adapter);

}  // namespace host
