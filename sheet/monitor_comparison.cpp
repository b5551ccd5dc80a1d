// The screen that a run ends on as every kind of display showed it, for choosing colours
// that survive them all.

#include "sheet/monitor_comparison.hpp"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "host/picture/layout.hpp"
#include "host/picture/scaled_picture.hpp"
#include "pc/font.hpp"
#include "sheet/contact_sheet.hpp"
#include "sheet/strokes.hpp"
#include "sheet/verdict.hpp"

namespace sheet {
namespace {

constexpr pc::Rgb kGround{0x1C, 0x1C, 0x1C};
constexpr pc::Rgb kLabel = pc::kColors[15];
constexpr pc::Rgb kNote = pc::kColors[7];
constexpr pc::Rgb kLostColor = pc::kColors[13];
// Used for both the image size and the panel positions, so the two stay in step when it changes.
constexpr int kColumns = 4;
// Lines below each screen: the grade, the strokes as shown, APCA's Lc, the lines lost.
constexpr int kLinesBelow = 4;

void fill(pc::Image& image, int x, int y, int w, int h, pc::Rgb color) {
  const int x0 = std::max(x, 0), x1 = std::min(x + w, image.width);
  const int y0 = std::max(y, 0), y1 = std::min(y + h, image.height);
  for (int row = y0; row < y1; ++row) {
    const auto line = image.row(row);
    std::fill(line.begin() + x0, line.begin() + x1, color);
  }
}

// Text in the machine's font, each glyph pixel k x k.
void write(pc::Image& image, int x, int y, std::string_view text, int k, pc::Rgb color) {
  const pc::Font& font = pc::character_font();
  for (const char c : text) {
    // The cast matters where char is signed: codes above 127 would otherwise become negative
    // indexes.
    const pc::Glyph& glyph = font[static_cast<std::uint8_t>(c)];
    for (int gy = 0; gy < 8; ++gy)
      for (int gx = 0; gx < 8; ++gx)
        if ((glyph[static_cast<std::size_t>(gy)] & (0x80 >> gx)) != 0)
          fill(image, x + gx * k, y + gy * k, k, k, color);
    // Text runs on in one line: there is no wrapping, so callers split long text themselves.
    x += 8 * k;
  }
}

// Copies whole rows without clipping, unlike fill, so the picture must lie entirely inside the
// image at (x, y).
void place(pc::Image& image, const pc::Image& picture, int x, int y) {
  for (int row = 0; row < picture.height; ++row) {
    const auto from = picture.row(row);
    std::copy(from.begin(), from.end(), image.row(y + row).begin() + x);
  }
}

}  // namespace

// The order here is the panel order. The number of entries does not depend on the knobs, which
// lets comparison_geometry count them with the default ones.
std::vector<pc::Monitor> compared_monitors(const pc::Knobs& knobs) {
  std::vector<pc::Monitor> monitors;
  for (const pc::MonitorKind kind : pc::kMonitorKinds) {
    if (!pc::has_composite_input(kind)) {
      // Without a composite input the kind gets a single entry with a fixed card revision; the
      // others get one for each revision.
      monitors.emplace_back(kind, pc::CardRevision::new_card, knobs);
      continue;
    }
    for (const pc::CardRevision card : pc::kCardRevisions)
      monitors.emplace_back(kind, card, knobs);
  }
  return monitors;
}

// Scale, border and line must be set before panel(0) is called, since it reads them. Panel 0 sits
// one gap from the top left corner, so its x and y serve as the gap in the totals below.
ComparisonGeometry comparison_geometry(int scale) {
  ComparisonGeometry g;
  g.scale = std::clamp(scale, 1, 4);
  g.border = 8 * g.scale;
  g.line = 12 * g.scale;
  const host::picture::Rect first = g.panel(0);
  // One more than the monitors, for the panel of notes.
  const int panels = static_cast<int>(compared_monitors().size()) + 1;
  // Rounds up, so a partly filled row still gets its full height: 6 panels make (6 + 3) / 4 = 2
  // rows.
  const int rows = (panels + kColumns - 1) / kColumns;
  g.width = kColumns * first.w + (kColumns + 1) * first.x;
  g.height = rows * first.h + (rows + 1) * first.y;
  return g;
}

// Panels fill rows from left to right: with 4 columns, panel 5 is in column 1 of row 1, counting
// from 0. The height is a label line, the screen with its border above and below, and the lines
// beneath. The index is not checked against the number of panels.
host::picture::Rect ComparisonGeometry::panel(std::size_t i) const {
  const int gap = 8 * scale;
  const int w = host::picture::kPictureUnitsWide * scale + 2 * border;
  const int h = line + host::picture::kPictureUnitsHigh * scale + 2 * border + kLinesBelow * line;
  return {gap + static_cast<int>(i % kColumns) * (w + gap),
          gap + static_cast<int>(i / kColumns) * (h + gap), w, h};
}

// The picture's place inside its panel, under the label line and inside the border. Its size is
// the picture's units times the scale, which the scaled picture has to match because place does
// not clip.
host::picture::Rect ComparisonGeometry::screen(std::size_t i) const {
  const host::picture::Rect p = panel(i);
  return {p.x + border, p.y + line + border, host::picture::kPictureUnitsWide * scale,
          host::picture::kPictureUnitsHigh * scale};
}

pc::Image draw_monitor_comparison(const pc::ColorGraphicsAdapter& adapter, int domino_color,
                                  int scale, const pc::Knobs& knobs) {
  const ComparisonGeometry g = comparison_geometry(scale);
  // The clamped scale from the geometry, not the parameter: a request for 9 draws everything at 4.
  const int s = g.scale;
  const std::vector<pc::Monitor> monitors = compared_monitors(knobs);
  pc::Image image;
  image.width = g.width;
  image.height = g.height;
  // The ground is laid first and stays visible in the gaps and behind the text.
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, kGround);

