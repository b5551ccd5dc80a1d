/*
 * Fits the bordered picture into an output and resamples its pixels to size. sharp_taps does the
 * position arithmetic for one axis ahead of time; scale_row then only looks up and blends, taking
 * the column taps and a single row's tap. No state is shared, but the taps must be made for the
 * real source size, since scale_row indexes with them unchecked.
 */
#include "host/picture/layout.hpp"

#include <algorithm>
#include <cmath>

namespace host::picture {

ScreenLayout layout_screen(int output_width, int output_height) {
  // The tighter axis decides: 1920 x 1080 gives min(5.45, 4.09), so the frame is 1440 x 1080 at x
  // = 240.
  const double unit = std::min(static_cast<double>(output_width) / kFrameUnitsWide,
                               static_cast<double>(output_height) / kFrameUnitsHigh);
  const auto centred = [&](int units_wide, int units_high) {
    Rect rect;
    rect.w = static_cast<int>(std::lround(units_wide * unit));
    rect.h = static_cast<int>(std::lround(units_high * unit));
    rect.x = (output_width - rect.w) / 2;
    rect.y = (output_height - rect.h) / 2;
    return rect;
  };
  return {centred(kFrameUnitsWide, kFrameUnitsHigh), centred(kPictureUnitsWide, kPictureUnitsHigh)};
}

int default_scale(int usable_width, int usable_height) {
  // Multiplied before dividing, to lose less to truncation: 1920 x 1080 gives 1536 / 352 = 4 and
  // 864 / 264 = 3, so the scale is 3.
  const int by_width = usable_width * 4 / 5 / kFrameUnitsWide;
  const int by_height = usable_height * 4 / 5 / kFrameUnitsHigh;
  return std::max(1, std::min(by_width, by_height));
}

std::vector<Tap> sharp_taps(int source_size, int output_size) {
  std::vector<Tap> taps(static_cast<std::size_t>(std::max(output_size, 0)));
  if (source_size <= 0 || output_size <= 0) return taps;
  // Enlarged to at least the output size, so that the linear step only ever shrinks: the
  // texels are then at most one output pixel apart, and so is any blend.
  const int factor = std::max(1, (output_size + source_size - 1) / source_size);
  const int texels = source_size * factor;
  for (int u = 0; u < output_size; ++u) {
    // The centre of output pixel u, in texels of the enlarged source, measured from the
    // centre of texel 0.
    const double at = (u + 0.5) * texels / output_size - 0.5;
    const double clamped = std::clamp(at, 0.0, static_cast<double>(texels - 1));
    const int texel = static_cast<int>(std::floor(clamped));
    const int next = std::min(texel + 1, texels - 1);
    // From 2 pixels to 3, the factor is 2 and the middle pixel lies at texel 1.5: sources 0 and 1,
    // weight 128.
    const int weight = static_cast<int>(std::lround((clamped - texel) * 256));
    Tap& tap = taps[static_cast<std::size_t>(u)];
    tap.first = texel / factor;
    tap.second = next / factor;
    if (tap.first == tap.second || weight == 0) {
      tap.second = tap.first;
    } else if (weight >= 256) {
      // A weight rounded up to 256 is outside a tap's range, so the second pixel is taken whole.
      tap.first = tap.second;
    } else {
      tap.second_weight = weight;
    }
  }
  return taps;
}

void scale_row(std::span<const std::uint32_t> source, int source_width,
               std::span<const Tap> columns, const Tap& y, std::span<std::uint32_t> row) {
  const std::uint32_t* upper = &source[static_cast<std::size_t>(y.first * source_width)];
  // With no vertical blend, y.second equals y.first in taps from sharp_taps, so this index stays
  // valid.
  const std::uint32_t* lower = &source[static_cast<std::size_t>(y.second * source_width)];
  const std::size_t width = std::min(columns.size(), row.size());
  for (std::size_t x = 0; x < width; ++x) {
    const Tap& tap = columns[x];
    std::uint32_t pixel = upper[tap.first];
    if (tap.second_weight != 0) pixel = blend_pixels(pixel, upper[tap.second], tap.second_weight);
    if (y.second_weight != 0) {
      std::uint32_t below = lower[tap.first];
      if (tap.second_weight != 0) below = blend_pixels(below, lower[tap.second], tap.second_weight);
      pixel = blend_pixels(pixel, below, y.second_weight);
    }
    row[x] = pixel;
  }
}

}  // namespace host::picture
