// Display modes and colours.

#include "screen/screen.hpp"

namespace screen {
namespace {

// Changes the display mode, width and colours through the video calls and keeps display_ in step
// with what the adapter was told. set_screen_mode, set_width and set_colors check their arguments
// before they touch anything, and nothing after a raise_error call looks at the bad value again. A
// new screen mode goes through switch_mode, which resets colours and cursor, while set_width sets
// the mode itself so that the colours survive. The clear_attribute left by these steps is what
// clear_screen later fills with.
constexpr bool is_byte(std::int16_t value) {
  return value >= 0 && value <= 255;
}

constexpr std::uint8_t bios_mode_of(DisplayMode mode) {
  switch (mode) {
    case DisplayMode::graphics:
      return 4;
    case DisplayMode::text40:
      return 0;
    case DisplayMode::text80:
    case DisplayMode::launch:
      break;
  }
  return 2;
}

}  // namespace

void Screen::set_screen_mode(std::int16_t mode, Where where) {
  if (!is_byte(mode) || mode > 1) raise_error(ErrorCode::illegal_function_call, where);
  DisplayMode target = DisplayMode::graphics;
  // Mode 0 keeps the current width: with 40 columns it leads to text40 and BIOS mode 0, otherwise
  // to text80 and BIOS mode 2.
  if (mode == 0) target = display_.text_width == 40 ? DisplayMode::text40 : DisplayMode::text80;
  const std::uint8_t bios_mode = bios_mode_of(target);
  // Asking for the mode already set changes nothing, so the picture, colours and cursor stay.
  if (bios_mode == machine_.adapter().mode()) return;

  switch_mode(target, bios_mode);
}

void Screen::switch_mode(DisplayMode mode, std::uint8_t bios_mode) {
  video().set_mode(bios_mode);
  display_.display_mode = mode;
  // Read back only after set_mode, so that the width is the new mode's.
  display_.text_width = static_cast<std::uint8_t>(video().read_columns());
  display_.text_attribute = 7;
  // In graphics mode the fill value is pixel data, where 0 is the background; in text mode it is
  // an attribute, and 7 is light grey on black.
  display_.clear_attribute = mode == DisplayMode::graphics ? 0 : 7;
  // The mode switch leaves the adapter's colour select register at 0.
  display_.screen_background = 0;
  display_.screen_palette = 0;
  display_.bright_colors = false;
  display_.border_color = 0;
  display_.cursor_row = 1;
  display_.cursor_column = 1;
}

void Screen::set_width(std::int16_t columns, Where where) {
  if (!is_byte(columns)) raise_error(ErrorCode::illegal_function_call, where);
  // Stands before the mode checks, so the present width is accepted even in a mode whose width
  // cannot change.
  if (columns == display_.text_width) return;
  // The 320 x 200 graphics mode has no 80-column form, and the monochrome mode no
  // 40-column one.
  const std::uint8_t bios_mode = machine_.adapter().mode();
  if ((columns != 40 && columns != 80) || display_.display_mode == DisplayMode::graphics ||
      bios_mode > 3) {
    raise_error(ErrorCode::illegal_function_call, where);
  }
  // Modes 0 and 1 are the 40-column forms of modes 2 and 3.
  const auto new_mode = static_cast<std::uint8_t>(columns == 80 ? bios_mode + 2 : bios_mode - 2);
  // Taken before set_mode, which resets the register; afterwards the old colours could no longer
  // be read.
  const pc::ColorSelect colors = machine_.adapter().color_select();
  video().set_mode(new_mode);
  video().set_color_palette(0, colors.value);  // the colours stay as they were
  display_.display_mode = columns == 80 ? DisplayMode::text80 : DisplayMode::text40;
  display_.text_width = static_cast<std::uint8_t>(columns);
  display_.cursor_row = 1;
  display_.cursor_column = 1;
}

void Screen::set_colors(std::int16_t first, std::optional<std::int16_t> second,
                        std::optional<std::int16_t> third, Where where) {
  const auto bad = [](std::optional<std::int16_t> v) { return v && !is_byte(*v); };
  if (!is_byte(first) || bad(second) || bad(third)) {
    raise_error(ErrorCode::illegal_function_call, where);
  }

  if (display_.display_mode == DisplayMode::graphics) {
    // Graphics mode takes a background 0-15 and a palette 0 or 1, nothing more.
    if (first > 15 || (second && *second > 1) || third) {
      raise_error(ErrorCode::illegal_function_call, where);
    }
    const bool bright = bright_set_for(first);
    display_.screen_background = static_cast<std::uint8_t>(first);
    display_.bright_colors = bright;
    if (second) display_.screen_palette = static_cast<std::uint8_t>(*second);
    display_.clear_attribute = 0;
    // Bits 0-3 hold the background and bit 4 the bright set: background 1 is sent as 1, or as 17
    // with the bright set.
    video().set_color_palette(0, static_cast<std::uint8_t>(first + (bright ? 16 : 0)));
    if (second) video().set_color_palette(1, static_cast<std::uint8_t>(*second));
    return;
  }

  // Text modes: character colour, background and border; a colour left out stays.
  const std::uint8_t attribute = display_.text_attribute;
  const int character = first;
  const int background = second.value_or((attribute >> 4) & 7);
  const int border = third.value_or(display_.border_color);
  if (character > 31 || background > 15 || border > 15) {
    raise_error(ErrorCode::illegal_function_call, where);
  }
  // The attribute has three bits for the background and uses bit 7 for blinking. Character 20 on
  // background 9 gives 4 + 16 + 128 = 148; the rest of the 9 shows only in the 16 added to the
  // border value below.
  const auto new_attribute = static_cast<std::uint8_t>(character % 16 + 16 * (background % 8) +
                                                       (character >= 16 ? 128 : 0));
  display_.text_attribute = new_attribute;
  display_.clear_attribute = new_attribute;
  display_.border_color = static_cast<std::uint8_t>(border);
  video().set_color_palette(0, static_cast<std::uint8_t>(border + (background >= 8 ? 16 : 0)));
}

std::array<std::uint8_t, 3> palette_colors(int background, int palette) {
  // Builds the register value without touching the adapter: background 1 with palette 1 is 0x21,
  // or 0x31 with the bright set.
  const pc::ColorSelect select{static_cast<std::uint8_t>(
      (background & 0x0F) | (bright_set_for(background) ? 0x10 : 0) | (palette & 1) << 5)};
  return {pc::graphics_color(select, 1), pc::graphics_color(select, 2),
          pc::graphics_color(select, 3)};
}

void Screen::clear_screen() {
  // Scrolling by 0 lines blanks the whole window. Rows and columns count from 0 here, but from 1
  // in display_.
  video().scroll_up(0, 0, 0, 24, display_.text_width - 1, display_.clear_attribute);
  display_.cursor_row = 1;
  display_.cursor_column = 1;
}

}  // namespace screen
