// The painter's sixel and kitty images in process, read back as a terminal shows them:
// each image decoded and laid on a canvas of the terminal's pixels where the cursor stands,
// strips over the image as the terminal lays them, and the picture sampled back from the
// canvas at the middle of each of its pixels.

#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/image_protocols.hpp"
#include "host/terminal/painter.hpp"
#include "host/terminal/tests/dump_adapter.hpp"
#include "pc/render.hpp"

namespace host::terminal {
namespace {

constexpr int kCellWidthPx = 8, kCellHeightPx = 16;

// A decoded image: its pixels and which of them it paints (sixel leaves some unpainted).
struct Decoded {
  int width = 0, height = 0;
  std::vector<pc::Rgb> pixels;
  std::vector<bool> painted;
};

// A sixel image's data, from after the introducer's 'q' to the string terminator: colour
// definitions in RGB percentages (#n;2;r;g;b), colour choices (#n), sixels ('?' to '~', six
// pixels down each), repeats (!count), carriage returns ($) and line feeds (-).
Decoded decode_sixel(std::string_view data) {
  Decoded image;
  std::map<int, pc::Rgb> registers;
  pc::Rgb color{};
  int x = 0, y = 0;
  std::size_t at = 0;
  const auto number = [&] {
    int n = 0;
    while (at < data.size() && data[at] >= '0' && data[at] <= '9')
      n = n * 10 + (data[at++] - '0');
    return n;
  };
  const auto paint = [&](int px, int py) {
    if (px >= image.width || py >= image.height) {
      const int width = std::max(image.width, px + 1), height = std::max(image.height, py + 1);
      std::vector<pc::Rgb> pixels(static_cast<std::size_t>(width) * height);
      std::vector<bool> painted(pixels.size());
      for (int row = 0; row < image.height; ++row) {
        for (int column = 0; column < image.width; ++column) {
          const auto from = static_cast<std::size_t>(row) * image.width + column;
          const auto to = static_cast<std::size_t>(row) * width + column;
          pixels[to] = image.pixels[from];
          painted[to] = image.painted[from];
        }
      }
      image = {width, height, std::move(pixels), std::move(painted)};
    }
    const auto i = static_cast<std::size_t>(py) * image.width + px;
    image.pixels[i] = color;
    image.painted[i] = true;
  };
  while (at < data.size()) {
    const char c = data[at];
    if (c == '"') {  // raster attributes: aspect, then the size
      ++at;
      std::vector<int> values;
      for (;;) {
        values.push_back(number());
        if (at < data.size() && data[at] == ';') {
          ++at;
        } else {
          break;
        }
      }
      EXPECT_EQ(values.size(), 4u);
      EXPECT_EQ(values[0], 1) << "square pixels";
      EXPECT_EQ(values[1], 1);
    } else if (c == '#') {
      ++at;
      const int index = number();
      if (at < data.size() && data[at] == ';') {
        ++at;
        const int space = number();
        int parts[3] = {};
        for (int& part : parts) {
          EXPECT_EQ(data[at], ';');
          ++at;
          part = number();
        }
        EXPECT_EQ(space, 2) << "colours given in RGB";
        const auto level = [](int percent) {
          return static_cast<std::uint8_t>((percent * 255 + 50) / 100);
        };
        registers[index] = {level(parts[0]), level(parts[1]), level(parts[2])};
      }
      EXPECT_TRUE(registers.count(index)) << "colour " << index << " chosen before it is set";
      color = registers[index];
    } else if (c == '!') {
      ++at;
      const int count = number();
      const int bits = data[at++] - '?';
      for (int i = 0; i < count; ++i, ++x)
        for (int bit = 0; bit < 6; ++bit)
          if (bits & (1 << bit)) paint(x, y + bit);
    } else if (c == '$') {
      ++at;
      x = 0;
    } else if (c == '-') {
      ++at;
      x = 0;
      y += 6;
    } else if (c >= '?' && c <= '~') {
      ++at;
      const int bits = c - '?';
      for (int bit = 0; bit < 6; ++bit)
        if (bits & (1 << bit)) paint(x, y + bit);
      ++x;
    } else {
      ADD_FAILURE() << "unexpected byte " << int(c) << " in the sixel data";
      ++at;
    }
  }
  return image;
}

std::vector<unsigned char> from_base64(std::string_view text) {
  std::vector<unsigned char> bytes;
  std::uint32_t bits = 0;
  int held = 0;
  for (const char c : text) {
    int value = -1;
    if (c >= 'A' && c <= 'Z') value = c - 'A';
    if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
    if (c >= '0' && c <= '9') value = c - '0' + 52;
    if (c == '+') value = 62;
    if (c == '/') value = 63;
    if (value < 0) continue;  // '=' padding
    bits = bits << 6 | static_cast<std::uint32_t>(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes.push_back(static_cast<unsigned char>(bits >> held));
    }
  }
  return bytes;
}

// What the terminal shows in its pixels: every image laid where it was placed, later ones
// over earlier ones (each strip is placed above the ones before it).
class Canvas {
 public:
  Canvas(int width_px, int height_px)
      : width_(width_px),
        height_(height_px),
        pixels_(static_cast<std::size_t>(width_px) * height_px) {}

