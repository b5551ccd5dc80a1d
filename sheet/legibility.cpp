/*
 * Reduces sRGB colours to luminance and compares pairs of them in two separate ways. The WCAG 2
 * path linearises the channels, optionally mixes them through a colour-vision matrix, and gives a
 * symmetric ratio. The APCA path uses its own curve and weights and gives a signed contrast that
 * depends on which colour is the text. Luminances of one path must not be fed to the other.
 * Nothing here keeps state.
 */
#include "sheet/legibility.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace sheet {
namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// Machado, Oliveira and Fernandes (2009), "A Physiologically-based Model for Simulation of
// Color Vision Deficiency", severity 1.0: linear RGB in, linear RGB out.
constexpr Matrix kProtanopia{{{0.152286, 1.052583, -0.204868},
                              {0.114503, 0.786281, 0.099216},
                              {-0.003882, -0.048116, 1.051998}}};
// As in the other two matrices, each row sums to 1 within rounding, so greys come through
// unchanged and only hues shift.
constexpr Matrix kDeuteranopia{{{0.367322, 0.860646, -0.227968},
                                {0.280085, 0.672501, 0.047413},
                                {-0.011820, 0.042940, 0.968881}}};
constexpr Matrix kTritanopia{{{1.255528, -0.076749, -0.178779},
                              {-0.078411, 0.930809, 0.147602},
                              {0.004733, 0.691367, 0.303900}}};

// An sRGB channel (0-255) as linear light (0-1).
double linear(std::uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

const Matrix* simulation(Vision vision) {
  switch (vision) {
    case Vision::protanopia:
      return &kProtanopia;
    case Vision::deuteranopia:
      return &kDeuteranopia;
    case Vision::tritanopia:
      return &kTritanopia;
    case Vision::normal:
      break;
  }
  return nullptr;
}

}  // namespace

// Pure red under protanopia mixes to about (0.152, 0.115, -0.004). The blue is clamped to 0 and
// the luminance is 0.114, where normal vision gives 0.2126.
double relative_luminance(pc::Rgb color, Vision vision) {
  std::array<double, 3> rgb{linear(color.r), linear(color.g), linear(color.b)};
  if (const Matrix* m = simulation(vision)) {
    std::array<double, 3> seen{};
    for (std::size_t i = 0; i < 3; ++i) {
      const double mixed = (*m)[i][0] * rgb[0] + (*m)[i][1] * rgb[1] + (*m)[i][2] * rgb[2];
      // A simulated colour can fall outside the gamut; the screen cannot show it there.
      seen[i] = std::clamp(mixed, 0.0, 1.0);
    }
    // Replaced only after the loop, because every row of the matrix needs all three original
    // channels.
    rgb = seen;
  }
  return 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
}

double contrast_ratio(pc::Rgb a, pc::Rgb b, Vision vision) {
  return contrast_ratio(relative_luminance(a, vision), relative_luminance(b, vision));
}

// The 0.05 also keeps the divisor above zero for black: white on black is 1.05 / 0.05 = 21.
double contrast_ratio(double luminance_a, double luminance_b) {
  return (std::max(luminance_a, luminance_b) + 0.05) /
         (std::min(luminance_a, luminance_b) + 0.05);
}

double apca_luminance(pc::Rgb color) {
  const auto power = [](std::uint8_t channel) { return std::pow(channel / 255.0, 2.4); };
  return 0.2126729 * power(color.r) + 0.7151522 * power(color.g) + 0.0721750 * power(color.b);
}

double apca_contrast(double text, double background) {
  // Near black a screen's light is lifted by flare: a soft clamp.
  const auto clamped = [](double y) {
    constexpr double kBlackThreshold = 0.022;
    return y <= kBlackThreshold ? y + std::pow(kBlackThreshold - y, 1.414) : y;
  };
  const double y_text = clamped(text);
  const double y_background = clamped(background);
  // Tested after the clamp, so two near-blacks are compared as the flare leaves them.
  if (std::abs(y_background - y_text) < 0.0005) return 0;
  constexpr double kScale = 1.14, kOffset = 0.027, kLowClip = 0.1;
  if (y_background > y_text) {  // dark text on a light ground
    // Black on white: the clamp lifts 0 to about 0.0045, s is about 1.087, and the result about
    // 106. A result that survives the clip is at least (0.1 - 0.027) * 100 = 7.3.
    const double s = (std::pow(y_background, 0.56) - std::pow(y_text, 0.57)) * kScale;
    return s < kLowClip ? 0 : (s - kOffset) * 100;
  }
  // Here s is negative and the exponents differ, so swapping text and background changes the size
  // as well as the sign: white on black gives about -108.
  const double s = (std::pow(y_background, 0.65) - std::pow(y_text, 0.62)) * kScale;
  return s > -kLowClip ? 0 : (s + kOffset) * 100;
}

double apca_contrast(pc::Rgb text, pc::Rgb background) {
  return apca_contrast(apca_luminance(text), apca_luminance(background));
}

}  // namespace sheet
