// Text output: the character writer, items, and the cursor.

#include <charconv>

#include "screen/screen.hpp"

namespace screen {
namespace {

// Puts characters, strings and integers on the screen and keeps the cursor. The print functions
// turn a value into text and pass it to write_item, which may first move to a new row and then
// sends each character through put_char. That either carries out a control code or draws the
// character and advances, and line_end scrolls when the cursor can go no lower. The cursor in
// display_ counts from 1 and is copied to the video side, which counts from 0, just before a
// character is drawn. The flag using_format_ links print_using to later integers until an item
// ends its line.
constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kFormFeed = 12;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kCursorRight = 28;
constexpr std::uint8_t kCursorLeft = 29;

// The last row that scrolls; row 25 below it never moves.
constexpr int kLastScrollingRow = 24;

std::string digits_of(std::int16_t value) {
  char buffer[8];
  // Widened to int before the sign changes, so -32768 gives 32768. At most five digits result,
  // which fit the buffer.
  const int magnitude = value < 0 ? -static_cast<int>(value) : value;
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
  // to_chars writes no terminating zero, so the end pointer sets the length.
  return std::string(buffer, result.ptr);
}

// A sign position (blank or minus), the digits, one blank.
std::string free_format(std::int16_t value) {
  return (value < 0 ? "-" : " ") + digits_of(value) + " ";
}

// The field "###": right-aligned in three positions, or a percent sign before a number
// that does not fit.
std::string field_format(std::int16_t value) {
  const std::string number = (value < 0 ? "-" : "") + digits_of(value);
  // The sign counts as a position: -12 just fits, while -123 has four characters and becomes
  // "%-123". Returning here also keeps the subtraction below from going under zero.
  if (number.size() > 3) return "%" + number;
  return std::string(3 - number.size(), ' ') + number;
}

}  // namespace

void Screen::put_char(std::uint8_t code) {
  switch (code) {
    case kBell:
      beep();
      return;
    // Either code does the full line end, so the two in a row move down twice.
    case kLineFeed:
    case kCarriageReturn:
      line_end();
      return;
    case kFormFeed:
      clear_screen();
      return;
    case kCursorRight:
      advance();
      return;
    case kCursorLeft:
      cursor_left();
      return;
    default:
      sync_bios_cursor();
      video().write_char(code, display_.text_attribute);
      advance();
      return;
  }
}

// Wraps as soon as the last column is filled, not at the next character, so filling row 24 scrolls
// at once.
void Screen::advance() {
  ++display_.cursor_column;
  if (display_.cursor_column > display_.text_width) line_end();
}

// From column 1 it goes to the end of the row above; at (1, 1) it does nothing.
void Screen::cursor_left() {
  if (display_.cursor_column > 1) {
    --display_.cursor_column;
  } else if (display_.cursor_row > 1) {
    --display_.cursor_row;
    display_.cursor_column = display_.text_width;
  }
}

void Screen::line_end() {
  display_.cursor_column = 1;
  if (display_.cursor_row < kLastScrollingRow) {
    ++display_.cursor_row;
    return;
  }
  // Corners count from 0: rows 0 to 23, which leaves out row 25.
  video().scroll_up(1, 0, 0, kLastScrollingRow - 1, display_.text_width - 1,
                    display_.clear_attribute);
  display_.cursor_row = kLastScrollingRow;
  ++scrolls_;
}

void Screen::sync_bios_cursor() {
  video().set_cursor_position(display_.cursor_row - 1, display_.cursor_column - 1);
}

// Both values are checked before either is stored, so a refused call leaves the cursor alone, and
// before narrowing, which would turn 256 into 0.
void Screen::locate(std::optional<std::int16_t> row, std::int16_t column, Where where) {
  const bool row_ok = !row || (*row >= 1 && *row <= 25);
  const bool column_ok = column >= 1 && column <= display_.text_width;
  if (!row_ok || !column_ok) raise_error(ErrorCode::illegal_function_call, where);
  if (row) display_.cursor_row = static_cast<std::uint8_t>(*row);
  display_.cursor_column = static_cast<std::uint8_t>(column);
}

void Screen::write_item(std::string_view item, bool fit_to_row, EndsLine ends_line) {
  const int cells_left = display_.text_width - display_.cursor_column + 1;
  // In column 1 a new row would give no more room, so a long item just wraps.
  if (fit_to_row && static_cast<int>(item.size()) > cells_left && display_.cursor_column != 1) {
    line_end();
  }
  for (const char c : item)
    put_char(static_cast<std::uint8_t>(c));
  if (ends_line == EndsLine::yes) put_char(kCarriageReturn);
}

// A string ignores the number format, but still drops it when it ends the line.
void Screen::print_string(std::string_view text, EndsLine ends_line) {
  write_item(text, true, ends_line);
  if (ends_line == EndsLine::yes) using_format_ = false;
}

void Screen::print_integer(std::int16_t value, EndsLine ends_line) {
  if (using_format_) {
    // Passing false lets a field split across two rows.
    write_item(field_format(value), false, ends_line);
  } else {
    write_item(free_format(value), true, ends_line);
  }
  if (ends_line == EndsLine::yes) using_format_ = false;
}

void Screen::print_using(std::string_view format, Where where) {
  if (format != "###") raise_error(ErrorCode::illegal_function_call, where);
  using_format_ = true;
}

Text Screen::blanks(std::int16_t count, Where where) {
  // Checked before the cast, which would turn -1 into a huge length.
  if (count < 0) raise_error(ErrorCode::illegal_function_call, where);
  return Text(static_cast<std::size_t>(count), ' ');
}

}  // namespace screen
