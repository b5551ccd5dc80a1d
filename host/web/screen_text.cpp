/*
 * Turns the adapter's current picture into one string a row, from the character codes in text
 * modes and by matching pixels against the font in four-colour graphics. Both cell readers answer
 * with a blank for what they can't name, so later characters keep their columns.
 */
#include "host/web/screen_text.hpp"

#include <cstdint>

namespace host::web {
namespace {

constexpr char kFirstPrintable = ' ';
constexpr char kLastPrintable = '~';

// The character whose glyph the graphics cell shows, or a blank.
char graphics_cell(const pc::ColorGraphicsAdapter& adapter, int row, int column) {
  pc::Glyph cell{};
  for (int line = 0; line < 8; ++line) {
    std::uint8_t bits = 0;
    for (int x = 0; x < 8; ++x) {
      const std::uint8_t value = adapter.pixel(column * 8 + x, row * 8 + line);
      if (value != 0 && value != 3) return ' ';
      // The leftmost pixel ends in the top bit: 0 3 3 0 0 0 0 0 gives 0x60.
      bits = static_cast<std::uint8_t>(bits << 1 | (value == 3 ? 1 : 0));
    }
    cell[static_cast<std::size_t>(line)] = bits;
  }
  const pc::Font& font = adapter.font();
  for (char c = kFirstPrintable; c <= kLastPrintable; ++c) {
    if (font[static_cast<std::uint8_t>(c)] == cell) return c;
  }
  return ' ';
}

char text_cell(const pc::ColorGraphicsAdapter& adapter, int row, int column) {
  const auto code = static_cast<char>(adapter.cell(row, column).code);
  // Codes from 0x80 up fail one of the two bounds, whether char is signed or not.
  return code >= kFirstPrintable && code <= kLastPrintable ? code : ' ';
}

}  // namespace

std::vector<std::string> screen_text(const pc::ColorGraphicsAdapter& adapter) {
  std::vector<std::string> rows;
  const bool graphics = adapter.is_four_color_graphics();
  // The two-colour mode shows no text that the tool writes.
  if (adapter.is_graphics() && !graphics) {
    return std::vector<std::string>(pc::ColorGraphicsAdapter::kRows);
  }
  for (int row = 0; row < pc::ColorGraphicsAdapter::kRows; ++row) {
    std::string line;
    for (int column = 0; column < adapter.text_columns(); ++column) {
      line += graphics ? graphics_cell(adapter, row, column) : text_cell(adapter, row, column);
    }
    // In a blank row npos + 1 wraps to 0, which erases the whole line.
    line.erase(line.find_last_not_of(' ') + 1);
    rows.push_back(std::move(line));
  }
  return rows;
}

}  // namespace host::web
