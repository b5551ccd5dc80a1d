/*
 * Resamples a rectangle of a picture into a square icon by area averaging. For each icon pixel,
 * the source pixels under it are decoded from sRGB to linear light, weighted by the area covered,
 * summed, divided by the total weight and encoded again. Averaging the encoded bytes directly
 * would make blends of light and dark too dark.
 */
#include "packaging/icon.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace packaging {
namespace {

double to_linear(std::uint8_t value) {
  const double v = value / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

std::uint8_t to_srgb(double linear) {
  const double v =
      linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

// How much of the source pixel [pixel, pixel + 1) lies within [from, to).
double overlap(int pixel, double from, double to) {
  return std::max(0.0, std::min(to, pixel + 1.0) - std::max(from, static_cast<double>(pixel)));
}

}  // namespace

pc::Image icon_picture(const pc::Image& board, Region region, int size) {
  pc::Image icon{size, size, {}};
  icon.pixels.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  // The two steps differ when the region is not square: 102 x 85 at size 32 gives 3.1875 across
  // and 2.65625 down.
  const double step_x = static_cast<double>(region.width) / size;
  const double step_y = static_cast<double>(region.height) / size;
  for (int row = 0; row < size; ++row) {
    const double top = region.y + row * step_y;
    const double bottom = top + step_y;
    for (int column = 0; column < size; ++column) {
      // For example, column 1 of that icon spans 47.1875 to 50.375 from x 44: 0.8125 of pixel 47,
      // all of 48 and 49, 0.375 of 50.
      const double left = region.x + column * step_x;
      const double right = left + step_x;
      std::array<double, 3> sum{};
      double weight = 0;
      for (int y = static_cast<int>(top); y < bottom; ++y) {
        const double dy = overlap(y, top, bottom);
        for (int x = static_cast<int>(left); x < right; ++x) {
          const double w = dy * overlap(x, left, right);
          if (w <= 0) continue;
          const pc::Rgb c = board.at(x, y);
          sum[0] += w * to_linear(c.r);
          sum[1] += w * to_linear(c.g);
          sum[2] += w * to_linear(c.b);
          weight += w;
        }
      }
      // The region needs a positive width and height, or weight stays 0 here.
      icon.pixels.push_back(
          {to_srgb(sum[0] / weight), to_srgb(sum[1] / weight), to_srgb(sum[2] / weight)});
    }
  }
  return icon;
}

}  // namespace packaging
