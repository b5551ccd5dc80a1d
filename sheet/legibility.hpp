#pragma once

#include "pc/colors.hpp"

namespace sheet {

// How the colours are seen: with normal colour vision, or with one of the three
// dichromacies, simulated by the matrices of Machado, Oliveira and Fernandes (2009) at
// severity 1.0 in linear RGB.
enum class Vision { normal, protanopia, deuteranopia, tritanopia };

// The WCAG 2 relative luminance (0 to 1) of an sRGB colour as `vision` sees it.
double relative_luminance(pc::Rgb color, Vision vision = Vision::normal);

// The WCAG 2 contrast ratio of two colours, (L1 + 0.05) / (L2 + 0.05) with L1 the lighter:
// 1 (the same luminance) to 21 (black and white).
double contrast_ratio(pc::Rgb a, pc::Rgb b, Vision vision = Vision::normal);

// The same ratio from two relative luminances, in either order.
double contrast_ratio(double luminance_a, double luminance_b);

// APCA's screen luminance of an sRGB colour (0 to 1): a plain power of 2.4 of each channel,
// with APCA's own weights, not WCAG 2's curve.
double apca_luminance(pc::Rgb color);

// APCA's lightness contrast Lc (APCA-W3 0.1.9) of text of screen luminance `text` on a
// background of screen luminance `background`: positive for dark text on a light ground,
// negative for light text on a dark one, 0 where they are too close to tell; about -108 to
// 106. Its usual minimum is |Lc| 60 for body text, 45 for large text, 30 for other shapes.
double apca_contrast(double text, double background);
double apca_contrast(pc::Rgb text, pc::Rgb background);

}  // namespace sheet
