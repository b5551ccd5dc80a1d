#include "host/window/surface_painter.hpp"

#include <algorithm>
#include <cstring>
#include <span>


namespace host::window {
namespace {

// Whether the surface's pixels are 32 bits of 8-bit channels, which the scaler blends in
// place; others are scaled as 0x00RRGGBB and converted pixel by pixel.
bool has_byte_channels(const SDL_PixelFormat& format) {
  return format.BytesPerPixel == 4 && format.Rloss == 0 && format.Gloss == 0 && format.Bloss == 0;
}

void fill(SDL_Surface& surface, int x, int y, int w, int h, Uint32 pixel) {
  if (w <= 0 || h <= 0) return;
  const SDL_Rect rect{x, y, w, h};
  SDL_FillRect(&surface, &rect, pixel);
}

// Fills the band between an outer and an inner rectangle.
void fill_around(SDL_Surface& surface, const picture::Rect& outer, const picture::Rect& inner,
                 Uint32 pixel) {
  fill(surface, outer.x, outer.y, outer.w, inner.y - outer.y, pixel);
  fill(surface, outer.x, inner.y + inner.h, outer.w, outer.y + outer.h - inner.y - inner.h, pixel);
  fill(surface, outer.x, inner.y, inner.x - outer.x, inner.h, pixel);
  fill(surface, inner.x + inner.w, inner.y, outer.x + outer.w - inner.x - inner.w, inner.h, pixel);
}

}  // namespace

Painted SurfacePainter::paint(SDL_Surface& surface, const pc::ColorGraphicsAdapter& adapter,
                              const pc::Monitor& monitor, bool with_cursor, bool whole) {
  const pc::Rgb border = pc::border_color(adapter, monitor);
  const picture::ScreenLayout layout = picture::layout_screen(surface.w, surface.h);
  const SDL_PixelFormat& format = *surface.format;
  whole = whole || layout != last_layout_ || border != last_border_ ||
          pc::picture_width(adapter, monitor) != picture_.image().width;
  // The surface's own pixels where the scaler can blend them in place; others are
  // scaled as 0x00RRGGBB and converted pixel by pixel.
  packed_in_place_ = has_byte_channels(format);
  picture_.set_monitor(monitor);
  picture_.set_format(packed_in_place_ ? pc::PackedFormat{format.Rshift, format.Gshift,
                                                          format.Bshift, format.Amask}
                                       : pc::PackedFormat{});
  // Only the scan lines that changed are rendered again, and of those only the ones that
  // differ are scaled and painted.
  if (whole) picture_.invalidate();
  picture_.update(adapter, with_cursor);

  if (whole) paint_frame(surface, border, layout);
  Painted painted{whole, paint_picture(surface, layout.picture)};
  last_border_ = border;
  last_layout_ = layout;
  return painted;
}

void SurfacePainter::paint_frame(SDL_Surface& surface, pc::Rgb border,
                                 const picture::ScreenLayout& layout) {
  const picture::Rect whole{0, 0, surface.w, surface.h};
  fill_around(surface, whole, layout.frame, SDL_MapRGB(surface.format, 0, 0, 0));
  fill_around(surface, layout.frame, layout.picture,
              SDL_MapRGB(surface.format, border.r, border.g, border.b));
}

std::optional<SDL_Rect> SurfacePainter::paint_picture(SDL_Surface& surface,
                                                      const picture::Rect& area) {
  const pc::PixelImage<std::uint32_t>& image = picture_.image();
  const auto& changed_rows = picture_.changed_rows();
  if (image.width != taps_width_ || area != taps_picture_ || column_taps_.empty()) {
    column_taps_ = picture::sharp_taps(image.width, area.w);
    row_taps_ = picture::sharp_taps(image.height, area.h);
    row_.assign(static_cast<std::size_t>(area.w), 0);
    taps_width_ = image.width;
    taps_picture_ = area;
  }
  const SDL_PixelFormat& format = *surface.format;
  const bool in_place = packed_in_place_;
  // Only the part of the picture inside the surface; the layout keeps it inside anyway.
  const int left = std::max(0, -area.x);
  const int right = std::min(area.w, surface.w - area.x);
  if (right <= left) return std::nullopt;
  const auto columns =
      std::span(column_taps_)
          .subspan(static_cast<std::size_t>(left), static_cast<std::size_t>(right - left));
  const int bytes = format.BytesPerPixel;
  int first_row = -1, last_row = -1;
  for (int y = 0; y < area.h; ++y) {
    const int out_y = area.y + y;
    const picture::Tap& tap = row_taps_[static_cast<std::size_t>(y)];
    const bool dirty = changed_rows[static_cast<std::size_t>(tap.first)] ||
                       (tap.second_weight != 0 && changed_rows[static_cast<std::size_t>(tap.second)]);
    if (out_y < 0 || out_y >= surface.h || !dirty) continue;
    auto* line = static_cast<std::uint8_t*>(surface.pixels) + out_y * surface.pitch +
                 (area.x + left) * bytes;
    if (in_place) {
      // Most output rows repeat the one above.
      if (last_row == out_y - 1 && y > 0 && tap == row_taps_[static_cast<std::size_t>(y - 1)]) {
        std::memcpy(line, line - surface.pitch, static_cast<std::size_t>(right - left) * 4);
      } else {
        picture::scale_row(image.pixels, image.width, columns, tap,
                           std::span(reinterpret_cast<std::uint32_t*>(line), columns.size()));
      }
    } else {
      picture::scale_row(image.pixels, image.width, columns, tap,
                         std::span(row_).first(columns.size()));
      for (std::size_t x = 0; x < columns.size(); ++x) {
        const std::uint32_t c = row_[x];
        const Uint32 pixel = SDL_MapRGB(&format, static_cast<Uint8>(c >> 16),
                                        static_cast<Uint8>(c >> 8), static_cast<Uint8>(c));
        std::memcpy(line + x * static_cast<std::size_t>(bytes), &pixel,
                    static_cast<std::size_t>(std::min(bytes, 4)));
      }
    }
    if (first_row < 0) first_row = out_y;
    last_row = out_y;
  }
  if (first_row < 0) return std::nullopt;
  return SDL_Rect{area.x + left, first_row, right - left, last_row - first_row + 1};
}

}  // namespace host::window
