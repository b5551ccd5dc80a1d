#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace host::picture {

// The face of a PC monitor: the picture stretched to 320 x 240 units, the 4:3 shape of the
// tube, with a band of the border colour around it, 352 x 264 units in all.
inline constexpr int kFrameUnitsWide = 352;
inline constexpr int kFrameUnitsHigh = 264;
inline constexpr int kPictureUnitsWide = 320;
inline constexpr int kPictureUnitsHigh = 240;

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct ScreenLayout {
  Rect frame;    // the border colour
  Rect picture;  // the picture itself
  friend bool operator==(const ScreenLayout&, const ScreenLayout&) = default;
};

// The monitor's face as large as it fits in an output of width x height pixels, centred;
// what lies outside the frame is black.
ScreenLayout layout_screen(int output_width, int output_height);

// The window size, in the window system's units, at a starting scale of N: the picture
// N x 320 x 240 with its border.
struct Size {
  int w = 0, h = 0;
};
constexpr Size window_size_for_scale(int scale) {
  return {kFrameUnitsWide * scale, kFrameUnitsHigh * scale};
}
// The largest scale whose window takes at most four fifths of the usable desktop, at least 1:
// on a high-density screen that is a larger number.
int default_scale(int usable_width, int usable_height);

// One output pixel of a scaled axis: it shows source pixel `first`, blended with `second`
// by `second_weight` / 256.
struct Tap {
  int first = 0;
  int second = 0;
  int second_weight = 0;  // 0-255
  friend bool operator==(const Tap&, const Tap&) = default;
};

// Sharp scaling of one axis from source_size to output_size pixels: the source is enlarged
// by the smallest whole factor that reaches the output size (nearest neighbour) and
// brought down to it by a linear step, so every source pixel stays a solid block and only
// the one output pixel where two blocks meet may blend them. A whole-number ratio gives
// no blending at all.
std::vector<Tap> sharp_taps(int source_size, int output_size);

// Writes one output row of the scaled picture. Pixels are 32 bits of four 8-bit channels
// in any order (a window surface's own layout), blended channel by channel; `source` holds
// the picture's rows of `source_width` pixels, `columns` the taps of the output columns and
// `y` the tap of the row.
void scale_row(std::span<const std::uint32_t> source, int source_width,
               std::span<const Tap> columns, const Tap& y, std::span<std::uint32_t> row);

// The blend of two such pixels, `b` weighing `weight_b` / 256.
constexpr std::uint32_t blend_pixels(std::uint32_t a, std::uint32_t b, int weight_b) {
  // Two channels at a time, each in 16 bits: 255 x 256 + 128 never carries over.
  const auto weight_a = static_cast<std::uint32_t>(256 - weight_b);
  const auto weight = static_cast<std::uint32_t>(weight_b);
  const std::uint32_t even =
      (((a & 0x00FF00FFu) * weight_a + (b & 0x00FF00FFu) * weight + 0x00800080u) >> 8) &
      0x00FF00FFu;
  const std::uint32_t odd =
      (((a >> 8) & 0x00FF00FFu) * weight_a + ((b >> 8) & 0x00FF00FFu) * weight + 0x00800080u) &
      0xFF00FF00u;
  return even | odd;
}

}  // namespace host::picture
