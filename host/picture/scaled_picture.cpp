/*
 * Enlarges a rendered picture by packing its pixels into 0x00RRGGBB words for scale_row to blend,
 * then unpacking each finished row into the result. The column taps are worked out once and shared
 * by the rows, and one row buffer carries over from each output line to the next.
 */
#include "host/picture/scaled_picture.hpp"

#include <algorithm>
#include <cstdint>

#include "host/picture/layout.hpp"

namespace host::picture {
namespace {

constexpr std::uint32_t pack(pc::Rgb c) {
  return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

constexpr pc::Rgb unpack(std::uint32_t c) {
  return {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
          static_cast<std::uint8_t>(c)};
}

}  // namespace

pc::Image scale_picture(const pc::Image& picture, int scale) {
  scale = std::max(scale, 1);
  pc::Image scaled;
  scaled.width = kPictureUnitsWide * scale;
  scaled.height = kPictureUnitsHigh * scale;
  scaled.pixels.resize(static_cast<std::size_t>(scaled.width) * scaled.height);
  // An empty picture still gives an image of the full output size, and sharp_taps is not asked to
  // sample nothing.
  if (picture.width <= 0 || picture.height <= 0) return scaled;

  std::vector<std::uint32_t> source(picture.pixels.size());
  std::transform(picture.pixels.begin(), picture.pixels.end(), source.begin(), pack);
  const std::vector<Tap> columns = sharp_taps(picture.width, scaled.width);
  const std::vector<Tap> rows = sharp_taps(picture.height, scaled.height);
  std::vector<std::uint32_t> row(static_cast<std::size_t>(scaled.width));
  for (int y = 0; y < scaled.height; ++y) {
    const Tap& tap = rows[static_cast<std::size_t>(y)];
    // Most rows repeat the one above: scaled only when the tap differs.
    if (y == 0 || !(tap == rows[static_cast<std::size_t>(y - 1)])) {
      scale_row(source, picture.width, columns, tap, row);
    }
    // When the tap is unchanged, row still holds the line above, so the copy runs for each y: 200
    // rows at scale 5 fill 1200 lines, six alike each.
    std::transform(row.begin(), row.end(),
                   scaled.pixels.begin() + static_cast<std::ptrdiff_t>(y) * scaled.width, unpack);
  }
  return scaled;
}

}  // namespace host::picture
