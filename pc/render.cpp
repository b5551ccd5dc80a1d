/*
 * Turns the adapter's memory and registers into pictures, one scan line at a time. A line is first
 * rendered as colour numbers, by one of three routines chosen by mode, and the monitor's colours
 * are applied afterwards. A whole picture is made afresh this way. The kept picture repeats the
 * work just for lines that may have changed, lays the cursor over the colour numbers, and compares
 * the result with the pixels it already holds.
 */
#include "pc/render.hpp"

#include <algorithm>

namespace pc {
namespace {

constexpr int kCell = 8;

// Four pixels share a byte, two bits each, the leftmost in the top bits: 0x1B gives values 0, 1,
// 2, 3. Pixels are written four a step, so the size of `out` must be a multiple of 4.
void render_four_color_line(const ColorGraphicsAdapter& adapter, int y,
                            std::span<std::uint8_t> out) {
  const ColorSelect select = adapter.color_select();
  std::array<std::uint8_t, 4> shades{};
  for (std::uint8_t value = 0; value < 4; ++value)
    shades[value] = graphics_color(select, value);
  const auto memory = adapter.memory();
  const std::size_t line = ColorGraphicsAdapter::pixel_offset(0, y);
  for (std::size_t x = 0; x < out.size(); x += 4) {
    const std::uint8_t byte = memory[line + x / 4];
    out[x] = shades[(byte >> 6) & 3];
    out[x + 1] = shades[(byte >> 4) & 3];
    out[x + 2] = shades[(byte >> 2) & 3];
    out[x + 3] = shades[byte & 3];
  }
}

// Eight pixels share a byte, the leftmost in bit 7: x = 10 tests mask 0x20 of the line's second
// byte. Lit pixels take the colour select's background() number, clear ones 0.
void render_two_color_line(const ColorGraphicsAdapter& adapter, int y,
                           std::span<std::uint8_t> out) {
  const std::uint8_t on = adapter.color_select().background();
  const auto memory = adapter.memory();
  const std::size_t line = ColorGraphicsAdapter::pixel_offset(0, y);
  for (std::size_t x = 0; x < out.size(); ++x) {
    const std::uint8_t byte = memory[line + x / 8];
    const bool lit = (byte & (0x80 >> (x & 7))) != 0;
    out[x] = lit ? on : std::uint8_t{0};
  }
}

void render_text_line(const ColorGraphicsAdapter& adapter, int y, std::span<std::uint8_t> out) {
  const Font& font = adapter.font();
  const int columns = adapter.text_columns();
  const int row = y / kCell;
  const auto glyph_line = static_cast<std::size_t>(y % kCell);
  for (int column = 0; column < columns; ++column) {
    const auto cell = adapter.cell(row, column);
    const auto fg = static_cast<std::uint8_t>(cell.attribute & 0x0F);
    // The top attribute bit marks blinking and is masked off, so 0x9E gives character colour 14 on
    // background 1.
    const auto bg = static_cast<std::uint8_t>((cell.attribute >> 4) & 0x07);
    const std::uint8_t bits = font[cell.code][glyph_line];
    for (int dx = 0; dx < kCell; ++dx) {
      const bool lit = (bits & (0x80 >> dx)) != 0;
      out[static_cast<std::size_t>(column * kCell + dx)] = lit ? fg : bg;
    }
  }
}

}  // namespace

int picture_width(const ColorGraphicsAdapter& adapter) {
  const bool wide = adapter.mode() == 6 || (!adapter.is_graphics() && adapter.text_columns() == 80);
  return wide ? 640 : 320;
}

void render_picture_line(const ColorGraphicsAdapter& adapter, int y, std::span<std::uint8_t> out) {
  if (adapter.is_four_color_graphics()) {
    render_four_color_line(adapter, y, out);
  } else if (adapter.is_graphics()) {
    render_two_color_line(adapter, y, out);
  } else {
    render_text_line(adapter, y, out);
  }
}

Image render_picture(const ColorGraphicsAdapter& adapter, const Monitor& monitor) {
  Image image;
  // The image has the monitor's width but the colour buffer the adapter's: on a composite-fed
  // monitor 320 colour numbers can become 640 dots.
  image.width = picture_width(adapter, monitor);
  image.height = kPictureHeight;
  image.pixels.resize(static_cast<std::size_t>(image.width * image.height));
  std::vector<std::uint8_t> colors(static_cast<std::size_t>(picture_width(adapter)));
  const LineFrame frame = line_frame(adapter);
  for (int y = 0; y < image.height; ++y) {
    render_picture_line(adapter, y, colors);
    monitor.show_line(colors, frame, image.row(y));
  }
  return image;
}

Rgb border_color(const ColorGraphicsAdapter& adapter, const Monitor& monitor) {
  const LineFrame frame = line_frame(adapter);
  return monitor.solid(frame.border, frame.burst);
}

std::optional<CursorBar> cursor_bar(const ColorGraphicsAdapter& adapter) {
  const auto shape = adapter.cursor_shape();
  if (adapter.is_graphics() || shape.hidden) return std::nullopt;
  const int cell_lines = adapter.mode() == 7 ? 14 : kCell;
  CursorBar bar;
  bar.row = adapter.cursor_row();
  bar.column = adapter.cursor_column();
  // Must come before the cell is read for its colour, since the cursor can stand off the grid.
  if (bar.row < 0 || bar.row >= ColorGraphicsAdapter::kRows || bar.column < 0 ||
      bar.column >= adapter.text_columns()) {
    return std::nullopt;
  }
  bar.color = static_cast<std::uint8_t>(adapter.cell(bar.row, bar.column).attribute & 0x0F);
  const int start = shape.start_line & 0x1F;
  const int end = shape.end_line & 0x1F;
  for (int line = 0; line < cell_lines; ++line) {
    // A start below the end wraps round the cell, as the adapter shows it.
    const bool lit = start <= end ? line >= start && line <= end : line >= start || line <= end;
    if (lit) bar.lit[static_cast<std::size_t>(line * kCell / cell_lines)] = true;
  }
  if (std::find(bar.lit.begin(), bar.lit.end(), true) == bar.lit.end()) return std::nullopt;
  return bar;
}

namespace {

void mark_text_row(ColorGraphicsAdapter::PictureLines& lines, int row) {
  for (int y = row * kCell; y < (row + 1) * kCell; ++y)
    lines.set(static_cast<std::size_t>(y));
}

}  // namespace

template <typename Pixel>
bool BasicKeptPicture<Pixel>::update(const ColorGraphicsAdapter& adapter, bool with_cursor) {
  // Compared before image_.width is overwritten below; a new width means no kept line can be
  // reused.
  const bool whole = whole_ || picture_width(adapter, monitor_) != image_.width;
  ColorGraphicsAdapter::PictureLines lines = adapter.changed_lines_since(shown_);
  // The row that held the cursor last time is redone even if its text is unchanged, or the old bar
  // would stay in the picture. This needs cursor_row_ before it is replaced.
  if (cursor_row_) mark_text_row(lines, *cursor_row_);
  const std::optional<CursorBar> cursor =
      with_cursor && !adapter.is_graphics() ? cursor_bar(adapter) : std::nullopt;
  if (cursor) mark_text_row(lines, cursor->row);
  cursor_row_ = cursor ? std::optional<int>(cursor->row) : std::nullopt;
  // Moved on only after changed_lines_since has used the old value; the other way round, the
  // changes would be missed.
  shown_ = adapter.shown_now();
  with_cursor_ = with_cursor;
  whole_ = false;
  if (whole) {
    lines.set();
    image_.width = picture_width(adapter, monitor_);
    image_.height = kPictureHeight;
    image_.pixels.assign(static_cast<std::size_t>(image_.width * image_.height), Pixel{});
  }
  changed_.assign(static_cast<std::size_t>(image_.height), false);
  colors_.resize(static_cast<std::size_t>(picture_width(adapter)));
  line_.resize(static_cast<std::size_t>(image_.width));
  // An RGBI monitor shows each colour number as one pixel; a composite-fed one decodes
  // the line's dots.
  const bool decoding = monitor_.decodes_dots();
  std::array<Pixel, 16> palette{};
  if (decoding) {
    shown_line_.resize(static_cast<std::size_t>(image_.width));
  } else {
    for (std::uint8_t color = 0; color < 16; ++color)
      palette[color] = pixel(monitor_.solid(color));
  }
  const LineFrame frame = line_frame(adapter);
  bool any = false;
  for (int y = 0; y < image_.height; ++y) {
    if (!lines.test(static_cast<std::size_t>(y))) continue;
    render_picture_line(adapter, y, colors_);
    // The cursor goes in as colour numbers, before the monitor's conversion, so that a decoding
    // monitor treats it as part of the line's dots.
    if (cursor && y / kCell == cursor->row && cursor->lit[static_cast<std::size_t>(y % kCell)]) {
      std::fill_n(colors_.begin() + cursor->column * kCell, kCell, cursor->color);
    }
    if (decoding) {
      monitor_.show_line(colors_, frame, shown_line_);
      std::transform(shown_line_.begin(), shown_line_.end(), line_.begin(),
                     [this](Rgb c) { return pixel(c); });
    } else {
      // One pixel for each colour number: this relies on a monitor that doesn't decode dots
      // keeping the adapter's width.
      std::transform(colors_.begin(), colors_.end(), line_.begin(),
                     [&](std::uint8_t color) { return palette[color]; });
    }
    const std::span<Pixel> kept = image_.row(y);
    // A touched line can come out the same, as when a character is written over itself, and is
    // then not reported. On a whole redo the test is skipped, because the image was just filled
    // with blank pixels and a line equal to them must still count as changed.
    if (!whole && std::equal(line_.begin(), line_.end(), kept.begin())) continue;
    std::copy(line_.begin(), line_.end(), kept.begin());
    changed_[static_cast<std::size_t>(y)] = true;
    any = true;
  }
  return any;
}

// The template's update is defined in this file, so a further pixel type needs its own
// instantiation here.
template class BasicKeptPicture<Rgb>;
template class BasicKeptPicture<std::uint32_t>;

}  // namespace pc
