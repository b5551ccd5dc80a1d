/*
 * Holds the adapter's memory and registers and tracks which scan lines changed, so that a
 * front-end can redraw just those. A change raises generation_ and stamps the new count on the
 * lines it touches, or on changed_all_at_ for the whole picture. A front-end keeps the Shown from
 * shown_now() and later passes it to changed_lines_since, which compares the stamps with it.
 */
#include "pc/adapter.hpp"

#include <algorithm>
#include <atomic>

namespace pc {
namespace {

// Serial numbers of adapters, from 1: 0 stands for none.
std::uint64_t next_serial() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

}  // namespace

ColorGraphicsAdapter::ColorGraphicsAdapter() : serial_(next_serial()) {}

ColorGraphicsAdapter::ColorGraphicsAdapter(const ColorGraphicsAdapter& other)
    : serial_(next_serial()),
      memory_(other.memory_),
      mode_(other.mode_),
      color_select_(other.color_select_),
      cursor_shape_(other.cursor_shape_),
      cursor_row_(other.cursor_row_),
      cursor_column_(other.cursor_column_),
      generation_(other.generation_),
      line_changed_at_(other.line_changed_at_),
      changed_all_at_(other.changed_all_at_) {}

ColorGraphicsAdapter& ColorGraphicsAdapter::operator=(const ColorGraphicsAdapter& other) {
  if (this == &other) return *this;
  memory_ = other.memory_;
  mode_ = other.mode_;
  color_select_ = other.color_select_;
  cursor_shape_ = other.cursor_shape_;
  cursor_row_ = other.cursor_row_;
  cursor_column_ = other.cursor_column_;
  // Everything this adapter showed may be different now.
  generation_ = std::max(generation_, other.generation_);
  mark_all();
  return *this;
}

std::span<std::uint8_t, ColorGraphicsAdapter::kMemoryBytes>
ColorGraphicsAdapter::memory_for_write() {
  mark_all();
  return memory_;
}

std::span<std::uint8_t, ColorGraphicsAdapter::kMemoryBytes> ColorGraphicsAdapter::memory_for_write(
    int first_line, int last_line) {
  // Raised first, so the lines get a stamp newer than any Shown taken so far. The caller writes
  // afterwards and must do so before the next shown_now(), or the write goes unnoticed.
  ++generation_;
  mark_lines(first_line, last_line);
  return memory_;
}

void ColorGraphicsAdapter::mark_lines(int first_line, int last_line) {
  if (first_line > last_line) std::swap(first_line, last_line);
  first_line = std::max(first_line, 0);
  last_line = std::min(last_line, kPictureLines - 1);
  for (int line = first_line; line <= last_line; ++line)
    line_changed_at_[static_cast<std::size_t>(line)] = generation_;
}

void ColorGraphicsAdapter::mark_cursor_row() {
  if (is_graphics()) return;
  mark_lines(cursor_row_ * kLinesPerTextRow, cursor_row_ * kLinesPerTextRow + kLinesPerTextRow - 1);
}

ColorGraphicsAdapter::PictureLines ColorGraphicsAdapter::changed_lines_since(
    const Shown& shown) const {
  PictureLines lines;
  if (shown.adapter != serial_ || shown.generation < changed_all_at_ ||
      shown.generation > generation_) {
    lines.set();
    return lines;
  }
  if (shown.generation == generation_) return lines;
  // Strictly greater: with 5 shown, a line stamped 5 is already included and one stamped 6 is not.
  for (std::size_t line = 0; line < line_changed_at_.size(); ++line)
    lines[line] = line_changed_at_[line] > shown.generation;
  return lines;
}

std::uint8_t ColorGraphicsAdapter::pixel(int x, int y) const {
  return static_cast<std::uint8_t>((memory_[pixel_offset(x, y)] >> pixel_shift(x)) & 3);
}

ColorGraphicsAdapter::Cell ColorGraphicsAdapter::cell(int row, int column) const {
  const std::size_t at = static_cast<std::size_t>(2 * (row * text_columns() + column));
  return {memory_[at], memory_[at + 1]};
}

void ColorGraphicsAdapter::set_mode_register(std::uint8_t mode) {
  mode_ = mode;
  mark_all();
}

void ColorGraphicsAdapter::set_color_select(ColorSelect select) {
  color_select_ = select;
  mark_all();
}

void ColorGraphicsAdapter::set_cursor_shape(CursorShape shape) {
  cursor_shape_ = shape;
  // In graphics modes the count still moves, but no line is marked.
  ++generation_;
  mark_cursor_row();
}

void ColorGraphicsAdapter::set_cursor_position(int row, int column) {
  if (row == cursor_row_ && column == cursor_column_) return;
  ++generation_;
  // Marked before the assignments, which overwrite the old row; both rows share one new stamp.
  mark_cursor_row();
  cursor_row_ = row;
  cursor_column_ = column;
  mark_cursor_row();
}

}  // namespace pc