  // A grade needs four-colour graphics and a domino colour from 1 to 3; 0 is the background,
  // against which dominoes would not show.
  const bool board = adapter.is_four_color_graphics() && domino_color >= 1 && domino_color <= 3;
  const pc::ColorSelect colors = adapter.color_select();
  const Setting setting{colors.background(), colors.palette(), domino_color};
  // Taken once before the loop, as the values depend on the adapter and not on the monitor. The
  // empty ones are never assessed.
  const PixelValues values = board ? pixel_values_of(adapter) : PixelValues{};
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const pc::Monitor& monitor = monitors[i];
    const host::picture::Rect panel = g.panel(i);
    const host::picture::Rect screen = g.screen(i);
    // The offset of 2 units centres the 8-unit glyphs in a 12-unit line; the text below the screen
    // uses the same offset.
    write(image, panel.x, panel.y + 2 * s, monitor_label(monitor), s, kLabel);
    // Fills the whole bordered area, so it must come before the picture, which is then placed on
    // top and leaves only the border showing.
    fill(image, panel.x, panel.y + g.line, panel.w, screen.h + 2 * g.border,
         pc::border_color(adapter, monitor));
    // Kept unscaled because assess measures this picture; only the copy placed in the image is
    // enlarged.
    const pc::Image picture = pc::render_picture(adapter, monitor);
    place(image, host::picture::scale_picture(picture, s), screen.x, screen.y);
    const int x = panel.x;
    const int below = screen.y + screen.h + g.border + 2 * s;
    if (board) {
      const SheetRecord record = assess(setting, colors, monitor, values, picture);
      write(image, x, below, grade_text(record), s, grade_color(record.grade));
      write(image, x, below + g.line, shown_text(record), s, kNote);
      write(image, x, below + 2 * g.line, apca_text(record), s, kNote);
      // When there is nothing to tell, the fourth line stays blank, but its room is still part of
      // the panel's height, so the panels stay aligned.
      if (const auto lost = lost_text(record)) {
        write(image, x, below + 3 * g.line, *lost, s, kLostColor);
      }
    } else {
      write(image, x, below, "no board on the screen: no grade", s, kNote);
    }
  }
  // The last panel says what the grades go by.
  const host::picture::Rect notes = g.panel(monitors.size());
  const int x = notes.x;
  int y = notes.y + g.line;
  // The limits are quoted as plain text, so a change to the grading has to be repeated here by
  // hand. The panel's height comes from the screen size and not from these notes, so added lines
  // need room. An empty string draws nothing but still moves down a line.
  for (const std::string_view note :
       {"Grades: WCAG 2 contrast of the text", "and the dominoes against the",
        "background, from the colours each", "monitor shows for solid areas.",
        "readable: text at least 4.5 and", "dominoes at least 3; illegible:",
        "either below 1.5; poor: in between.", "",
        "shown: the same contrast measured on", "the picture as shown, the board's",
        "one-pixel lines and characters on", "the background pixels around them,",
        "with a composite monitor's fringes.", "APCA Lc: the same as shown, by APCA.",
        "lines lost: the share of their pixels", "whose own contrast as shown is below",
        "1.5, told where over 5%."}) {
    write(image, x, y, note, s, kNote);
    y += g.line;
  }
  // Knobs at their defaults are not mentioned; otherwise the values used for the panels follow the
  // notes, after a blank line.
  if (!(knobs == pc::Knobs{})) {
    const auto value = [&](pc::Knob knob) {
      return std::string(pc::knob_name(knob)) + " " + std::to_string(pc::knob_value(knobs, knob));
    };
    // The first two items are spelled out as std::string because a braced list in a range-for
    // needs all its elements to be of one type, and the others are strings built by value.
    for (const std::string& note :
         {std::string(), std::string("The knobs, where a monitor has"),
          "them: " + value(pc::Knob::hue) + ", " + value(pc::Knob::saturation) + ",",
          value(pc::Knob::contrast) + ", " + value(pc::Knob::brightness) + "."}) {
      write(image, x, y, note, s, kNote);
      y += g.line;
    }
  }
  return image;
}

}  // namespace sheet
