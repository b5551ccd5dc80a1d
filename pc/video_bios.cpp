/*
 * Carries out video services by writing display memory directly and by setting the adapter's
 * registers. Most of the drawing splits by mode: a text cell is a character byte followed by an
 * attribute byte, while four-colour graphics works on 8 x 8 pixel cells; a graphics mode that is
 * not four-colour is cleared on a mode switch but otherwise left undrawn. Scrolling is put
 * together from a row copy and a row fill. Cursor position and colour select live in the adapter
 * and are read back from there when needed.
 */
#include "pc/video_bios.hpp"

#include <algorithm>

namespace pc {
namespace {

constexpr int kCellPixels = 8;

}  // namespace

void VideoBios::set_mode(std::uint8_t mode) {
  if (mode > 7) return;
  // The register comes first, so that the choice of blanks below is made for the new mode and not
  // for the one being left.
  adapter_.set_mode_register(mode);
  auto memory = adapter_.memory_for_write();
  if (adapter_.is_graphics()) {
    std::fill(memory.begin(), memory.end(), std::uint8_t{0});
  } else {
    for (std::size_t at = 0; at < memory.size(); at += 2) {
      memory[at] = ' ';
      memory[at + 1] = 0x07;
    }
  }
  adapter_.set_color_select(ColorSelect{});
  adapter_.set_cursor_position(0, 0);
}

void VideoBios::set_cursor_shape(std::uint8_t start_line, std::uint8_t end_line) {
  adapter_.set_cursor_shape({static_cast<std::uint8_t>(start_line & 0x1F),
                             static_cast<std::uint8_t>(end_line & 0x1F), (start_line & 0x20) != 0});
}

void VideoBios::set_cursor_position(int row, int column) {
  adapter_.set_cursor_position(row, column);
}

void VideoBios::scroll_up(int lines, int top, int left, int bottom, int right, std::uint8_t fill) {
  const int columns = adapter_.text_columns();
  // Each far edge is clamped against its near edge, so the window is never empty: top 10 with
  // bottom 5 becomes the single row 10.
  top = std::clamp(top, 0, ColorGraphicsAdapter::kRows - 1);
  bottom = std::clamp(bottom, top, ColorGraphicsAdapter::kRows - 1);
  left = std::clamp(left, 0, columns - 1);
  right = std::clamp(right, left, columns - 1);
  const int height = bottom - top + 1;
  // With nothing left to keep, the window is only filled. Without this exit the last fill would
  // start above the window: height 5 and 7 lines would begin it at top - 2.
  if (lines <= 0 || lines >= height) {
    fill_cell_rows(top, bottom, left, right, fill);
    return;
  }
  // Going downwards, each source row is read before it is overwritten. For rows 5 to 10 and 2
  // lines, row 7 goes to 5 and so on until 10 goes to 8; then rows 9 and 10 are filled.
  for (int row = top; row + lines <= bottom; ++row)
    copy_cell_row(row, row + lines, left, right);
  fill_cell_rows(bottom - lines + 1, bottom, left, right, fill);
}

// Draws at the adapter's cursor and leaves it there, so a caller writing a string has to move the
// cursor between characters.
void VideoBios::write_char(std::uint8_t code, std::uint8_t attribute) {
  const int row = adapter_.cursor_row();
  const int column = adapter_.cursor_column();
  auto memory = adapter_.memory_for_write(row * kCellPixels, row * kCellPixels + kCellPixels - 1);
  if (!adapter_.is_graphics()) {
    // Two bytes a cell: with 40 columns, row 1, column 3 starts at 2 * 43 = 86.
    const std::size_t at = static_cast<std::size_t>(2 * (row * adapter_.text_columns() + column));
    memory[at] = code;
    memory[at + 1] = attribute;
    return;
  }
  if (!adapter_.is_four_color_graphics()) return;
  const Glyph& glyph = adapter_.font()[code];
  const std::uint8_t color = attribute & 3;
  for (int dy = 0; dy < kCellPixels; ++dy) {
    for (int dx = 0; dx < kCellPixels; ++dx) {
      // Bit 7 of a glyph byte is the leftmost pixel, so 0xC0 lights dx 0 and 1. Unlit pixels are
      // written as 0, which erases the previous character.
      const bool lit = (glyph[static_cast<std::size_t>(dy)] & (0x80 >> dx)) != 0;
      ColorGraphicsAdapter::set_pixel(memory, column * kCellPixels + dx, row * kCellPixels + dy,
                                      lit ? color : std::uint8_t{0});
    }
  }
}

void VideoBios::set_color_palette(std::uint8_t selector, std::uint8_t value) {
  ColorSelect select = adapter_.color_select();
  if (selector == 0) {
    // Only the selector's own bits are replaced: 0x30 with value 0x0F becomes 0x2F, keeping the
    // palette bit.
    select.value = static_cast<std::uint8_t>((select.value & ~0x1F) | (value & 0x1F));
  } else if (selector == 1) {
    select.value = static_cast<std::uint8_t>((select.value & ~0x20) | ((value & 1) << 5));
  } else {
    return;
  }
  adapter_.set_color_select(select);
}

void VideoBios::fill_cell_rows(int top, int bottom, int left, int right, std::uint8_t fill) {
  auto memory = adapter_.memory_for_write(top * kCellPixels, bottom * kCellPixels + kCellPixels - 1);
  if (!adapter_.is_graphics()) {
    const int columns = adapter_.text_columns();
    for (int row = top; row <= bottom; ++row) {
      for (int column = left; column <= right; ++column) {
        const std::size_t at = static_cast<std::size_t>(2 * (row * columns + column));
        memory[at] = ' ';
        memory[at + 1] = fill;
      }
    }
    return;
  }
  if (!adapter_.is_four_color_graphics()) return;
  // The upper bounds are exclusive, so that the last row and column are filled whole: rows 2 to 3
  // are y 16 to 31.
  for (int y = top * kCellPixels; y < (bottom + 1) * kCellPixels; ++y) {
    for (int x = left * kCellPixels; x < (right + 1) * kCellPixels; ++x) {
      ColorGraphicsAdapter::set_pixel(memory, x, y, fill);
    }
  }
}

// Only the target row is named as written, since the source row is just read. The two rows must
// differ, which scroll_up ensures by copying only when lines is at least 1.
void VideoBios::copy_cell_row(int to_row, int from_row, int left, int right) {
  auto memory =
      adapter_.memory_for_write(to_row * kCellPixels, to_row * kCellPixels + kCellPixels - 1);
  if (!adapter_.is_graphics()) {
    const int columns = adapter_.text_columns();
    const auto from = memory.begin() + 2 * (from_row * columns + left);
    std::copy(from, from + 2 * (right - left + 1), memory.begin() + 2 * (to_row * columns + left));
    return;
  }
  if (!adapter_.is_four_color_graphics()) return;
  // Two bytes of display memory hold the eight pixels of one cell's scan line.
  for (int line = 0; line < kCellPixels; ++line) {
    // Offsets are worked out anew for each scan line, because the adapter keeps even and odd lines
    // in separate banks and a cell is not contiguous in memory.
    const std::size_t from = ColorGraphicsAdapter::pixel_offset(left * 8, from_row * 8 + line);
    const std::size_t to = ColorGraphicsAdapter::pixel_offset(left * 8, to_row * 8 + line);
    const auto bytes = static_cast<std::ptrdiff_t>(2 * (right - left + 1));
    std::copy(memory.begin() + static_cast<std::ptrdiff_t>(from),
              memory.begin() + static_cast<std::ptrdiff_t>(from) + bytes,
              memory.begin() + static_cast<std::ptrdiff_t>(to));
  }
}

}  // namespace pc
