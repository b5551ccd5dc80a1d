#include "pc/screen_text.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "pc/adapter.hpp"
#include "pc/font.hpp"
#include "pc/video_bios.hpp"

namespace {

// Writes `code` through the video services at (row, column) in `attribute`; in the
// two-colour mode, which the services write no text in, its glyph into display memory.
void write_at(pc::ColorGraphicsAdapter& adapter, int row, int column, std::uint8_t code,
              std::uint8_t attribute) {
  if (adapter.mode() == 6) {
    auto memory = adapter.memory_for_write();
    for (int line = 0; line < 8; ++line) {
      memory[pc::ColorGraphicsAdapter::pixel_offset(0, row * 8 + line) +
             static_cast<std::size_t>(column)] =
          adapter.font()[code][static_cast<std::size_t>(line)];
    }
    return;
  }
  pc::VideoBios video(adapter);
  video.set_cursor_position(row, column);
  video.write_char(code, attribute);
}

TEST(ShownCharacter, EveryPrintableCharacterReadsBackAsItselfInEveryMode) {
  for (const int mode : {3, 4, 6}) {
    pc::ColorGraphicsAdapter adapter;
    pc::VideoBios video(adapter);
    video.set_mode(static_cast<std::uint8_t>(mode));
    for (int code = '!'; code <= '~'; ++code) {
      const int at = code - '!';
      write_at(adapter, at / 40, at % 40, static_cast<std::uint8_t>(code), 3);
      EXPECT_EQ(pc::shown_character(adapter, at / 40, at % 40), code)
          << "mode " << mode << ", code " << code;
    }
    // An untouched cell: a blank.
    EXPECT_EQ(pc::shown_character(adapter, 24, 20), mode == 3 ? ' ' : 0) << mode;
  }
}

TEST(ShownCharacter, AGraphicsCellIsACharacterOnlyInTheInkOnZero) {
  pc::ColorGraphicsAdapter adapter;
  pc::VideoBios video(adapter);
  video.set_mode(4);
  write_at(adapter, 2, 5, 'A', 3);
  write_at(adapter, 2, 6, 'A', 1);  // in another colour: no text
  EXPECT_EQ(pc::shown_character(adapter, 2, 5), 'A');
  EXPECT_EQ(pc::shown_character(adapter, 2, 6), std::nullopt);
  // A drawing through the cell of the A.
  auto memory = adapter.memory_for_write();
  pc::ColorGraphicsAdapter::set_pixel(memory, 5 * 8, 2 * 8, 3);
  EXPECT_EQ(pc::shown_character(adapter, 2, 5), std::nullopt);
  pc::ColorGraphicsAdapter::set_pixel(memory, 5 * 8, 2 * 8, 2);
  EXPECT_EQ(pc::shown_character(adapter, 2, 5), std::nullopt);
}

}  // namespace
