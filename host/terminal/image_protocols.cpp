/*
 * Turns pictures into the escape sequences of two terminal graphics protocols and returns them as
 * strings, writing nothing to the terminal itself. For sixels, a range of rows is reduced to
 * palette indexes and handed to libsixel, whose output is gathered through a callback. For kitty,
 * the pixels are deflated by zlib, encoded as base64 and cut into chunks. The encoders keep no
 * state between calls, and both report a library failure as an empty string.
 */
#include "host/terminal/image_protocols.hpp"

#include <sixel.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace host::terminal {
namespace {

// A multiple of 4, so a cut never falls inside a base64 group.
constexpr std::size_t kKittyChunkBytes = 4096;  // the protocol's largest payload chunk

// The colour's index in `colors`, or where it is not there (an image with more colours
// than the terminal has registers) the index of the nearest.
std::uint8_t color_index(const std::vector<pc::Rgb>& colors, pc::Rgb rgb) {
  // The result fits a byte because the caller passes at most 256 colours.
  const auto found = std::find(colors.begin(), colors.end(), rgb);
  if (found != colors.end()) return static_cast<std::uint8_t>(found - colors.begin());
  std::size_t best = 0;
  int best_distance = 1 << 30;
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const int dr = rgb.r - colors[i].r, dg = rgb.g - colors[i].g, db = rgb.b - colors[i].b;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return static_cast<std::uint8_t>(best);
}

// On a tie the lower index wins, as only a strictly smaller distance replaces the best. The
// starting distance, 1 << 30, lies far above the largest possible for byte components, 3 * 255 *
// 255 = 195075.
std::uint8_t nearest_color(pc::Rgb rgb) {
  std::size_t best = 0;
  int best_distance = 1 << 30;
  for (std::size_t i = 0; i < pc::kColors.size(); ++i) {
    const int dr = rgb.r - pc::kColors[i].r, dg = rgb.g - pc::kColors[i].g,
              db = rgb.b - pc::kColors[i].b;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return static_cast<std::uint8_t>(best);
}

// libsixel hands back as `priv` the string given to sixel_output_new, so that string must outlive
// the encoding.
int append_output(char* data, int size, void* priv) {
  static_cast<std::string*>(priv)->append(data, static_cast<std::size_t>(size));
  return size;
}

// Three bytes become four digits, with '=' where the input ran out. The single byte 0x4D gives the
// triple 0x4D0000, whose first two digits are 19 and 16: "TQ==".
std::string base64(const std::vector<unsigned char>& bytes) {
  static constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::uint32_t a = bytes[i];
    const std::uint32_t b = i + 1 < bytes.size() ? bytes[i + 1] : 0;
    const std::uint32_t c = i + 2 < bytes.size() ? bytes[i + 2] : 0;
    const std::uint32_t triple = (a << 16) | (b << 8) | c;
    out += kDigits[(triple >> 18) & 63];
    out += kDigits[(triple >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(triple >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[triple & 63] : '=';
  }
  return out;
}

}  // namespace

std::string encode_sixel_image(const pc::Image& image, int first_row_px, int rows_px,
                               const std::vector<pc::Rgb>& colors) {
  if (image.width <= 0 || image.height <= 0) return {};
  // The first row is settled before the count, whose limit depends on it: in an image 200 high,
  // row 190 with 20 rows asked for leaves 10.
  first_row_px = std::clamp(first_row_px, 0, image.height - 1);
  rows_px = std::clamp(rows_px, 1, image.height - first_row_px);
  // Indexes are single bytes, so a list of more than 256 colours is set aside for the sixteen,
  // just as an empty one is.
  const bool own_colors = !colors.empty() && colors.size() <= 256;
  const std::vector<pc::Rgb> palette_colors =
      own_colors ? colors : std::vector<pc::Rgb>(pc::kColors.begin(), pc::kColors.end());
  // Sizes and positions in 64 bits: the products of pixel sizes overflow an int long
  // before the allocation fails.
  const auto width = static_cast<std::size_t>(image.width);
  std::vector<unsigned char> indexed(width * static_cast<std::size_t>(rows_px));
  // Colour and index start as a matching pair, so a first pixel of that colour needs no lookup.
  pc::Rgb last = palette_colors.front();
  std::uint8_t last_index = 0;
  // Each colour looked up once: a composite monitor's picture has thousands.
  std::unordered_map<std::uint32_t, std::uint8_t> looked_up;
  for (std::size_t i = 0; i < indexed.size(); ++i) {
    const pc::Rgb pixel = image.pixels[static_cast<std::size_t>(first_row_px) * width + i];
    if (!(pixel == last)) {
      last = pixel;
      const std::uint32_t key = static_cast<std::uint32_t>(pixel.r << 16 | pixel.g << 8 | pixel.b);
      const auto [at, fresh] = looked_up.try_emplace(key, 0);
      // The 0 put in by try_emplace only holds the place until the search fills it.
      if (fresh) at->second = own_colors ? color_index(palette_colors, pixel) : nearest_color(pixel);
      last_index = at->second;
    }
    indexed[i] = last_index;
  }
  std::vector<unsigned char> palette(3 * palette_colors.size());
  for (std::size_t i = 0; i < palette_colors.size(); ++i) {
    palette[3 * i] = palette_colors[i].r;
    palette[3 * i + 1] = palette_colors[i].g;
    palette[3 * i + 2] = palette_colors[i].b;
  }
  std::string out;
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  // Both pointers start null and the second is made only if the first was, so the cleanup below
  // releases just what exists.
  if (SIXEL_SUCCEEDED(sixel_output_new(&output, append_output, &out, nullptr)) &&
      SIXEL_SUCCEEDED(sixel_dither_new(&dither, static_cast<int>(palette_colors.size()), nullptr))) {
    sixel_dither_set_palette(dither, palette.data());
    sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    // A failed encoding may already have appended bytes; half an image must not reach the
    // terminal.
    if (SIXEL_FAILED(sixel_encode(indexed.data(), image.width, rows_px, 8, dither, output)))
      out.clear();
  }
  if (dither) sixel_dither_unref(dither);
  if (output) sixel_output_unref(output);
  return out;
}

std::string encode_kitty_picture(const pc::Image& picture, const KittyPlacement& placement) {
  const auto* rgb = reinterpret_cast<const Bytef*>(picture.pixels.data());
  const uLong rgb_bytes = static_cast<uLong>(picture.pixels.size() * sizeof(pc::Rgb));
  // The worst-case size goes in, and compress2 replaces it with the size actually used.
  uLongf packed_bytes = compressBound(rgb_bytes);
  std::vector<unsigned char> packed(packed_bytes);
  if (compress2(packed.data(), &packed_bytes, rgb, rgb_bytes, Z_DEFAULT_COMPRESSION) != Z_OK) return {};
  packed.resize(packed_bytes);
  const std::string payload = base64(packed);

  std::string out;
  for (std::size_t at = 0; at < payload.size() || at == 0; at += kKittyChunkBytes) {
    // A payload of 10000 goes out as 4096, 4096 and 1808 characters, marked m=1, m=1, m=0. One of
    // exactly 4096 is already last, so no empty chunk follows.
    const bool last = at + kKittyChunkBytes >= payload.size();
    out += "\x1b_G";
    if (at == 0) {
      // Only the first chunk describes the image. q=2 silences the terminal's replies, which would
      // otherwise arrive among the keys.
      out += "a=T,q=2,C=1,f=24,o=z,i=" + std::to_string(placement.image_id) +
             ",s=" + std::to_string(picture.width) + ",v=" + std::to_string(picture.height) + ',';
      if (placement.columns > 0 && placement.rows > 0)
        out += "c=" + std::to_string(placement.columns) + ",r=" + std::to_string(placement.rows) + ',';
      if (placement.z_index != 0) out += "z=" + std::to_string(placement.z_index) + ',';
      if (placement.x_offset_px != 0) out += "X=" + std::to_string(placement.x_offset_px) + ',';
      if (placement.y_offset_px != 0) out += "Y=" + std::to_string(placement.y_offset_px) + ',';
    }
    out += last ? "m=0;" : "m=1;";
    out += payload.substr(at, kKittyChunkBytes);
    out += "\x1b\\";
    if (payload.empty()) break;
  }
  return out;
}

std::string kitty_delete_picture(int image_id) {
  return "\x1b_Ga=d,d=I,i=" + std::to_string(image_id) + ",q=2\x1b\\";
}

}  // namespace host::terminal
