// Box drawing into the display memory of graphics mode.

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "screen/tests/layer_fixture.hpp"

namespace {

using screen::Screen;
using screen::testing::Layer;

// All four edges are inclusive, so {5, 5, 5, 20} is a single column of 16 pixels, and equal
// opposite edges make one pixel.
struct Rect {
  int left, top, right, bottom;
};

// The corners are passed in the order given, while `outline` is the result after sorting and
// clamping: (138, 195) to (52, 115) becomes {52, 115, 138, 195}. `pixels` is worked out apart from
// `outline`, so a slip in either one shows as a mismatch.
struct BoxCase {
  const char* name;
  std::int16_t x1, y1, x2, y2, color;
  Rect outline;  // where the outline lies
  int pixels;    // how many pixels it has
};

// Needs left <= right and top <= bottom. A corner satisfies both halves of the test but is still
// one pixel, so a 3 x 3 outline counts 8.
bool on_outline(const Rect& r, int x, int y) {
  const bool in_columns = x >= r.left && x <= r.right;
  const bool in_rows = y >= r.top && y <= r.bottom;
  return (in_rows && (x == r.left || x == r.right)) ||
         (in_columns && (y == r.top || y == r.bottom));
}

TEST(DrawBox, SetsExactlyTheOutlineBetweenTheClampedCorners) {
  // The counts take two full rows plus two columns without their corners: the domino box is 87
  // wide and 81 high, giving 2 * 87 + 2 * 79. Each corner is clamped by itself, so a box wholly
  // off the screen shrinks to one pixel in the nearest screen corner.
  const std::vector<BoxCase> cases = {
      {"frame", 0, 0, 319, 199, 1, {0, 0, 319, 199}, 2 * 320 + 2 * 198},
      {"half of a domino", 100, 50, 111, 61, 3, {100, 50, 111, 61}, 44},
      {"pip", 57, 121, 58, 122, 1, {57, 121, 58, 122}, 4},
      {"domino box", 52, 115, 138, 195, 1, {52, 115, 138, 195}, 2 * 87 + 2 * 79},
      {"domino box from the other corner",
       138,
       195,
       52,
       115,
       1,
       {52, 115, 138, 195},
       2 * 87 + 2 * 79},
      {"corners across", 138, 115, 52, 195, 3, {52, 115, 138, 195}, 2 * 87 + 2 * 79},
      {"vertical line", 5, 20, 5, 5, 3, {5, 5, 5, 20}, 16},
      {"horizontal line", 30, 7, 5, 7, 1, {5, 7, 30, 7}, 26},
      {"single pixel", 7, 9, 7, 9, 3, {7, 9, 7, 9}, 1},
      {"past the left and right", -5, 10, 400, 20, 1, {0, 10, 319, 20}, 2 * 320 + 2 * 9},
      {"past the top and bottom", 10, -32768, 20, 32767, 3, {10, 0, 20, 199}, 2 * 11 + 2 * 198},
      {"wholly above and left", -100, -100, -50, -50, 1, {0, 0, 0, 0}, 1},
      {"wholly below and right", 330, 205, 400, 300, 3, {319, 199, 319, 199}, 1},
      {"pixel value 0", 1, 1, 3, 3, 0, {1, 1, 3, 3}, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Layer layer;
    layer.enter_graphics();
    // Every pixel value 2 before: the outline replaces it, everything else keeps it.
    auto memory = layer.machine.adapter().memory_for_write();
    // 0xAA is the bits 10 10 10 10, four pixels of value 2. No case draws in 2, so even the
    // outline in pixel value 0 stands out from what was there.
    std::fill(memory.begin(), memory.end(), std::uint8_t{0xAA});
    // Away from the home position, so that a cursor moved or reset by the drawing would be
    // noticed.
    layer.screen.locate(7, 9);

    layer.screen.draw_box(c.x1, c.y1, c.x2, c.y2, c.color);
    int drawn = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const bool on = on_outline(c.outline, x, y);
        // Counts the expected outline, not the memory; the assertion below ties the two together
        // pixel by pixel.
        drawn += on;
        ASSERT_EQ(layer.pixel(x, y), on ? c.color : 2) << x << "," << y;
      }
    }
    EXPECT_EQ(drawn, c.pixels);
    EXPECT_EQ(std::tuple(layer.state().cursor_row, layer.state().cursor_column), std::tuple(7, 9));
  }
}

