#pragma once

// The picture as the front-ends keep it, checked against the whole picture rendered afresh.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "pc/render.hpp"

namespace pc::testing {

// The whole picture rendered afresh as the monitor shows it, with the display's cursor
// drawn over it (in the colour numbers, which the monitor then shows).
inline pc::Image full_picture(const pc::ColorGraphicsAdapter& adapter, bool with_cursor,
                       const pc::Monitor& monitor = {}) {
  pc::Image image = pc::render_picture(adapter, monitor);
  if (!with_cursor || adapter.is_graphics()) return image;
  if (const auto bar = pc::cursor_bar(adapter)) {
    std::vector<std::uint8_t> colors(static_cast<std::size_t>(pc::picture_width(adapter)));
    for (int line = 0; line < 8; ++line) {
      if (!bar->lit[static_cast<std::size_t>(line)]) continue;
      const int y = bar->row * 8 + line;
      pc::render_picture_line(adapter, y, colors);
      std::fill_n(colors.begin() + bar->column * 8, 8, bar->color);
      monitor.show_line(colors, pc::line_frame(adapter), image.row(y));
    }
  }
  return image;
}

// The first scan line where the kept picture differs from the full one, if any.
inline std::optional<int> first_difference(const pc::Image& kept, const pc::Image& full) {
  if (kept.width != full.width || kept.height != full.height) return 0;
  for (int y = 0; y < full.height; ++y) {
    if (std::memcmp(kept.row(y).data(), full.row(y).data(), full.row(y).size_bytes()) != 0)
      return y;
  }
  return std::nullopt;
}

}  // namespace pc::testing
