#include "host/headless/screenshot.hpp"

#include <png.h>

#include <cstring>
#include <stdexcept>
#include <string_view>

#include "host/output_file.hpp"

namespace host {

std::vector<std::uint8_t> encode_png(const Image& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  // Rgb is three bytes, laid out as the PNG writer wants them. The first call only finds
  // the size the file needs at most.
  png_alloc_size_t size = 0;
  if (png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr) != 0) {
    std::vector<std::uint8_t> bytes(size);
    if (png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0,
                                  nullptr) != 0) {
      bytes.resize(size);
      return bytes;
    }
  }
  const std::string message = png.message;
  png_image_free(&png);
  throw std::runtime_error("cannot encode the picture as PNG: " + message);
}

bool write_png(const Image& image, const std::string& path, std::string& error) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = encode_png(image);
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
