#pragma once

#include "pc/render.hpp"

namespace app {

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

// Below this size the box of eleven dominoes is a grey blur; one domino is drawn instead.
inline constexpr int kSmallestBoxIcon = 32;

// The tool's icon at `size`, from the start-up board: from kSmallestBoxIcon up the domino
// box (icon_picture of kIconRegion); below it a single domino drawn pixel by pixel for its
// size (16 and 22 pixels have designs of their own), a domino of the board's colour on its
// background with the pips and the line between the halves in the background's colour.
pc::Image tool_icon(const pc::Image& board, int size);

}  // namespace app