// The last call names the same corners in reverse order and must hit the same pixels. The pip
// surviving inside shows that the box is an outline and is not filled.
TEST(DrawBox, DrawingAgainInAnotherColorRecolorsTheOutline) {
  Layer layer;
  layer.enter_graphics();
  layer.screen.draw_box(100, 50, 111, 61, 3);
  layer.screen.draw_box(104, 54, 105, 55, 2);  // a pip inside
  layer.screen.draw_box(111, 61, 100, 50, 1);
  for (int y = 50; y <= 61; ++y) {
    for (int x = 100; x <= 111; ++x) {
      const bool pip = x >= 104 && x <= 105 && y >= 54 && y <= 55;
      ASSERT_EQ(layer.pixel(x, y), on_outline({100, 50, 111, 61}, x, y) ? 1
                                   : pip                                ? 2
                                                                        : 0)
          << x << "," << y;
    }
  }
}

// Even lines start at offset 0 and odd lines at 0x2000, 80 bytes to a line, with the leftmost
// pixel in the top two bits. Pixel (6, 3) lies in the second odd line, byte 6 / 4 = 1, third pair
// of bits, so value 2 gives 0x08.
TEST(DrawBox, PixelsLieInDisplayMemoryTwoBitsEachInInterleavedLines) {
  struct Case {
    std::int16_t x, y, color;
    std::size_t offset;
    std::uint8_t byte;
  };
  const std::vector<Case> cases = {
      {0, 0, 3, 0x0000, 0xC0},           {1, 0, 1, 0x0000, 0x10},
      {2, 2, 2, 0x0050, 0x08},           {3, 2, 1, 0x0050, 0x01},
      {0, 1, 3, 0x2000, 0xC0},           {6, 3, 2, 0x2000 + 80 + 1, 0x08},
      {319, 198, 1, 99 * 80 + 79, 0x01}, {319, 199, 2, 0x2000 + 99 * 80 + 79, 0x02},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "pixel (" << c.x << ", " << c.y << ")");
    Layer layer;
    layer.enter_graphics();
    // A box whose corners coincide is one pixel, which makes this a way to set a single pixel.
    layer.screen.draw_box(c.x, c.y, c.x, c.y, c.color);
    const auto memory = layer.adapter().memory();
    for (std::size_t at = 0; at < memory.size(); ++at)
      ASSERT_EQ(memory[at], at == c.offset ? c.byte : 0) << "offset " << at;
  }
}

TEST(DrawBox, InATextModeIsAnIllegalFunctionCallWithNothingDrawn) {
  Layer layer;
  layer.enter_text80();
  layer.screen.locate(5, 1);
  layer.screen.print_string("keep", screen::EndsLine::no);
  layer.screen.locate(10, 1);
  const auto memory = layer.adapter().memory();
  const std::vector<std::uint8_t> before(memory.begin(), memory.end());

  // True means that the call ended the run instead of returning.
  ASSERT_TRUE(layer.run([](Screen& s) { s.draw_box(0, 0, 319, 199, 1); }));
  // An error end leaves the mode alone; setting the launch mode again would clear the text
  // compared below.
  EXPECT_EQ(layer.adapter().mode(), 2);
  const auto after = layer.adapter().memory();
  // Rows 1 to 10 as they were; the report stands below them.
  const std::size_t kept = 10 * 80 * 2;
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + kept, before.begin()));
  EXPECT_EQ(layer.text_at(11).substr(0, 21), "Illegal function call");
  // The 80 x 25 text page takes 4000 bytes from offset 0, so the report cannot reach this part,
  // where the odd graphics lines would have been drawn.
  for (std::size_t at = 0x2000; at < after.size(); ++at)
    ASSERT_EQ(after[at], before[at]) << "offset " << at;
}

}  // namespace
