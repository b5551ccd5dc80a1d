/*
 * Decodes pixels and text cells from the adapter's memory; the setters store register state and
 * advance one shared generation count.
 */
#include "host/adapter.hpp"

namespace host {

std::uint8_t ColorGraphicsAdapter::pixel(int x, int y) const {
  return static_cast<std::uint8_t>((memory_[pixel_offset(x, y)] >> pixel_shift(x)) & 3);
}

ColorGraphicsAdapter::Cell ColorGraphicsAdapter::cell(int row, int column) const {
  // Two bytes a cell, counted from zero: with 80 columns, row 1, column 2 starts at byte 164.
  const std::size_t at = static_cast<std::size_t>(2 * (row * text_columns() + column));
  return {memory_[at], memory_[at + 1]};
}

void ColorGraphicsAdapter::set_mode_register(std::uint8_t mode) {
  mode_ = mode;
  ++generation_;
}

void ColorGraphicsAdapter::set_color_select(ColorSelect select) {
  color_select_ = select;
  ++generation_;
}

void ColorGraphicsAdapter::set_cursor_shape(CursorShape shape) {
  cursor_shape_ = shape;
  ++generation_;
}

void ColorGraphicsAdapter::set_cursor_position(int row, int column) {
  // An unmoved cursor keeps the generation; the other setters advance it even for an equal value.
  if (row == cursor_row_ && column == cursor_column_) return;
  cursor_row_ = row;
  cursor_column_ = column;
  ++generation_;
}

}  // namespace host
