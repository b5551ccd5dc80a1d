#pragma once

#include <cstdint>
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

// The image as the bytes of an 8-bit PNG file (colour-mapped where it has at most 256
// colours, as every screen of the machine has), with a pHYs chunk when `shape` is given.
// Throws std::runtime_error when the encoder fails (it runs out of memory).
std::vector<std::uint8_t> encode_png(const pc::Image& image,
                                     std::optional<PixelShape> shape = std::nullopt);

// Writes the image as a PNG, whole or not at all (see write_output_file); returns false
// (with `error` set to one line naming the path) when the file cannot be written.
bool write_png(const pc::Image& image, const std::string& path, std::string& error,
               std::optional<PixelShape> shape = std::nullopt);

}  // namespace host
