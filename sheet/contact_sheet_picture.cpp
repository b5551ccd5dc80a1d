// The contact sheet as a picture: the tool's screens in a grid with their headings, grades
// and marks, drawn in the machine's own font.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "host/window/scaled_picture.hpp"
#include "pc/font.hpp"
#include "sheet/contact_sheet.hpp"
#include "sheet/monitor_comparison.hpp"
#include "host/parallel.hpp"

namespace sheet {
namespace {

constexpr int kBackgrounds = 16;
constexpr int kRows = 6;  // palette 0 and 1, domino colour 1 to 3
constexpr int kMarkedBest = 10;

// The colours as the tool's help page names them.
constexpr std::string_view kColorNames[16] = {
    "black",     "blue",          "green",       "cyan",
    "red",       "magenta",       "brown",       "white",
    "gray",      "light blue",    "light green", "light cyan",
    "light red", "light magenta", "yellow",      "high intensity white"};

// The sheet's own colours: a dark ground that none of the sixteen is, so every tile stands
// out from it, and the grades in the colours people read as go, caution and stop.
constexpr pc::Rgb kGround{0x1C, 0x1C, 0x1C};
constexpr pc::Rgb kHeading = pc::kColors[15];
constexpr pc::Rgb kSubheading = pc::kColors[7];
constexpr pc::Rgb kBadge = pc::kColors[14];
constexpr pc::Rgb kBadgeText = pc::kColors[0];

pc::Rgb grade_color(Grade grade) {
  switch (grade) {
    case Grade::readable:
      return pc::kColors[10];
    case Grade::poor:
      return pc::kColors[14];
    case Grade::illegible:
      break;
  }
  return pc::kColors[12];
}

// Each grade's mark, in the ring's colour a tab below it, so that the grade shows without
// telling the colours apart (to a protanope the green and yellow rings are nearly one): a
// tick, an exclamation mark and a cross, eight by eight like the font's glyphs.
pc::Glyph grade_mark(Grade grade) {
  switch (grade) {
    case Grade::readable:
      return {0b00000000, 0b00000011, 0b00000110, 0b11001100,
              0b01111000, 0b00110000, 0b00000000, 0b00000000};
    case Grade::poor:
      return pc::character_font()[static_cast<std::uint8_t>('!')];
    case Grade::illegible:
      break;
  }
  return {0b11000011, 0b01100110, 0b00111100, 0b00011000,
          0b00111100, 0b01100110, 0b11000011, 0b00000000};
}

int row_of(const Setting& setting) {
  return setting.palette * 3 + setting.domino_color - 1;
}

// Drawing on an image, clipped to it.
class Canvas {
 public:
  explicit Canvas(pc::Image& image) : image_(image) {}

  void fill(const host::window::Rect& rect, pc::Rgb colour) {
    const int x0 = std::max(rect.x, 0), x1 = std::min(rect.x + rect.w, image_.width);
    const int y0 = std::max(rect.y, 0), y1 = std::min(rect.y + rect.h, image_.height);
    for (int y = y0; y < y1; ++y) {
      auto* row = &image_.pixels[static_cast<std::size_t>(y) * image_.width];
      std::fill(row + x0, row + x1, colour);
    }
  }

  // A ring of `width` pixels just inside `rect`.
  void ring(const host::window::Rect& rect, int width, pc::Rgb colour) {
    fill({rect.x, rect.y, rect.w, width}, colour);
    fill({rect.x, rect.y + rect.h - width, rect.w, width}, colour);
    fill({rect.x, rect.y, width, rect.h}, colour);
    fill({rect.x + rect.w - width, rect.y, width, rect.h}, colour);
  }

  // One glyph, each of its pixels `k` x `k`.
  void glyph(int x, int y, const pc::Glyph& glyph, int k, pc::Rgb colour) {
    for (int gy = 0; gy < 8; ++gy) {
      for (int gx = 0; gx < 8; ++gx) {
        if ((glyph[static_cast<std::size_t>(gy)] & (0x80 >> gx)) != 0) {
          fill({x + gx * k, y + gy * k, k, k}, colour);
        }
      }
    }
  }

  // Text in the machine's font, each glyph pixel `k` x `k`; returns the x after it.
  int text(int x, int y, std::string_view text, int k, pc::Rgb colour) {
    const pc::Font& font = pc::character_font();
    for (const char c : text) {
      glyph(x, y, font[static_cast<std::uint8_t>(c)], k, colour);
      x += 8 * k;
    }
    return x;
  }

