#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "pc/colors.hpp"
#include "pc/monitor.hpp"
#include "pc/render.hpp"
#include "preview/setting.hpp"
#include "sheet/strokes.hpp"

namespace sheet {

using preview::Setting;

enum class Grade { readable, poor, illegible };
std::string_view grade_name(Grade grade);
// The colour a grade is shown in on the pictures: those people read as go, caution and stop.
pc::Rgb grade_color(Grade grade);

// Readable: text at least 4.5 and dominoes at least 3.0; illegible: either below 1.5.
Grade grade_for(double text_contrast, double domino_contrast);

// How legible one setting is, from the colours the board shows it in on a monitor.
struct SheetRecord {
  Setting setting;
  pc::Monitor monitor;
  bool bright = false;                                // the bright set of the palette is in force
  pc::Rgb background{}, frame{}, domino{}, text{};    // pixel values 0, 1, the domino's, 3
  // Contrast against the background with normal vision.
  double frame_contrast = 0, domino_contrast = 0, text_contrast = 0;
  // The lowest of the three under each simulated dichromacy (add_dichromacy_minimums: the
  // sheet's ranking needs them, a single verdict does not).
  double protan_min = 0, deutan_min = 0, tritan_min = 0;
  Grade grade = Grade::illegible;
  int rank = 0;  // 1 the best
  // The same elements measured on the picture as the monitor shows it, its one-pixel lines
  // and 8 x 8 characters (their contrast as shown, the share of their pixels lost, APCA's
  // Lc): what the monitor's circuits do to the strokes. The grade does not go by them.
  BoardStrokes strokes;
  // On the composite colour monitor: the lowest grade the setting gets as the hue knob
  // turns through the whole circle, its other knobs as they are (see add_hue_circle_grades).
  std::optional<Grade> hue_circle_grade;

  // The lowest of all twelve ratios: what the rank goes by.
  double lowest() const;
};

// The record of a setting shown with the colour select `colors` in force: its grade from
// the colours that `monitor` shows for solid areas (the fringes of a composite monitor's
// edges are not in it), its strokes measured on the board of `pixel_values` as `picture`,
// the same screen on `monitor`, shows it.
SheetRecord assess(const Setting& setting, pc::ColorSelect colors, const pc::Monitor& monitor,
                   std::span<const std::uint8_t> pixel_values, const pc::Image& picture);
// The record's protan_min, deutan_min and tritan_min, from its colours.
void add_dichromacy_minimums(SheetRecord& record);
// The same, the picture made from the pixel values for the monitor.
SheetRecord assess(const Setting& setting, pc::ColorSelect colors, const pc::Monitor& monitor,
                   std::span<const std::uint8_t> pixel_values);

// The board as the tool shows it at the command prompt after the entry of a setting, on
// a fresh machine (launch mode 3): its pixel values and the colours in force.
struct BoardScreen {
  PixelValues pixel_values;
  pc::ColorSelect colors;
};
BoardScreen board_screen(const Setting& setting);

// The record of a setting as the contact sheet has it, on a monitor (rank 0: unranked).
SheetRecord record_for(const Setting& setting, const pc::Monitor& monitor);

}  // namespace sheet
