/*
 * Pins down, byte for byte, how a grid of character cells becomes terminal escape sequences.
 * Colour depth is picked from two environment strings, PC colours are mapped to the palette of
 * that depth, and paint_changes turns the difference between two grids into output. A null
 * previous grid stands for an unknown screen, so everything is painted.
 */
#include "host/terminal/cells.hpp"

#include <gtest/gtest.h>

namespace host::terminal {
namespace {

// COLORTERM is looked at first; null or empty, it leaves the choice to TERM, and with neither the
// result is the sixteen colours.
TEST(Colors, TheEnvironmentDecidesTheColorDepth) {
  const struct {
    const char* colorterm;
    const char* term;
    ColorDepth expected;
  } cases[] = {
      {"truecolor", "xterm", ColorDepth::truecolor},
      {"24bit", "screen", ColorDepth::truecolor},
      {nullptr, "xterm-256color", ColorDepth::palette256},
      {"", "tmux-256color", ColorDepth::palette256},
      {nullptr, "linux", ColorDepth::ansi16},
      {nullptr, nullptr, ColorDepth::ansi16},
  };
  for (const auto& c : cases)
    EXPECT_EQ(color_depth_from_environment(c.colorterm, c.term), c.expected)
        << (c.colorterm ? c.colorterm : "-") << ' ' << (c.term ? c.term : "-");
}

// The PC's levels 00, 55, AA, FF against the xterm cube's 0, 95, 135, 175, 215, 255 and its
// grey ramp 8 + 10 n: the nearest entries, worked out by hand.
TEST(Colors, EachPcColorHasItsNearestOf256) {
  // Colour 1 is 0,0,170: its blue is nearest to 175, cube step 3, so 16 + 3 = 19. Colour 8, grey
  // 85, is nearest to 88 on the ramp, entry 232 + 8 = 240.
  const std::uint8_t expected[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                     240, 63, 83, 87, 203, 207, 227, 231};
  for (std::uint8_t color = 0; color < 16; ++color)
    EXPECT_EQ(nearest_palette256(color), expected[color]) << "colour " << int(color);
}

TEST(Colors, TheSixteenAnsiColorsMapOneToOne) {
  // Blue 1, green 2, cyan 3, red 4, ... with the bright ones from 90 and 100.
  const struct {
    std::uint8_t fg, bg;
    std::string sgr;
  } cases[] = {
      {1, 0, "\x1b[34;40m"},    {2, 4, "\x1b[32;41m"},   {6, 3, "\x1b[33;46m"},
      {7, 5, "\x1b[37;45m"},    {12, 9, "\x1b[91;104m"}, {15, 8, "\x1b[97;100m"},
      {14, 11, "\x1b[93;106m"},
  };
  for (const auto& c : cases) {
    CellGrid grid(1, 1, TermCell{U'x', c.fg, c.bg, false});
    // The final "m" is cut off to append blink off: colours 1 on 0 expect "34;40;25m", then the x.
    EXPECT_EQ(paint_changes(nullptr, grid, ColorDepth::ansi16),
              "\x1b[1;1H" + c.sgr.substr(0, c.sgr.size() - 1) + ";25mx");
  }
}

TEST(Paint, OnlyTheChangedCellsAreSent) {
  CellGrid before(80, 25, blank_cell(1));
  EXPECT_EQ(paint_changes(&before, before, ColorDepth::truecolor), "");

  CellGrid after = before;
  // Cells are addressed column first from 0, the escapes row first from 1, so (10, 3) becomes
  // "4;11H". B follows A in the same colours and needs neither a move nor a colour; the half block
  // keeps the background, so only its foreground is sent.
  after.at(10, 3) = TermCell{U'A', 15, 1, false};
  after.at(11, 3) = TermCell{U'B', 15, 1, false};
  after.at(2, 20) = TermCell{U'\u2580', 14, 1, false};
  EXPECT_EQ(paint_changes(&before, after, ColorDepth::truecolor),
            "\x1b[4;11H\x1b[38;2;255;255;255;48;2;0;0;170;25mAB"
            "\x1b[21;3H\x1b[38;2;255;255;85m\xe2\x96\x80");
  // A blank sets only its background.
  CellGrid cleared = after;
  cleared.at(10, 3) = blank_cell(4);
  EXPECT_EQ(paint_changes(&after, cleared, ColorDepth::palette256), "\x1b[4;11H\x1b[48;5;124m ");
}

TEST(Paint, AWholePaintWritesEveryCellOnceWithoutWrapping) {
  CellGrid grid(80, 25, blank_cell(0));
  grid.at(79, 24) = TermCell{U'Z', 7, 0, true};
  const std::string out = paint_changes(nullptr, grid, ColorDepth::ansi16);
  EXPECT_EQ(out.find("\x1b[1;1H"), 0u);
  // One cursor move for each row: the cursor cannot wrap from a row's last column.
  std::size_t moves = 0;
  // Counting the letter H counts moves only because the cells hold nothing but blanks and a Z.
  for (std::size_t at = out.find("H"); at != std::string::npos; at = out.find('H', at + 1))
    ++moves;
  EXPECT_EQ(moves, 25u);
  EXPECT_NE(out.find("\x1b[37;5mZ"), std::string::npos);
}

}  // namespace
}  // namespace host::terminal
