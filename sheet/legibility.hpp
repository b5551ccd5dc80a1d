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

}  // namespace sheet
