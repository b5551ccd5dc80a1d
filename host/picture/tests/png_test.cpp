// The screenshot: the picture written as a PNG and read back.

#include "host/picture/png.hpp"

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "host/picture/tests/png_reader.hpp"
#include "pc/adapter.hpp"
#include "pc/render.hpp"
#include "pc/video_bios.hpp"

namespace {

using testing_png::Png;
using testing_png::read_png;

Png written(const pc::ColorGraphicsAdapter& adapter) {
  const std::string path =
      (std::filesystem::temp_directory_path() /
       ("domino-screenshot-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
        "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png"))
          .string();
  std::string error;
  EXPECT_TRUE(host::write_png(pc::render_picture(adapter), path, error)) << error;
  Png png = read_png(path);
  std::filesystem::remove(path);
  return png;
}

TEST(Screenshot, GraphicsModeIsThePictureInItsColors) {
  pc::ColorGraphicsAdapter adapter;
  pc::VideoBios video(adapter);
  video.set_mode(4);
  video.set_color_palette(0, 1);  // blue background, normal set
  video.set_color_palette(1, 0);  // palette 0
  // Pixel values 1, 2, 3 at x 1, 2, 3 of line 0, and 3 at the bottom right (an odd line).
  auto memory = adapter.memory_for_write();
  memory[0] = 0x1B;  // 00 01 10 11
  memory[0x2000 + 99 * 80 + 79] = 0x03;

  const Png png = written(adapter);
  ASSERT_EQ(png.width, 320);
  ASSERT_EQ(png.height, 200);
  EXPECT_EQ(png.at(0, 0), 0x0000AAu);
  EXPECT_EQ(png.at(1, 0), 0x00AA00u);
  EXPECT_EQ(png.at(2, 0), 0xAA0000u);
  EXPECT_EQ(png.at(3, 0), 0xAA5500u);
  EXPECT_EQ(png.at(319, 199), 0xAA5500u);
  EXPECT_EQ(png.at(318, 199), 0x0000AAu);

  video.set_color_palette(0, 8 + 16);  // gray background, bright set
  video.set_color_palette(1, 1);
  const Png bright = written(adapter);
  EXPECT_EQ(bright.at(0, 0), 0x555555u);
  EXPECT_EQ(bright.at(1, 0), 0x55FFFFu);
  EXPECT_EQ(bright.at(2, 0), 0xFF55FFu);
  EXPECT_EQ(bright.at(3, 0), 0xFFFFFFu);
}

TEST(Screenshot, TextModesAreEightByEightPixelsACell) {
  struct Case {
    std::uint8_t mode;
    int width;
  };
  for (const auto& [mode, width] : {Case{0, 320}, Case{2, 640}}) {
    SCOPED_TRACE(testing::Message() << "mode " << int{mode});
    pc::ColorGraphicsAdapter adapter;
    pc::VideoBios video(adapter);
    video.set_mode(mode);
    const int columns = width / 8;
    // An A in light red on brown in the last cell of the bottom row, and a blank in
    // blinking yellow on blue (shown in its visible phase) in the cell before it.
    video.set_cursor_position(24, columns - 1);
    video.write_char('A', 0x6C);
    video.set_cursor_position(24, columns - 2);
    video.write_char(' ', 0x9E);

    const Png png = written(adapter);
    ASSERT_EQ(png.width, width);
    ASSERT_EQ(png.height, 200);
    EXPECT_EQ(png.at(0, 0), 0x000000u);
    const pc::Glyph& glyph = adapter.font()['A'];
    for (int dy = 0; dy < 8; ++dy) {
      for (int dx = 0; dx < 8; ++dx) {
        const bool lit = (glyph[static_cast<std::size_t>(dy)] & (0x80 >> dx)) != 0;
        EXPECT_EQ(png.at(width - 8 + dx, 192 + dy), lit ? 0xFF5555u : 0xAA5500u);
        EXPECT_EQ(png.at(width - 16 + dx, 192 + dy), 0x0000AAu);
      }
    }
  }
}

// The image data of a PNG: its IDAT chunks joined, in order.
std::vector<std::uint8_t> image_data(const std::vector<std::uint8_t>& png, int& chunks) {
  std::vector<std::uint8_t> data;
  chunks = 0;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = static_cast<std::uint32_t>(png[at] << 24 | png[at + 1] << 16 |
                                                            png[at + 2] << 8 | png[at + 3]);
    if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) {
      data.insert(data.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                  png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
      ++chunks;
    }
    at += 12 + length;
  }
  return data;
}

// Pictures of many colours are written as 8-bit RGB, those of 256 or fewer with a colour
// map; either way the pixels read back as they were. Large ones are compressed in bands,
// each its own IDAT chunk, and the bands make one zlib stream.
TEST(Screenshot, EveryColorComesBackWithOrWithoutAColorMap) {
  const struct {
    int colors, width, height;
    bool banded;
  } cases[] = {
      {2, 128, 64, false},   {256, 128, 64, false},  {257, 128, 64, false},
      {4096, 128, 64, false}, {200, 2000, 700, true}, {100000, 1000, 700, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.colors << " colours, " << c.width << " x " << c.height);
    pc::Image image;
    image.width = c.width;
    image.height = c.height;
    for (int i = 0; i < image.width * image.height; ++i) {
      // Every colour, not in order, in runs of one or more.
      const int n = i / (1 + i % 5) * 7 % c.colors;
      image.pixels.push_back({static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                              static_cast<std::uint8_t>(255 - (n >> 16))});
    }
    const std::vector<std::uint8_t> bytes = host::encode_png(image);
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()), 0);
    EXPECT_EQ((png.format & PNG_FORMAT_FLAG_COLORMAP) != 0, c.colors <= 256);
    png.format = PNG_FORMAT_RGB;
    std::vector<pc::Rgb> read(static_cast<std::size_t>(image.width * image.height));
    ASSERT_NE(png_image_finish_read(&png, nullptr, read.data(), 0, nullptr), 0) << png.message;
    EXPECT_TRUE(read == image.pixels);

    // zlib itself takes the joined bands as one stream, its checksum included.
    int chunks = 0;
    const std::vector<std::uint8_t> data = image_data(bytes, chunks);
    EXPECT_EQ(chunks > 1, c.banded);
    const std::size_t row = 1 + static_cast<std::size_t>(c.width) * (c.colors <= 256 ? 1 : 3);
    std::vector<std::uint8_t> rows(row * static_cast<std::size_t>(c.height) + 1);
    uLongf size = rows.size();
    EXPECT_EQ(uncompress(rows.data(), &size, data.data(), data.size()), Z_OK);
    EXPECT_EQ(size, row * static_cast<std::size_t>(c.height));
  }
}

TEST(Screenshot, TheDisplayPixelsShapeIsThatOfTheTubesFace) {
  const struct {
    int width, height;
    host::PixelShape shape;
  } cases[] = {
      {320, 200, {5, 6}},    // graphics mode, 40-column text
      {640, 200, {5, 12}},   // 80-column text, the two-colour mode
      {1280, 960, {1, 1}},   // a picture already at 4:3
  };
  for (const auto& c : cases) {
    pc::Image image;
    image.width = c.width;
    image.height = c.height;
    EXPECT_EQ(host::display_pixel_shape(image), c.shape) << c.width << " x " << c.height;
  }
}

}  // namespace