  // Takes what the painter sent: cursor moves, sixel and kitty images; the rest is text.
  void show(std::string_view out) {
    std::size_t at = 0;
    while ((at = out.find('\x1b', at)) != std::string_view::npos) {
      if (at + 1 >= out.size()) break;
      const char kind = out[at + 1];
      if (kind == '[') {
        std::size_t end = at + 2;
        while (end < out.size() && !(out[end] >= '@' && out[end] <= '~'))
          ++end;
        const std::string_view parameters = out.substr(at + 2, end - at - 2);
        if (end < out.size() && out[end] == 'H') {
          const std::size_t semicolon = parameters.find(';');
          row_ = std::stoi(std::string(parameters.substr(0, semicolon))) - 1;
          column_ = std::stoi(std::string(parameters.substr(semicolon + 1))) - 1;
        }
        at = end + 1;
      } else if (kind == 'P' || kind == '_') {
        const std::size_t end = out.find("\x1b\\", at);
        EXPECT_NE(end, std::string_view::npos) << "an image without its end";
        if (end == std::string_view::npos) return;
        const std::string_view body = out.substr(at + 2, end - at - 2);
        if (kind == 'P') {
          const std::size_t q = body.find('q');
          ASSERT_NE(q, std::string_view::npos);
          lay(decode_sixel(body.substr(q + 1)), 0, 0);
          ++sixel_images;
        } else {
          kitty_chunk(body);
        }
        at = end + 2;
      } else {
        at += 2;
      }
    }
  }

