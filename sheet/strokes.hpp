#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pc/colors.hpp"
#include "pc/monitor.hpp"
#include "pc/render.hpp"

namespace sheet {

// The pixel values 0-3 of a four-colour screen, 320 x 200, row by row.
using PixelValues = std::vector<std::uint8_t>;

inline constexpr int kBoardWidth = 320;
inline constexpr int kBoardHeight = 200;

// The board's pixel values as the adapter holds them now (its four-colour screen).
PixelValues pixel_values_of(const pc::ColorGraphicsAdapter& adapter);

// The picture of a four-colour screen as `monitor` shows it, from its pixel values and
// the colour select in force (whose colour also fills the border): the same picture as
// the adapter's own.
pc::Image shown_picture(std::span<const std::uint8_t> pixel_values, pc::ColorSelect colors,
                        const pc::Monitor& monitor);

// One element of the board, one-pixel lines and 8 x 8 characters, as a screen shows it.
// Its ink is the pixels that hold it, its ground the background pixels (value 0) that
// touch the ink across a side or a corner; a pixel's luminance as shown is the mean WCAG 2
// relative luminance of the dots the monitor shows for it (two a pixel on a composite-fed
// monitor, whose circuits spread each dot into its neighbours, one on an RGBI monitor).
struct StrokeContrast {
  double shown = 1;  // contrast ratio of the ink's mean luminance to the ground's
  double lost = 0;   // percent of the ink's pixels below 1.5 against the ground's mean
  double apca = 0;   // |Lc| of the ink's mean APCA luminance on the ground's
};

// The board's three elements: the frame and the boxes' outlines (pixel value 1 outside
// the domino box), the dominoes (every pixel not the background strictly inside the
// domino box) and the text (pixel value 3 outside it: the panel's and the score box's
// characters).
struct BoardStrokes {
  StrokeContrast frame, domino, text;
};

// `picture` is the screen of `pixel_values` as a monitor shows it: 320 or 640 pixels
// wide (one or two a board pixel), 200 high. An element without ink or without ground
// measures 1, nothing lost.
BoardStrokes measure_strokes(std::span<const std::uint8_t> pixel_values, const pc::Image& picture);

// More of its lines than this share lost, in percent, marks an element on the pictures.
inline constexpr double kLostMark = 5.0;

}  // namespace sheet
