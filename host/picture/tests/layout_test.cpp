#include "host/picture/layout.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace host::picture {
namespace {

TEST(Layout, ThePictureKeepsTheMonitorsShapeWithTheBorderAround) {
  const struct {
    int width, height;
    Rect frame, picture;
  } cases[] = {
      // The window of scale N: the picture N x 320 x 240, the border 16 x 12 units around.
      {352, 264, {0, 0, 352, 264}, {16, 12, 320, 240}},
      {1760, 1320, {0, 0, 1760, 1320}, {80, 60, 1600, 1200}},
      // Too wide or too tall: black bars beside or above and below the frame.
      {1920, 1080, {240, 0, 1440, 1080}, {305, 49, 1309, 982}},
      {800, 1000, {0, 200, 800, 600}, {36, 227, 727, 545}},
  };
  for (const auto& c : cases) {
    const ScreenLayout layout = layout_screen(c.width, c.height);
    EXPECT_EQ(layout.frame, c.frame) << c.width << "x" << c.height;
    EXPECT_EQ(layout.picture, c.picture) << c.width << "x" << c.height;
    // 4:3 to within a pixel.
    EXPECT_NEAR(layout.picture.w * 3.0, layout.picture.h * 4.0, 4.0);
  }
}

TEST(Layout, TheStartingScaleSuitsTheDesktop) {
  EXPECT_EQ(default_scale(1920, 1040), 3);
  EXPECT_EQ(default_scale(3840, 2120), 6);  // a high-density screen
  EXPECT_EQ(default_scale(640, 480), 1);
  EXPECT_EQ(default_scale(100, 100), 1);
}

TEST(Layout, WholeRatiosScaleWithoutBlending) {
  const auto taps = sharp_taps(200, 1200);
  ASSERT_EQ(taps.size(), 1200u);
  for (int u = 0; u < 1200; ++u) {
    EXPECT_EQ(taps[static_cast<std::size_t>(u)], (Tap{u / 6, u / 6, 0})) << u;
  }
}

// Every source pixel stays a solid block, and only the single output pixel where two
// blocks meet may blend them: at most one pixel of blur, wherever the ratio falls.
TEST(Layout, OtherRatiosBlendAtMostOnePixelBetweenBlocks) {
  for (const auto& [source, output] :
       {std::pair{200, 240}, {200, 720}, {200, 982}, {320, 1309}, {640, 1600}, {320, 250}}) {
    const auto taps = sharp_taps(source, output);
    std::vector<int> blends_at_boundary(static_cast<std::size_t>(source), 0);
    int previous = 0;
    for (int u = 0; u < output; ++u) {
      const Tap& tap = taps[static_cast<std::size_t>(u)];
      EXPECT_GE(tap.first, previous);
      EXPECT_LE(tap.second, tap.first + 1);
      previous = tap.first;
      if (tap.second_weight != 0) ++blends_at_boundary[static_cast<std::size_t>(tap.first)];
    }
    if (output >= source) {
      for (int a = 0; a < source; ++a) {
        EXPECT_LE(blends_at_boundary[static_cast<std::size_t>(a)], 1)
            << source << " to " << output << " between " << a << " and " << a + 1;
      }
    }
    EXPECT_EQ(taps.front().first, 0);
    EXPECT_EQ(taps.back().first + (taps.back().second_weight != 0), source - 1);
  }
}

TEST(Layout, ScaledRowsSampledAtPixelCentresGiveThePictureBack) {
  // A checkerboard of 2 x 2 blocks in four colours, enlarged 5 x 6 and sampled back.
  constexpr std::uint32_t kFour[] = {0x000000AA, 0x00AA5500, 0x00FFFF55, 0x0055FF55};
  std::vector<std::uint32_t> source;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x)
      source.push_back(kFour[(x / 2 + y / 2) % 2 * 2 + x % 2]);
  const auto columns = sharp_taps(8, 40);
  const auto rows = sharp_taps(4, 24);
  std::vector<std::uint32_t> row(40);
  for (int y = 0; y < 24; ++y) {
    scale_row(source, 8, columns, rows[static_cast<std::size_t>(y)], row);
    for (int x = 0; x < 40; ++x) {
      EXPECT_EQ(row[static_cast<std::size_t>(x)],
                source[static_cast<std::size_t>(y / 6 * 8 + x / 5)])
          << x << "," << y;
    }
  }
}

TEST(Layout, BlendsMixEachChannelOnItsOwn) {
  const struct {
    std::uint32_t a, b;
    int weight_b;
    std::uint32_t mixed;
  } cases[] = {
      {0x00000000, 0xFFFFFFFF, 0, 0x00000000},   {0x00000000, 0xFFFFFFFF, 128, 0x80808080},
      {0xFF00FF00, 0x00FF00FF, 64, 0xBF40BF40},  {0x12345678, 0x12345678, 200, 0x12345678},
      {0x00FF0000, 0x000000FF, 255, 0x000100FE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(blend_pixels(c.a, c.b, c.weight_b), c.mixed) << std::hex << c.a << " " << c.b;
  }
  // A blended output pixel lies between the two colours it stands between.
  const std::uint32_t two[] = {0x00000000, 0x00FFFFFF};
  const auto columns = sharp_taps(2, 3);
  std::vector<std::uint32_t> row(3);
  scale_row(two, 2, columns, Tap{0, 0, 0}, row);
  EXPECT_EQ(row[0], 0x00000000u);
  EXPECT_EQ(row[2], 0x00FFFFFFu);
  EXPECT_GT(row[1] & 0xFF, 0x20u);
  EXPECT_LT(row[1] & 0xFF, 0xE0u);
}

}  // namespace
}  // namespace host::picture
