#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>

#include "pc/colors.hpp"
#include "pc/font.hpp"

namespace pc {

// The Color/Graphics Adapter: its 16 KiB of display memory, its mode, its colour select
// register and its cursor. The video services change it; the front-ends only read it.
//
// Text modes: cell (row, column) is the byte pair at 2 x (row x columns + column),
// character code then attribute. Graphics modes: 80 bytes a scan line, even lines from
// offset 0000h, odd lines from 2000h; in the four-colour mode two bits a pixel, four
// pixels a byte, the leftmost pixel in the two high bits.
class ColorGraphicsAdapter {
 public:
  static constexpr std::size_t kMemoryBytes = 16 * 1024;
  static constexpr int kRows = 25;
  static constexpr int kGraphicsWidth = 320;
  static constexpr int kGraphicsHeight = 200;

  struct CursorShape {
    std::uint8_t start_line = 6;
    std::uint8_t end_line = 7;
    bool hidden = false;
  };

  struct Cell {
    std::uint8_t code;
    std::uint8_t attribute;
  };

  // BIOS video mode 0-7: 0 and 1 40 x 25 text, 2 and 3 80 x 25 text, 4 and 5 320 x 200
  // in four colours, 6 640 x 200 in two, 7 80 x 25 monochrome text.
  std::uint8_t mode() const { return mode_; }
  int text_columns() const { return (mode_ <= 1 || mode_ == 4 || mode_ == 5) ? 40 : 80; }
  bool is_graphics() const { return mode_ >= 4 && mode_ <= 6; }
  bool is_four_color_graphics() const { return mode_ == 4 || mode_ == 5; }

  // The picture's scan lines, 0-199, in every mode: text row r shows on lines 8r to 8r + 7.
  static constexpr int kPictureLines = 200;
  static constexpr int kLinesPerTextRow = 8;
  using PictureLines = std::bitset<kPictureLines>;

  std::span<const std::uint8_t, kMemoryBytes> memory() const { return memory_; }
  // Writable display memory for a change that may show anywhere: every scan line counts as
  // changed.
  std::span<std::uint8_t, kMemoryBytes> memory_for_write();
  // Writable display memory for a change that shows only on scan lines first_line to
  // last_line (in either order, clamped to the picture); only they count as changed.
  std::span<std::uint8_t, kMemoryBytes> memory_for_write(int first_line, int last_line);

  ColorSelect color_select() const { return color_select_; }
  CursorShape cursor_shape() const { return cursor_shape_; }
  int cursor_row() const { return cursor_row_; }        // from 0
  int cursor_column() const { return cursor_column_; }  // from 0
  const Font& font() const { return character_font(); }

  // Counts every change of what the display shows, so a front-end redraws only when
  // this has moved on.
  std::uint64_t generation() const { return generation_; }

  // What a front-end has shown: of which adapter, up to which change. The default one has
  // shown nothing.
  struct Shown {
    std::uint64_t adapter = 0;
    std::uint64_t generation = 0;
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  Shown shown_now() const { return {serial_, generation_}; }
  // The scan lines that may look different now from when `shown` was taken: those that a
  // write touched since; all of them after a change of mode or colours, or when `shown`
  // is of another adapter or of nothing. In text modes a move or change of the display's
  // cursor counts on the rows it leaves and reaches.
  PictureLines changed_lines_since(const Shown& shown) const;

  // Pixel value 0-3 of the four-colour graphics mode.
  std::uint8_t pixel(int x, int y) const;
  Cell cell(int row, int column) const;  // text modes, from 0

  // Register-level access for the video services.
  void set_mode_register(std::uint8_t mode);
  void set_color_select(ColorSelect select);
  void set_cursor_shape(CursorShape shape);
  void set_cursor_position(int row, int column);

  static constexpr std::size_t pixel_offset(int x, int y) {
    return static_cast<std::size_t>((y & 1) * 0x2000 + (y >> 1) * 80 + (x >> 2));
  }
  static constexpr int pixel_shift(int x) { return 6 - 2 * (x & 3); }
  // Sets one pixel of the four-colour mode in display memory; the byte's other three
  // pixels stay.
  static void set_pixel(std::span<std::uint8_t, kMemoryBytes> memory, int x, int y,
                        std::uint8_t value) {
    std::uint8_t& byte = memory[pixel_offset(x, y)];
    const int shift = pixel_shift(x);
    byte = static_cast<std::uint8_t>((byte & ~(3 << shift)) | ((value & 3) << shift));
  }

  ColorGraphicsAdapter();
  // A copy is another adapter: what was shown of the original says nothing about it.
  ColorGraphicsAdapter(const ColorGraphicsAdapter& other);
  ColorGraphicsAdapter& operator=(const ColorGraphicsAdapter& other);

 private:
  void mark_all() { changed_all_at_ = ++generation_; }
  void mark_lines(int first_line, int last_line);
  void mark_cursor_row();

  std::uint64_t serial_;
  std::array<std::uint8_t, kMemoryBytes> memory_{};
  std::uint8_t mode_ = 3;
  ColorSelect color_select_{};
  CursorShape cursor_shape_{};
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  std::uint64_t generation_ = 0;
  // The change that last touched each scan line, and the last one that touched them all.
  std::array<std::uint64_t, kPictureLines> line_changed_at_{};
  std::uint64_t changed_all_at_ = 0;
};

}  // namespace pc
