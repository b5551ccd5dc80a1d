#pragma once

// Test support: reads what a dump of the machine shows (pixels, text cells, characters
// drawn in graphics mode, tones) and builds expected pictures to compare it with.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/headless_session.hpp"
#include "host/key_script.hpp"

namespace app::testing {

using Json = nlohmann::json;

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 200;
inline constexpr int kRows = 25;

// What a cell of the graphics screen reads as when it shows no character: a drawing, or
// pixels in a value other than 3 on 0.
inline constexpr char kNotText = '\0';

// Runs the tool headless on `keys` (key-script syntax) and returns the dump.
inline Json run_keys(std::string_view keys, std::uint8_t launch_mode = 3) {
  return run_headless_session(host::KeyScript(std::string(keys)), launch_mode).dump;
}

// The font of a dump: 256 glyphs, eight rows each, the high bit of a row its left pixel.
using DumpGlyph = std::array<std::uint8_t, 8>;
using DumpFont = std::array<DumpGlyph, 256>;

inline DumpFont dump_font(const Json& dump) {
  DumpFont font{};
  for (std::size_t code = 0; code < font.size(); ++code) {
    const std::string hex = dump.at("font").at(code).get<std::string>();
    for (std::size_t row = 0; row < 8; ++row)
      font[code][row] = static_cast<std::uint8_t>(std::stoi(hex.substr(2 * row, 2), nullptr, 16));
  }
  return font;
}

// A graphics picture as the dump writes it: 200 rows of 320 characters '0' to '3'.
class Picture {
 public:
  Picture() : rows_(kHeight, std::string(kWidth, '0')) {}
  explicit Picture(const Json& pixels) : rows_(pixels.get<std::vector<std::string>>()) {}

  int at(int x, int y) const { return rows_[y][x] - '0'; }
  void set(int x, int y, int value) { rows_[y][x] = static_cast<char>('0' + value); }

  // The outline of the rectangle between two corners (inclusive).
  void outline(int x1, int y1, int x2, int y2, int value) {
    for (int x = x1; x <= x2; ++x) {
      set(x, y1, value);
      set(x, y2, value);
    }
    for (int y = y1; y <= y2; ++y) {
      set(x1, y, value);
      set(x2, y, value);
    }
  }

  // Text as graphics mode shows it from (row, column), counted from 1: each character
  // fills its 8 x 8 cell, its glyph in value 3 on value 0.
  void text(int row, int column, std::string_view text, const DumpFont& font) {
    for (const char ch : text) {
      const DumpGlyph& glyph = font[static_cast<unsigned char>(ch)];
      for (int dy = 0; dy < 8; ++dy) {
        for (int dx = 0; dx < 8; ++dx) {
          const bool lit = (glyph[dy] & (0x80 >> dx)) != 0;
          set(8 * (column - 1) + dx, 8 * (row - 1) + dy, lit ? 3 : 0);
        }
      }
      ++column;
    }
  }

  // How many pixels of the rectangle (inclusive corners) hold `value`.
  int count(int x1, int y1, int x2, int y2, int value) const {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        n += at(x, y) == value ? 1 : 0;
    return n;
  }

  const std::vector<std::string>& rows() const { return rows_; }

 private:
  std::vector<std::string> rows_;
};

// The first pixel where two pictures differ, described for a failure message; nothing
// when they are equal.
inline std::optional<std::string> first_difference(const Picture& expected, const Picture& actual) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (expected.at(x, y) != actual.at(x, y)) {
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
               std::to_string(actual.at(x, y)) + ", expected " + std::to_string(expected.at(x, y));
      }
    }
  }
  return std::nullopt;
}

// The screen of a dump read as text, in graphics mode and in text modes alike.
class ScreenView {
 public:
  explicit ScreenView(const Json& dump)
      : font_(dump_font(dump)), columns_(dump.at("text_width").get<int>()) {
    if (!dump.at("pixels").is_null()) {
      picture_ = Picture(dump.at("pixels"));
    } else {
      chars_ = dump.at("chars").get<std::vector<std::string>>();
      attrs_ = dump.at("attrs").get<std::vector<std::string>>();
    }
  }

  bool graphics() const { return picture_.has_value(); }
  const Picture& picture() const { return *picture_; }
  int pixel(int x, int y) const { return picture_->at(x, y); }
  const DumpFont& font() const { return font_; }

  // The character in the cell at (row, column), counted from 1. In graphics mode the code
  // whose glyph the cell shows in value 3 on 0 (a blank before the other empty glyphs,
  // printable ASCII before the rest); kNotText for a cell that shows no glyph.
  char char_at(int row, int column) const {
    if (!graphics()) {
      return static_cast<char>(hex_byte(chars_.at(row - 1), column));
    }
    DumpGlyph cell{};
    for (int dy = 0; dy < 8; ++dy) {
      for (int dx = 0; dx < 8; ++dx) {
        const int value = pixel(8 * (column - 1) + dx, 8 * (row - 1) + dy);
        if (value == 3) {
          cell[dy] = static_cast<std::uint8_t>(cell[dy] | (0x80 >> dx));
        } else if (value != 0) {
          return kNotText;
        }
      }
    }
    if (cell == font_[' ']) return ' ';
    for (int code = 33; code < 127; ++code)
      if (cell == font_[code]) return static_cast<char>(code);
    for (int code = 0; code < 256; ++code)
      if (cell == font_[code]) return static_cast<char>(code);
    return kNotText;
  }

  int columns() const { return columns_; }

  // The characters of a whole row, or of `length` cells from `column`.
  std::string row_text(int row, int column = 1, int length = -1) const {
    if (length < 0) length = columns() - column + 1;
    std::string text;
    for (int c = column; c < column + length; ++c)
      text += char_at(row, c);
    return text;
  }

  // Text modes: the attribute byte of the cell at (row, column), counted from 1.
  int attribute_at(int row, int column) const { return hex_byte(attrs_.at(row - 1), column); }

 private:
  static int hex_byte(const std::string& row, int column) {
    return std::stoi(row.substr(2 * static_cast<std::size_t>(column - 1), 2), nullptr, 16);
  }

  DumpFont font_;
  int columns_;
  std::optional<Picture> picture_;
  std::vector<std::string> chars_;  // text modes: two hexadecimal digits a cell
  std::vector<std::string> attrs_;
};

// How many tones of `frequency_hz` the run started (800 Hz is the beep).
inline int tone_count(const Json& dump, int frequency_hz) {
  int n = 0;
  for (const Json& tone : dump.at("tones"))
    n += tone.at("hz").get<int>() == frequency_hz ? 1 : 0;
  return n;
}

// The text cursor, (row, column) counted from 1.
inline std::pair<int, int> cursor(const Json& dump) {
  return {dump.at("cursor").at(0).get<int>(), dump.at("cursor").at(1).get<int>()};
}

}  // namespace app::testing
