#pragma once

#include "pc/render.hpp"

namespace packaging {

// A rectangle of the board's picture, in display pixels.
struct Region {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The domino box (x 52-138, y 115-195) with a little of the background around it. A display
// pixel is 1.2 times as tall as it is wide (320 x 200 pixels fill a 4:3 screen), so 102 x 85
// of them make a square on the screen.
inline constexpr Region kIconRegion{44, 113, 102, 85};

// `region` of `board` as a square picture of `size` x `size`, shaped as the screen shows it.
// Each icon pixel is the average, in linear light, of the part of the region it covers, so a
// small icon keeps thin lines as fainter lines and a large one keeps the pixels sharp, with at
// most one blended pixel where two display pixels meet.
pc::Image icon_picture(const pc::Image& board, Region region, int size);

}  // namespace packaging
