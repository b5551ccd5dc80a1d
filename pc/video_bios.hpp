#pragma once

#include <cstdint>

#include "pc/adapter.hpp"

namespace pc {

// The video services of the BIOS (interrupt 10h) on the adapter. Rows and columns count
// from 0, as the BIOS counts them; only display page 0 exists.
class VideoBios {
 public:
  explicit VideoBios(ColorGraphicsAdapter& adapter) : adapter_(adapter) {}

  // Service 00h: switch to a mode 0-7 and clear the whole screen (blanks in attribute 7,
  // or every pixel 0). The colour select register goes to 0 and the cursor to the top left;
  // the cursor shape stays as it was. Other modes are ignored.
  void set_mode(std::uint8_t mode);
  // Service 0Fh.
  std::uint8_t read_mode() const { return adapter_.mode(); }
  int read_columns() const { return adapter_.text_columns(); }

  // Service 01h: scan lines start_line to end_line of the cell; bit 5 of start_line hides
  // the cursor.
  void set_cursor_shape(std::uint8_t start_line, std::uint8_t end_line);
  // Service 02h.
  void set_cursor_position(int row, int column);
  // Service 06h: scroll the window up by `lines` text rows, filling the rows that come in
  // with `fill` (an attribute in text modes, a pixel value in graphics modes); 0 lines
  // blanks the whole window.
  void scroll_up(int lines, int top, int left, int bottom, int right, std::uint8_t fill);
  // Service 09h with a count of 1: the character at the cursor. In graphics mode the two
  // low bits of the attribute are the colour, and the whole 8 x 8 cell is rewritten.
  void write_char(std::uint8_t code, std::uint8_t attribute);
  // Service 0Bh. Selector 0: background and bright set (graphics) or border (text) from
  // bits 0-4 of value; selector 1: the palette from bit 0 of value.
  void set_color_palette(std::uint8_t selector, std::uint8_t value);

 private:
  void fill_cell_rows(int top, int bottom, int left, int right, std::uint8_t fill);
  void copy_cell_row(int to_row, int from_row, int left, int right);

  ColorGraphicsAdapter& adapter_;
};

}  // namespace pc
