#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/colors.hpp"
#include "host/render.hpp"

namespace host::window {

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

// Writes one output row of the scaled picture: `row` holds the taps of the output columns
// in order, `y` the tap of the row.
void scale_row(const Image& source, std::span<const Tap> columns, const Tap& y, std::span<Rgb> row);

}  // namespace host::window