  void place(const pc::Image& picture, int x, int y) {
    for (int row = 0; row < picture.height; ++row) {
      const int out_y = y + row;
      if (out_y < 0 || out_y >= image_.height) continue;
      for (int column = 0; column < picture.width; ++column) {
        const int out_x = x + column;
        if (out_x < 0 || out_x >= image_.width) continue;
        image_.pixels[static_cast<std::size_t>(out_y) * image_.width + out_x] =
            picture.at(column, row);
      }
    }
  }

 private:
  pc::Image& image_;
};

// Words on lines of at most `width` characters.
std::vector<std::string_view> wrapped(std::string_view text, std::size_t width) {
  std::vector<std::string_view> lines;
  while (text.size() > width) {
    const std::size_t blank = text.rfind(' ', width);
    if (blank == text.npos || blank == 0) break;
    lines.push_back(text.substr(0, blank));
    text.remove_prefix(blank + 1);
  }
  lines.push_back(text);
  return lines;
}

// Geometry in units of the scale.
constexpr int kMargin = 16;
constexpr int kRing = 4;
constexpr int kInset = 1;
constexpr int kGapX = 16;
constexpr int kLabelHigh = 24;
constexpr int kMarkSide = 24;  // a grade's mark, 16 units of glyph in 4 of its colour
constexpr int kGapY = 16;
constexpr int kRowHeadingChars = 14;
constexpr int kTitleHigh = 16 + 8 + 16 + 24;
constexpr int kColumnHeadingHigh = 16 + 4 + 16 + 12;

}  // namespace

host::window::Rect SheetGeometry::ring_rect(int column, int row) const {
  const int border = ring + inset;
  return {grid_x + column * pitch_x, grid_y + row * pitch_y,
          host::window::kPictureUnitsWide * scale + 2 * border,
          host::window::kPictureUnitsHigh * scale + 2 * border};
}

host::window::Rect SheetGeometry::mark_rect(int column, int row) const {
  const host::window::Rect outer = ring_rect(column, row);
  return {outer.x, outer.y + outer.h, kMarkSide * scale, kMarkSide * scale};
}

host::window::Rect SheetGeometry::tile(int column, int row) const {
  const int border = ring + inset;
  const host::window::Rect outer = ring_rect(column, row);
  return {outer.x + border, outer.y + border, outer.w - 2 * border, outer.h - 2 * border};
}

SheetGeometry sheet_geometry(int scale) {
  const int u = std::max(scale, 1);
  SheetGeometry g;
  g.scale = u;
  g.text_scale = 2 * u;
  g.ring = kRing * u;
  g.inset = kInset * u;
  const int cell_w = host::window::kPictureUnitsWide * u + 2 * (g.ring + g.inset);
  const int cell_h = host::window::kPictureUnitsHigh * u + 2 * (g.ring + g.inset);
  g.pitch_x = cell_w + kGapX * u;
  g.pitch_y = cell_h + kLabelHigh * u + kGapY * u;
  g.grid_x = kMargin * u + kRowHeadingChars * 8 * g.text_scale + kGapX * u;
  g.grid_y = kMargin * u + kTitleHigh * u + kColumnHeadingHigh * u;
  g.width = g.grid_x + kBackgrounds * g.pitch_x - kGapX * u + kMargin * u;
  g.height = g.grid_y + kRows * g.pitch_y - kGapY * u + kMargin * u;
  return g;
}

pc::Image draw_contact_sheet(const ContactSheet& sheet, int scale) {
  const SheetGeometry g = sheet_geometry(scale);
  const int u = g.scale;
  const int k = g.text_scale;
  const int line = 8 * k;
  pc::Image image;
  image.width = g.width;
  image.height = g.height;
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, kGround);
  Canvas canvas(image);

