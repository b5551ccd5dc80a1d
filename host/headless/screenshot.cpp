#include "host/headless/screenshot.hpp"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <string_view>

#include "host/output_file.hpp"

namespace host {
namespace {

void put_u32(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value >> 24);
  at[1] = static_cast<std::uint8_t>(value >> 16);
  at[2] = static_cast<std::uint8_t>(value >> 8);
  at[3] = static_cast<std::uint8_t>(value);
}

// The 8-byte signature, then the IHDR chunk: length, type, 13 bytes of data, CRC.
constexpr std::size_t kAfterHeader = 8 + 4 + 4 + 13 + 4;

// A pHYs chunk: pixels a unit across and down, the unit not stated (a shape, not a size).
// A pixel of shape w:h is 1/x wide and 1/y high, so x:y is h:w.
std::array<std::uint8_t, 21> phys_chunk(PixelShape shape) {
  std::array<std::uint8_t, 21> chunk{};
  put_u32(&chunk[0], 9);
  std::memcpy(&chunk[4], "pHYs", 4);
  const std::uint32_t common = std::gcd(shape.width, shape.height);
  put_u32(&chunk[8], shape.height / common);
  put_u32(&chunk[12], shape.width / common);
  chunk[16] = 0;
  const auto crc = crc32(crc32(0, nullptr, 0), &chunk[4], 4 + 9);
  put_u32(&chunk[17], static_cast<std::uint32_t>(crc));
  return chunk;
}

// The image's colours as a colour map and one index a pixel, when it has at most 256
// colours (every screen of the machine, and the contact sheet, has far fewer): a third of
// the bytes to compress, and a smaller file.
struct Indexed {
  std::vector<pc::Rgb> colormap;
  std::vector<std::uint8_t> indices;
};

std::optional<Indexed> indexed(const pc::Image& image) {
  Indexed result;
  result.indices.resize(image.pixels.size());
  // Neighbouring pixels are mostly the same colour: the last one found is looked at first.
  std::uint8_t last = 0;
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const pc::Rgb c = image.pixels[i];
    if (result.colormap.empty() || !(result.colormap[last] == c)) {
      const auto found = std::find(result.colormap.begin(), result.colormap.end(), c);
      if (found == result.colormap.end()) {
        if (result.colormap.size() == 256) return std::nullopt;
        result.colormap.push_back(c);
        last = static_cast<std::uint8_t>(result.colormap.size() - 1);
      } else {
        last = static_cast<std::uint8_t>(found - result.colormap.begin());
      }
    }
    result.indices[i] = last;
  }
  return result;
}

}  // namespace

PixelShape display_pixel_shape(const pc::Image& picture) {
  // 4/width across and 3/height down of the tube's face.
  const std::uint32_t across = 4 * static_cast<std::uint32_t>(std::max(picture.height, 1));
  const std::uint32_t down = 3 * static_cast<std::uint32_t>(std::max(picture.width, 1));
  const std::uint32_t common = std::gcd(across, down);
  return {across / common, down / common};
}

std::vector<std::uint8_t> encode_png(const pc::Image& image, std::optional<PixelShape> shape) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  const std::optional<Indexed> mapped = indexed(image);
  if (mapped) {
    png.format = PNG_FORMAT_RGB_COLORMAP;
    png.colormap_entries = static_cast<png_uint_32>(mapped->colormap.size());
  }
  // Room for the largest file the picture can make, so that it is encoded once.
  std::vector<std::uint8_t> bytes(PNG_IMAGE_PNG_SIZE_MAX(png));
  png_alloc_size_t size = bytes.size();
  // Rgb is three bytes, laid out as the PNG writer wants them, pixels and colour map alike.
  const void* pixels =
      mapped ? static_cast<const void*>(mapped->indices.data()) : image.pixels.data();
  const void* colormap = mapped ? mapped->colormap.data() : nullptr;
  if (png_image_write_to_memory(&png, bytes.data(), &size, 0, pixels, 0, colormap) == 0) {
    const std::string message = png.message;
    png_image_free(&png);
    throw std::runtime_error("cannot encode the picture as PNG: " + message);
  }
  bytes.resize(size);
  if (shape && bytes.size() > kAfterHeader) {
    const auto chunk = phys_chunk(*shape);
    bytes.insert(bytes.begin() + kAfterHeader, chunk.begin(), chunk.end());
  }
  return bytes;
}

bool write_png(const pc::Image& image, const std::string& path, std::string& error,
               std::optional<PixelShape> shape) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = encode_png(image, shape);
  } catch (const std::runtime_error& encoding) {
    error = encoding.what();
    return false;
  }
  const auto failure = write_output_file(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (failure) {
    error = *failure;
    return false;
  }
  return true;
}

}  // namespace host
