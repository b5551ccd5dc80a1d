#include "app/icon.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace app {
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

// A domino drawn for a small icon: two halves side by side with a groove between them, the
// pips of each half at the same places (from its top left corner), all in whole pixels.
struct SmallDomino {
  int half_width;
  int height;
  int groove;
  int pip;  // a pip is pip x pip pixels
  std::vector<std::pair<int, int>> pips;
};

// 16 pixels: 16 x 8, a two on each half. 22 pixels and more: 22 x 12, a three on each half,
// the board's first domino; every pip a pixel clear of the edges and of the other pips.
const SmallDomino& small_domino(int size) {
  static const SmallDomino sixteen{7, 8, 2, 2, {{1, 1}, {4, 5}}};
  static const SmallDomino twenty_two{10, 12, 2, 2, {{1, 1}, {4, 5}, {7, 9}}};
  return size < 22 ? sixteen : twenty_two;
}

// The first domino's top left corner on the start-up board: the dominoes' colour.
constexpr int kDominoX = 56;
constexpr int kDominoY = 119;

pc::Image domino_icon(int size, pc::Rgb ground, pc::Rgb face) {
  const SmallDomino& design = small_domino(size);
  pc::Image icon{size, size,
                 std::vector<pc::Rgb>(static_cast<std::size_t>(size) * static_cast<std::size_t>(size),
                                      ground)};
  const auto fill = [&](int x, int y, int width, int height, pc::Rgb color) {
    for (int row = std::max(y, 0); row < std::min(y + height, size); ++row)
      for (int column = std::max(x, 0); column < std::min(x + width, size); ++column)
        icon.pixels[static_cast<std::size_t>(row * size + column)] = color;
  };
  const int width = 2 * design.half_width + design.groove;
  const int left = (size - width) / 2;
  const int top = (size - design.height) / 2;
  fill(left, top, width, design.height, face);
  // The groove stops a pixel short of the edges, so the domino stays one piece.
  fill(left + design.half_width, top + 1, design.groove, design.height - 2, ground);
  for (const int half : {0, 1}) {
    const int half_left = left + half * (design.half_width + design.groove);
    for (const auto& [x, y] : design.pips)
      fill(half_left + x, top + y, design.pip, design.pip, ground);
  }
  return icon;
}

}  // namespace

pc::Image tool_icon(const pc::Image& board, int size) {
  if (size >= kSmallestBoxIcon || size < 16) return icon_picture(board, kIconRegion, size);
  return domino_icon(size, board.at(kIconRegion.x, kIconRegion.y), board.at(kDominoX, kDominoY));
}

pc::Image icon_picture(const pc::Image& board, Region region, int size) {
  pc::Image icon{size, size, {}};
  icon.pixels.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  const double step_x = static_cast<double>(region.width) / size;
  const double step_y = static_cast<double>(region.height) / size;
  for (int row = 0; row < size; ++row) {
    const double top = region.y + row * step_y;
    const double bottom = top + step_y;
    for (int column = 0; column < size; ++column) {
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
      icon.pixels.push_back(
          {to_srgb(sum[0] / weight), to_srgb(sum[1] / weight), to_srgb(sum[2] / weight)});
    }
  }
  return icon;
}

}  // namespace app
