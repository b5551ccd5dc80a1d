// The desktop icon: a square picture of a region of the board, shaped as the screen shows it.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/headless_session.hpp"
#include "app/icon.hpp"

namespace {

using pc::Rgb;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{0xFF, 0xFF, 0xFF};

// A 320 x 200 picture, `background` everywhere but the pixels `paint` picks.
template <typename Paint>
pc::Image picture(Rgb background, Paint paint) {
  pc::Image image{320, 200, {}};
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      image.pixels.push_back(paint(x, y) ? kWhite : background);
  return image;
}

TEST(Icon, AnEvenColorStaysExactlyThatColorAtEverySize) {
  for (const Rgb color : pc::kColors) {
    const auto board = picture(color, [](int, int) { return false; });
    for (const int size : {1, 16, 22, 48, 512}) {
      const auto icon = app::icon_picture(board, app::kIconRegion, size);
      ASSERT_EQ(icon.width, size);
      ASSERT_EQ(icon.height, size);
      for (const Rgb pixel : icon.pixels)
        ASSERT_EQ(pixel, color) << "size " << size;
    }
  }
}

TEST(Icon, PixelsAreTakenFromTheRegionAndAveragedInLinearLight) {
  // A checkerboard of single pixels, black at (0, 0).
  const auto board = picture(kBlack, [](int x, int y) { return (x + y) % 2 == 1; });
  const app::Region region{100, 50, 10, 10};
  const auto at = [&](int x, int y) { return board.at(x, y); };

  // One icon pixel a board pixel: the region itself, from its top left corner.
  const auto same = app::icon_picture(board, region, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      ASSERT_EQ(same.at(x, y), at(100 + x, 50 + y)) << x << "," << y;

  // Twice as large: every board pixel a sharp 2 x 2 block.
  const auto large = app::icon_picture(board, region, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      ASSERT_EQ(large.at(x, y), at(100 + x / 2, 50 + y / 2)) << x << "," << y;

  // Half as large: two white and two black pixels make half the light, which sRGB
  // writes as 188, not as the 128 of an average of the stored values.
  const auto small = app::icon_picture(board, region, 5);
  for (const Rgb pixel : small.pixels)
    ASSERT_EQ(pixel, (Rgb{188, 188, 188}));
}

TEST(Icon, TheToolsIconShowsTheDominoBoxOfTheStartUpBoard) {
  const auto board = app::run_headless_session(host::KeyScript(""), 3, app::ToneRecord::off);
  const auto icon = app::icon_picture(board.picture, app::kIconRegion, 512);
  // At 512 an icon pixel is 102/512 of a board pixel wide and 85/512 of one tall; these
  // icon pixels lie wholly inside the board pixel named.
  const Rgb gray = pc::kColors[8];         // the background at start-up
  const Rgb light_cyan = pc::kColors[11];  // the boxes: palette 1, bright, colour 1
  const Rgb white = pc::kColors[15];       // the dominoes: colour 3
  const struct {
    int icon_x, icon_y;
    Rgb expected;
    const char* what;
  } cases[] = {
      {2, 2, gray, "the background above the box, at (44, 113)"},
      {42, 256, light_cyan, "the box's left side, at (52, 155)"},
      {62, 75, white, "the first domino's left side, at (56, 125)"},
      {76, 75, gray, "inside the first domino's left half, at (59, 125)"},
      {509, 256, gray, "the background right of the box, at (145, 155)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(icon.at(c.icon_x, c.icon_y), c.expected) << c.what;
}

// Small icons are one domino drawn in whole pixels: only the board's gray and the dominoes'
// white, the domino 2:1 and centred, its halves alike, each pip clear of the edges.
TEST(Icon, SmallIconsAreOneDominoDrawnForTheirSize) {
  const auto board = app::run_headless_session(host::KeyScript(""), 3, app::ToneRecord::off);
  const Rgb gray = pc::kColors[8];
  const Rgb white = pc::kColors[15];
  const struct {
    int size;
    int width, height, half;  // the domino's body, and a half with the groove after it
    int pips;                 // gray pixels inside each half
  } cases[] = {{16, 16, 8, 9, 2 * 4}, {22, 22, 12, 12, 3 * 4}, {24, 22, 12, 12, 3 * 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const auto icon = app::tool_icon(board.picture, c.size);
    ASSERT_EQ(icon.width, c.size);
    ASSERT_EQ(icon.height, c.size);
    int left = c.size, right = -1, top = c.size, bottom = -1;
    for (int y = 0; y < c.size; ++y) {
      for (int x = 0; x < c.size; ++x) {
        const Rgb pixel = icon.at(x, y);
        ASSERT_TRUE(pixel == gray || pixel == white) << x << "," << y;
        if (pixel != white) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    EXPECT_EQ(right - left + 1, c.width);
    EXPECT_EQ(bottom - top + 1, c.height);
    EXPECT_EQ(left, (c.size - c.width) / 2);
    EXPECT_EQ(top, (c.size - c.height) / 2);
    // The domino's outline is whole; the halves are the same picture.
    int gray_in_half = 0;
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x < left + c.half - 2; ++x) {
        EXPECT_EQ(icon.at(x, y), icon.at(x + c.half, y)) << x << "," << y;
        if (y == top || y == bottom || x == left) {
          EXPECT_EQ(icon.at(x, y), white) << x << "," << y;
        }
        if (icon.at(x, y) == gray) ++gray_in_half;
      }
    }
    EXPECT_EQ(gray_in_half, c.pips);
  }
  // From 32 pixels up, the box of eleven.
  for (const int size : {32, 48, 512}) {
    EXPECT_EQ(app::tool_icon(board.picture, size).pixels,
              app::icon_picture(board.picture, app::kIconRegion, size).pixels);
  }
}

}  // namespace
