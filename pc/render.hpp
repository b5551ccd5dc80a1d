#pragma once

#include <array>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "pc/adapter.hpp"
#include "pc/colors.hpp"
#include "pc/monitor.hpp"

namespace pc {

// A 32-bit pixel of 8-bit channels: where each channel lies, and the bits always set (an
// opaque alpha). By default 0x00RRGGBB.
struct PackedFormat {
  int red_shift = 16, green_shift = 8, blue_shift = 0;
  std::uint32_t fixed_bits = 0;

  constexpr std::uint32_t pack(Rgb c) const {
    return static_cast<std::uint32_t>(c.r) << red_shift |
           static_cast<std::uint32_t>(c.g) << green_shift |
           static_cast<std::uint32_t>(c.b) << blue_shift | fixed_bits;
  }
  friend bool operator==(const PackedFormat&, const PackedFormat&) = default;
};

template <typename Pixel>
struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<Pixel> pixels;  // row by row, top row first

  Pixel at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  std::span<Pixel> row(int y) {
    return std::span(pixels).subspan(static_cast<std::size_t>(y * width),
                                     static_cast<std::size_t>(width));
  }
  std::span<const Pixel> row(int y) const {
    return std::span(pixels).subspan(static_cast<std::size_t>(y * width),
                                     static_cast<std::size_t>(width));
  }
};
using Image = PixelImage<Rgb>;

inline constexpr int kPictureHeight = ColorGraphicsAdapter::kPictureLines;

// The width of the picture in the adapter's mode: 320 or 640 pixels.
int picture_width(const ColorGraphicsAdapter& adapter);
// The width of the picture as the monitor shows it.
inline int picture_width(const ColorGraphicsAdapter& adapter, const Monitor& monitor) {
  return monitor.picture_width(picture_width(adapter));
}

// The picture as a monitor shows it, without the border. On an RGBI monitor (the default)
// one image pixel a display pixel (320 x 200, or 640 x 200 in the two-colour mode), text
// modes eight by eight pixels a cell (320 x 200 or 640 x 200); on a composite-fed monitor
// one image pixel a dot, 640 x 200 in every mode. Blinking text is shown in its visible
// phase; the display's own cursor is not drawn. Pixels are Rgb, or for a front-end that
// keeps the picture in its own pixels, 32-bit words (see PackedFormat).
Image render_picture(const ColorGraphicsAdapter& adapter, const Monitor& monitor = {});
// Scan line y (0-199) of the same picture as colour numbers (0-15), into `out` of
// picture_width pixels: what a front-end that keeps the picture redoes for the lines that
// changed.
void render_picture_line(const ColorGraphicsAdapter& adapter, int y, std::span<std::uint8_t> out);

// The colour of the border around the picture, as the monitor shows it.
Rgb border_color(const ColorGraphicsAdapter& adapter, const Monitor& monitor = {});

// The display's own cursor in a text mode as a monitor shows it: the scan lines of its
// shape across the cell, in the cell's character colour (0-15). A start line past the end
// line wraps round the cell: the lines from the start to the cell's last one and from its
// first one to the end are lit. The monochrome mode's cells are 14 lines high, so its
// shape is brought down to the 8 lines of the cells drawn here. None in a graphics mode,
// where the adapter shows no cursor, nor where the shape hides it, lights none of the
// cell's lines, or the cursor is off the grid. Every front-end shows the cursor so.
struct CursorBar {
  int row = 0, column = 0;
  std::uint8_t color = 0;
  std::array<bool, ColorGraphicsAdapter::kLinesPerTextRow> lit{};
};
std::optional<CursorBar> cursor_bar(const ColorGraphicsAdapter& adapter);

// The picture kept from frame to frame by a front-end that shows it: each update renders
// again only the scan lines that the adapter's record says changed (and the rows the
// cursor leaves or reaches), and of those keeps as changed only the ones that now differ.
// What it holds is always render_picture's picture on its monitor, with the cursor drawn
// in when asked, each colour as its pixel in the format (for 32-bit pixels).
template <typename Pixel>
class BasicKeptPicture {
 public:
  // Brings the picture up to date with the display; returns whether any line changed.
  bool update(const ColorGraphicsAdapter& adapter, bool with_cursor);
  // The next update renders every line and counts each as changed.
  void invalidate() { whole_ = true; }
  // The monitor, and the layout of 32-bit pixels, from the next update on, which then
  // redoes everything when they differ.
  void set_monitor(const Monitor& monitor) {
    if (monitor == monitor_) return;
    monitor_ = monitor;
    whole_ = true;
  }
  void set_format(const PackedFormat& format) {
    if (format == format_) return;
    format_ = format;
    whole_ = true;
  }
  const Monitor& monitor() const { return monitor_; }
  // Whether an update would find nothing to do.
  bool is_current(const ColorGraphicsAdapter& adapter, bool with_cursor) const {
    return !whole_ && adapter.shown_now() == shown_ && with_cursor == with_cursor_;
  }

  const PixelImage<Pixel>& image() const { return image_; }
  // The scan lines that the last update changed.
  const std::vector<bool>& changed_rows() const { return changed_; }

 private:
  Monitor monitor_;
  PackedFormat format_;
  PixelImage<Pixel> image_;
  ColorGraphicsAdapter::Shown shown_;
  bool with_cursor_ = false;
  std::optional<int> cursor_row_;  // the text row the cursor is drawn on
  bool whole_ = true;
  std::vector<std::uint8_t> colors_;  // a scan line as rendered now
  std::vector<Rgb> shown_line_;        // the same as the monitor shows it
  std::vector<Pixel> line_;            // the same in pixels
  std::vector<bool> changed_;

  Pixel pixel(Rgb c) const {
    if constexpr (std::is_same_v<Pixel, Rgb>) {
      return c;
    } else {
      return format_.pack(c);
    }
  }
};
using KeptPicture = BasicKeptPicture<Rgb>;

extern template class BasicKeptPicture<Rgb>;
extern template class BasicKeptPicture<std::uint32_t>;

}  // namespace pc
