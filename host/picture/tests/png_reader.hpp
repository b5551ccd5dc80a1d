/*
 * Loads the file into memory and goes over the same bytes twice, first to fill the chunk map, then
 * for libpng to decode them. Failures are reported to gtest, not returned, so the caller gets a
 * Png either way, its size still 0 x 0 if libpng rejects the header.
 */
#pragma once

// Test support: a PNG file read back as a viewer reads it, its pixels through libpng and its
// chunks walked by hand with their CRCs checked.

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testing_png {

struct Png {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::map<std::string, std::vector<std::uint8_t>> chunks;  // chunks by type

  // Rows are packed without padding: in a picture 320 wide, pixel (1, 2) starts at byte 3 * 641 =
  // 1923. The point must lie inside the picture.
  std::uint32_t at(int x, int y) const {
    const auto* p = &rgb[static_cast<std::size_t>(3 * (y * width + x))];
    return static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
  }
};

inline std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

inline Png read_png(const std::string& path) {
  Png png;
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)),
                          std::istreambuf_iterator<char>());
  EXPECT_GT(bytes.size(), 8u) << path;
  // Starts past the 8-byte signature; length, type and CRC take 12 bytes a chunk, so an IHDR of 13
  // data bytes moves `at` from 8 to 33.
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const std::uint32_t length = big_endian(bytes, at);
    const std::string type = bytes.substr(at + 4, 4);
    const auto* data = reinterpret_cast<const Bytef*>(bytes.data() + at + 4);
    // The CRC covers type and data but not the length field.
    EXPECT_EQ(crc32(crc32(0, nullptr, 0), data, 4 + length), big_endian(bytes, at + 8 + length))
        << type;
    // A later chunk of the same type replaces the earlier one.
    png.chunks[type].assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 8),
                            bytes.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    at += 12 + length;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
    ADD_FAILURE() << path << ": " << image.message;
    return png;
  }
  // Set before PNG_IMAGE_SIZE, which depends on it; colour-mapped files are expanded to RGB too.
  image.format = PNG_FORMAT_RGB;
  png.width = static_cast<int>(image.width);
  png.height = static_cast<int>(image.height);
  png.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr) == 0) {
    ADD_FAILURE() << path << ": " << image.message;
  }
  return png;
}

}  // namespace testing_png