  // Title and legend.
  int y = kMargin * u;
  const int title_end =
      canvas.text(kMargin * u, y,
                  "domino-colors: every background (across), palette and domino colour (down)",
                  k, kHeading);
  // Another monitor than the default says so, and what its grades go by.
  const pc::Monitor monitor = sheet.records.empty() ? pc::Monitor() : sheet.records[0].monitor;
  if (!(monitor == pc::Monitor())) {
    canvas.text(title_end + 24 * u, y,
                "on the monitor " + monitor_label(monitor) +
                    ": grades from the colours it shows for solid areas" +
                    (monitor.decodes_dots() ? ", its colour fringes at edges not in them" : ""),
                k, kSubheading);
  }
  y += line + 8 * u;
  // Each grade as its mark and its rule.
  const auto mark = [&](int mark_x, int mark_y, Grade grade) {
    canvas.fill({mark_x, mark_y, kMarkSide * u, kMarkSide * u}, grade_color(grade));
    canvas.glyph(mark_x + 4 * u, mark_y + 4 * u, grade_mark(grade), k, kBadgeText);
    return mark_x + kMarkSide * u;
  };
  int x = kMargin * u;
  const std::pair<Grade, std::string_view> rules[] = {
      {Grade::readable, ": text at least 4.5 and dominoes at least 3"},
      {Grade::poor, ": in between"},
      {Grade::illegible, ": text or dominoes below 1.5"}};
  for (const auto& [grade, rule] : rules) {
    x = mark(x, y - 4 * u, grade) + 8 * u;
    x = canvas.text(x, y, grade_name(grade), k, grade_color(grade));
    x = canvas.text(x, y, rule, k, kHeading) + 24 * u;
  }
  canvas.fill({x, y - 2 * u, 3 * line + 8 * u, line + 4 * u}, kBadge);
  canvas.text(x + 4 * u, y, "#10", k, kBadgeText);
  canvas.text(x + 3 * line + 16 * u, y,
              "the ten best, ranked by the lowest contrast ratio, also with protanopia, "
              "deuteranopia and tritanopia",
              k, kHeading);

  // Column headings: the background's number and name.
  const int heading_y = kMargin * u + kTitleHigh * u;
  for (int column = 0; column < kBackgrounds; ++column) {
    const int column_x = g.ring_rect(column, 0).x;
    canvas.text(column_x, heading_y, "background " + std::to_string(column), k, kHeading);
    canvas.text(column_x, heading_y + line + 4 * u, kColorNames[column], k, kSubheading);
  }

  // Row headings: palette, domino colour, and the colour's names in the normal and the
  // bright set.
  for (int row = 0; row < kRows; ++row) {
    const int palette = row / 3;
    const int domino = row % 3 + 1;
    const int row_y = g.ring_rect(0, row).y;
    const auto name = [&](bool bright) {
      const pc::ColorSelect select{static_cast<std::uint8_t>(palette << 5 | (bright ? 0x10 : 0))};
      return kColorNames[pc::graphics_color(select, static_cast<std::uint8_t>(domino))];
    };
    canvas.text(kMargin * u, row_y, "palette " + std::to_string(palette), k, kHeading);
    canvas.text(kMargin * u, row_y + line + 4 * u, "colour " + std::to_string(domino), k, kHeading);
    int name_y = row_y + 3 * line;
    for (const bool bright : {false, true}) {
      for (const std::string_view part : wrapped(name(bright), kRowHeadingChars)) {
        canvas.text(kMargin * u, name_y, part, k, kSubheading);
        name_y += line + 4 * u;
      }
    }
  }

  // The tiles, each with its grade ring and its label; scaled on the machine's cores.
  host::for_each_index(sheet.records.size(), [&](std::size_t i) {
    const SheetRecord& record = sheet.records[i];
    const int column = record.setting.background;
    const int row = row_of(record.setting);
    const host::window::Rect outer = g.ring_rect(column, row);
    canvas.ring(outer, g.ring, grade_color(record.grade));
    const host::window::Rect tile = g.tile(column, row);
    canvas.place(host::window::scale_picture(sheet.pictures[i], u), tile.x, tile.y);

    const int label_y = outer.y + outer.h + 4 * u;
    // The grade's mark hangs from the ring's lower left corner, the label beside it.
    const host::window::Rect tab = g.mark_rect(column, row);
    canvas.fill(tab, grade_color(record.grade));
    canvas.glyph(tab.x + 4 * u, tab.y + 4 * u, grade_mark(record.grade), k, kBadgeText);
    const std::string setting = std::to_string(record.setting.background) + " " +
                                std::to_string(record.setting.palette) + " " +
                                std::to_string(record.setting.domino_color) + " ";
    const int after = canvas.text(outer.x + kMarkSide * u + 8 * u, label_y, setting, k, kHeading);
    canvas.text(after, label_y, grade_name(record.grade), k, grade_color(record.grade));
    if (record.rank <= kMarkedBest) {
      const std::string badge = "#" + std::to_string(record.rank);
      const int badge_w = static_cast<int>(badge.size()) * line + 8 * u;
      const int badge_x = outer.x + outer.w - badge_w;
      canvas.fill({badge_x, label_y - 2 * u, badge_w, line + 4 * u}, kBadge);
      canvas.text(badge_x + 4 * u, label_y, badge, k, kBadgeText);
    }
  });
  return image;
}

}  // namespace sheet