  pc::Rgb at(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

  int sixel_images = 0, kitty_images = 0;
  int rows_sent_px = 0;  // of all the images taken
  std::vector<int> kitty_ids;

 private:
  void lay(const Decoded& image, int x_offset_px, int y_offset_px) {
    const int left = column_ * kCellWidthPx + x_offset_px, top = row_ * kCellHeightPx + y_offset_px;
    EXPECT_LE(left + image.width, width_) << "an image past the terminal's right edge";
    EXPECT_LE(top + image.height, height_) << "an image past the terminal's bottom";
    for (int y = 0; y < image.height && top + y < height_; ++y) {
      for (int x = 0; x < image.width && left + x < width_; ++x) {
        const auto i = static_cast<std::size_t>(y) * image.width + x;
        if (image.painted[i])
          pixels_[static_cast<std::size_t>(top + y) * width_ + left + x] = image.pixels[i];
      }
    }
    rows_sent_px += image.height;
  }

  // One chunk of a kitty graphics command: its keys, then its part of the payload.
  void kitty_chunk(std::string_view body) {
    ASSERT_EQ(body.substr(0, 1), "G");
    const std::size_t semicolon = body.find(';');
    const std::string_view control = body.substr(1, semicolon - 1);
    std::map<std::string, std::string> keys;
    for (std::size_t from = 0; from < control.size();) {
      std::size_t comma = control.find(',', from);
      if (comma == std::string_view::npos) comma = control.size();
      const std::string_view pair = control.substr(from, comma - from);
      const std::size_t equals = pair.find('=');
      keys[std::string(pair.substr(0, equals))] = std::string(pair.substr(equals + 1));
      from = comma + 1;
    }
    if (keys["a"] == "d") return;  // a deletion: what lies under it is laid over it anyway
    if (!kitty_keys_) {
      kitty_keys_ = keys;
      kitty_payload_.clear();
      EXPECT_EQ(keys["a"], "T");
      EXPECT_EQ(keys["f"], "24");
      EXPECT_EQ(keys["o"], "z");
    }
    if (semicolon != std::string_view::npos) kitty_payload_ += body.substr(semicolon + 1);
    if (keys["m"] == "1") return;
    const auto first = *kitty_keys_;
    kitty_keys_.reset();
    const int width = std::stoi(first.at("s")), height = std::stoi(first.at("v"));
    const std::vector<unsigned char> packed = from_base64(kitty_payload_);
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    uLongf size = static_cast<uLongf>(rgb.size());
    ASSERT_EQ(uncompress(rgb.data(), &size, packed.data(), static_cast<uLong>(packed.size())),
              Z_OK);
    ASSERT_EQ(size, rgb.size());
    Decoded image{width, height, std::vector<pc::Rgb>(rgb.size() / 3),
                  std::vector<bool>(rgb.size() / 3, true)};
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
      image.pixels[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    const auto offset = [&](const char* key) {
      return first.count(key) ? std::stoi(first.at(key)) : 0;
    };
    lay(image, offset("X"), offset("Y"));
    ++kitty_images;
    kitty_ids.push_back(std::stoi(first.at("i")));
  }

  int width_, height_;
  std::vector<pc::Rgb> pixels_;
  int row_ = 0, column_ = 0;
  std::optional<std::map<std::string, std::string>> kitty_keys_;
  std::string kitty_payload_;
};

// The adapter brought to the state of `dump` by writing only the scan lines whose pixels
// differ, as the program writes them: the adapter's record holds just those lines.
int write_changed_lines(pc::ColorGraphicsAdapter& adapter, const nlohmann::json& dump) {
  const pc::ColorGraphicsAdapter wanted = testing::adapter_from_dump(dump);
  const auto from = wanted.memory();
  int changed = 0;
  for (int y = 0; y < 200; ++y) {
    bool differs = false;
    for (int x = 0; x < 320; x += 4)
      differs |= adapter.memory()[pc::ColorGraphicsAdapter::pixel_offset(x, y)] !=
                 from[pc::ColorGraphicsAdapter::pixel_offset(x, y)];
    if (!differs) continue;
    ++changed;
    auto memory = adapter.memory_for_write(y, y);
    for (int x = 0; x < 320; x += 4)
      memory[pc::ColorGraphicsAdapter::pixel_offset(x, y)] =
          from[pc::ColorGraphicsAdapter::pixel_offset(x, y)];
  }
  return changed;
}

// How many of the picture's pixels the canvas shows otherwise than the picture, sampled at
// the middle of each, and of the box's pixels around the picture otherwise than the border's
// colour, by more than `tolerance` in a channel.
int differences(const Canvas& canvas, const ImageBox& box, const pc::ColorGraphicsAdapter& adapter,
                int tolerance) {
  const pc::Image picture = pc::render_picture(adapter);
  const pc::Rgb border = pc::border_color(adapter);
  const int left = box.column * kCellWidthPx, top = box.row * kCellHeightPx;
  const auto near = [&](pc::Rgb a, pc::Rgb b) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
  };
  int differ = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const int cx =
          left + box.picture_x + (2 * x + 1) * box.picture_width_px / (2 * picture.width);
      const int cy =
          top + box.picture_y + (2 * y + 1) * box.picture_height_px / (2 * picture.height);
      differ +=
          !near(canvas.at(cx, cy), picture.pixels[static_cast<std::size_t>(y) * picture.width + x]);
    }
  }
  for (int y = 0; y < box.height_px; ++y) {
    for (int x = 0; x < box.width_px; ++x) {
      const bool in_picture = x >= box.picture_x && x < box.picture_x + box.picture_width_px &&
                              y >= box.picture_y && y < box.picture_y + box.picture_height_px;
      if (!in_picture) differ += !near(canvas.at(left + x, top + y), border);
    }
  }
  return differ;
}

// The picture as an image, then a change of a few scan lines: the image shows the picture
// (sixel within its percentages' rounding, kitty exactly) with the border around it, and
// the change goes again as strips only, over less than half the image, after which the
// terminal shows the new picture.
TEST(TerminalImages, TheImageShowsThePictureAndAChangeGoesAsStrips) {
  const TerminalGeometry geometry{100, 32, 100 * kCellWidthPx, 32 * kCellHeightPx};
  const auto start = testing::headless_dump("");
  const auto typed = testing::headless_dump("R12");
  const struct {
    const char* what;
    GraphicsSupport support;
    GraphicsChoice choice;
    int tolerance;
  } cases[] = {
      {"sixel",
       {.sixel = true, .cell_width_px = kCellWidthPx, .cell_height_px = kCellHeightPx},
       GraphicsChoice::sixel,
       3},
      {"kitty",
       {.kitty = true, .cell_width_px = kCellWidthPx, .cell_height_px = kCellHeightPx},
       GraphicsChoice::kitty,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenPainter painter(c.support, ColorDepth::truecolor, c.choice);
    pc::ColorGraphicsAdapter adapter = testing::adapter_from_dump(start);
    const ImageBox box = image_box(geometry, kCellWidthPx, kCellHeightPx);
    Canvas canvas(geometry.width_px, geometry.height_px);
    canvas.show(painter.paint(adapter, geometry));
    EXPECT_EQ(canvas.sixel_images + canvas.kitty_images, 1) << "the picture as one image";
    EXPECT_EQ(canvas.rows_sent_px, box.height_px);
    EXPECT_EQ(differences(canvas, box, adapter, c.tolerance), 0);

    const int changed_lines = write_changed_lines(adapter, typed);
    ASSERT_GT(changed_lines, 0);
    ASSERT_LT(changed_lines, 50);
    Canvas strips = canvas;
    strips.sixel_images = strips.kitty_images = strips.rows_sent_px = 0;
    strips.kitty_ids.clear();
    strips.show(painter.paint(adapter, geometry));
    EXPECT_GE(strips.sixel_images + strips.kitty_images, 1);
    EXPECT_LE(2 * strips.rows_sent_px, box.height_px) << "strips, not the whole image";
    for (const int id : strips.kitty_ids)
      EXPECT_GE(id, kKittyStripImageId) << "a strip is an image of its own";
    EXPECT_EQ(differences(strips, box, adapter, c.tolerance), 0);
    // Nothing changed: nothing is sent.
    EXPECT_EQ(painter.paint(adapter, geometry), "");
  }
}

}  // namespace
}  // namespace host::terminal
