#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pc/render.hpp"

namespace host {

// The shape of one image pixel, width to height, as a PNG's pHYs chunk gives it to viewers
// that honour it.
struct PixelShape {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  friend bool operator==(const PixelShape&, const PixelShape&) = default;
};

// The shape of a display pixel of a picture that is one image pixel a display pixel, on the
// 4:3 face of the tube: 320 x 200 pictures (graphics, 40-column text) 5:6, 640 x 200
// pictures (80-column text, the two-colour mode) 5:12.
PixelShape display_pixel_shape(const pc::Image& picture);

// A picture that is drawn as it is encoded, a band of rows at a time, so that it is never
// whole in memory. `draw(first_row, rows, out, stride)` writes rows first_row to
// first_row + rows - 1, row r's pixels from out + r x stride: `width` colour-map indices
// where there is a colour map (1 to 256 colours), else `width` RGB triples. It is called
// from several threads at once, for any rows, some of them more than once.
struct BandedPicture {
  int width = 0, height = 0;
  std::vector<pc::Rgb> colormap;  // empty: the pixels are RGB
  std::function<void(int first_row, int rows, std::uint8_t* out, std::size_t stride)> draw;
};

// The picture as the bytes of an 8-bit PNG file, colour-mapped or RGB, with a pHYs chunk when
// `shape` is given. Its bands are compressed on the usable cores, each its own part of the
// one zlib stream (each starting from the 32 KiB that come before it, so that the file is
// as small as one compressed whole). Throws std::bad_alloc when memory runs out.
std::vector<std::uint8_t> encode_png(const BandedPicture& picture,
                                     std::optional<PixelShape> shape = std::nullopt);

// The image as the bytes of an 8-bit PNG file (colour-mapped where it has at most 256
// colours, as every screen of the machine has), with a pHYs chunk when `shape` is given.
// Throws std::bad_alloc when memory runs out.
std::vector<std::uint8_t> encode_png(const pc::Image& image,
                                     std::optional<PixelShape> shape = std::nullopt);

// Writes the image as a PNG, whole or not at all (see write_output_file); returns false
// (with `error` set to one line naming the path) when the file cannot be written.
bool write_png(const pc::Image& image, const std::string& path, std::string& error,
               std::optional<PixelShape> shape = std::nullopt);

}  // namespace host
