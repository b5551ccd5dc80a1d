#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pc {

struct Rgb {
  std::uint8_t r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

static_assert(sizeof(Rgb) == 3, "images hand rows of Rgb to image writers as bytes");

// The sixteen colours of the adapter's RGB output.
inline constexpr std::array<Rgb, 16> kColors{{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// The sixteen colours' names, as the tool's help page gives them.
inline constexpr std::array<std::string_view, 16> kColorNames{
    "black",     "blue",          "green",       "cyan",
    "red",       "magenta",       "brown",       "white",
    "gray",      "light blue",    "light green", "light cyan",
    "light red", "light magenta", "yellow",      "high intensity white"};

// The colour select register: bits 0-3 the background (graphics) or border (text)
// colour, bit 4 the bright set of graphics mode, bit 5 the palette of graphics mode.
struct ColorSelect {
  std::uint8_t value = 0;

  constexpr std::uint8_t background() const { return value & 0x0F; }
  constexpr bool bright() const { return (value & 0x10) != 0; }
  constexpr std::uint8_t palette() const { return (value >> 5) & 1; }
};

// The colour number (0-15) that a pixel value (0-3) of the four-colour graphics mode
// shows: 0 the background, 1-3 green/red/brown (palette 0) or cyan/magenta/white
// (palette 1), eight higher in the bright set.
constexpr std::uint8_t graphics_color(ColorSelect select, std::uint8_t pixel_value) {
  if (pixel_value == 0) return select.background();
  const std::uint8_t base = static_cast<std::uint8_t>(2 * pixel_value + select.palette());
  return static_cast<std::uint8_t>(base + (select.bright() ? 8 : 0));
}

}  // namespace pc
