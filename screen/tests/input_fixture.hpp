#pragma once

// A virtual PC with the headless front-end and a key script, the screen layer started on
// it in graphics mode and the text cursor at the first field's typing place (3, 34): the
// place from which the tool reads its typed lines.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pc/machine.hpp"
#include "screen/screen.hpp"
#include "screen/tests/layer_fixture.hpp"

namespace input_test {

// What a read gave: its text, or the reason the machine halted instead (the end of the run
// after a break, or the script running out at a key wait).
using Read = std::variant<screen::Text, pc::Halt::Cause>;

inline constexpr int kFieldRow = 3;
inline constexpr int kFieldColumn = 34;

// The 320 x 200 pixel values, row by row.
using Picture = std::vector<std::uint8_t>;

using screen::testing::WatchingFrontend;

struct InputRig : screen::testing::HeadlessMachine {
  explicit InputRig(std::string_view script) : HeadlessMachine(3, script) {
    machine.speaker().keep_record(true);
    screen.start_layer();
    screen.set_screen_mode(1);
    screen.locate(kFieldRow, kFieldColumn);
  }

  // Each read is a run of its own here, so it is where the end of the run shows.
  Read read_line() {
    return read([this] { return screen.read_line(); });
  }
  Read read_key() {
    return read([this] { return screen.read_key(); });
  }
  Read read(const std::function<screen::Text()>& step) {
    std::optional<screen::Text> text;
    const pc::Halt::Cause cause = machine.run([&] { text = step(); });
    if (text) return *text;
    return cause;
  }

  // Writes `text` at (row, column) and puts the cursor back there, as an old value stands
  // in a field before it is typed over.
  void write_at(int row, int column, std::string_view text) {
    screen.locate(static_cast<std::int16_t>(row), static_cast<std::int16_t>(column));
    screen.print_string(text, screen::EndsLine::no);
    screen.locate(static_cast<std::int16_t>(row), static_cast<std::int16_t>(column));
  }

  Picture picture() const {
    Picture pixels;
    for (int y = 0; y < pc::ColorGraphicsAdapter::kGraphicsHeight; ++y) {
      for (int x = 0; x < pc::ColorGraphicsAdapter::kGraphicsWidth; ++x) {
        pixels.push_back(machine.adapter().pixel(x, y));
      }
    }
    return pixels;
  }

  // The characters shown in `count` cells from (row, column) on, wrapping at column 40, read
  // back from the pixels: a cell is a character when its pixels are exactly the glyph in
  // pixel value 3 on 0. Printable characters are preferred where glyphs are shared (the
  // blank for code 0, the placeholder box for codes without a shape of their own); a cell
  // that matches no glyph reads as '?'.
  std::string text_at(int row, int column, int count) const {
    std::string shown;
    for (int i = 0; i < count; ++i) {
      const int at = (column - 1) + i;
      shown += char_at(row + at / 40, at % 40 + 1);
    }
    return shown;
  }

  char char_at(int row, int column) const {
    const pc::ColorGraphicsAdapter& adapter = machine.adapter();
    pc::Glyph cell{};
    for (int dy = 0; dy < 8; ++dy) {
      for (int dx = 0; dx < 8; ++dx) {
        const std::uint8_t value = adapter.pixel(8 * (column - 1) + dx, 8 * (row - 1) + dy);
        if (value == 3) {
          cell[static_cast<std::size_t>(dy)] |= static_cast<std::uint8_t>(0x80 >> dx);
        } else if (value != 0) {
          return '?';
        }
      }
    }
    for (int pass = 0; pass < 2; ++pass) {
      for (int code = 0; code < 256; ++code) {
        const bool printable = code >= 32 && code <= 126;
        if (printable == (pass == 0) && adapter.font()[static_cast<std::size_t>(code)] == cell) {
          return static_cast<char>(code);
        }
      }
    }
    return '?';
  }

  std::vector<pc::Tone> tones() const { return machine.speaker().record(); }
  double now_ms() const { return pc::time_to_ms(machine.now()); }

  screen::Screen screen{machine};
};

// The length of a tone of `units` tone units, from its definition: 2048 periods of the
// 1,193,180 Hz timer clock a unit.
constexpr double tone_ms(int units) {
  return units * 2048.0 * 1000.0 / 1193180.0;
}

}  // namespace input_test
