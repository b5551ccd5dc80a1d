#pragma once

#include <string>
#include <vector>

#include "host/picture/layout.hpp"
#include "pc/adapter.hpp"
#include "pc/monitor.hpp"
#include "pc/render.hpp"

namespace sheet {

// The monitors that a comparison shows: each RGBI monitor once, each one on the composite
// output with the old card and with the new, whose outputs differ; each with those of
// `knobs` that it has.
std::vector<pc::Monitor> compared_monitors(const pc::Knobs& knobs = {});

using pc::monitor_label;

// Where things lie on the comparison at a scale: the panels in rows of four, in the order
// of compared_monitors, and a last one that says what the grades go by.
struct ComparisonGeometry {
  int scale = 1;
  int width = 0, height = 0;
  int border = 0;  // around each screen, in its border colour
  int line = 0;    // the label's band above the screen, the grade's below
  // The screen of panel i, without its border.
  host::picture::Rect screen(std::size_t i) const;
  host::picture::Rect panel(std::size_t i) const;
};
ComparisonGeometry comparison_geometry(int scale);

// One picture of the screen as every compared monitor shows it, side by side and labelled,
// each with the border around it and, when the board is on the screen (the four-colour mode,
// the dominoes drawn in `domino_color` 1-3), its grade on that monitor. Each screen is
// scale x 320 by scale x 240 pixels, as the window shows it (scale 1 to 4). With the knobs
// turned, each monitor shows the screen with those it has, and the last panel tells them.
pc::Image draw_monitor_comparison(const pc::ColorGraphicsAdapter& adapter, int domino_color,
                                  int scale, const pc::Knobs& knobs = {});

}  // namespace sheet
