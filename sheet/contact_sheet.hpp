#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/picture/layout.hpp"
#include "pc/colors.hpp"
#include "pc/font.hpp"
#include "pc/monitor.hpp"
#include "pc/render.hpp"
#include "sheet/record.hpp"
#include "sheet/strokes.hpp"

namespace sheet {

// Every setting the tool can show (96), background first, then palette, then domino
// colour.
std::vector<Setting> every_setting();

// The keys that enter a setting at the command prompt, in a key script's words.
std::string entry_keys(const Setting& setting);

// The hue knob's steps that a record's hue_circle_grade goes through: every
// kHueCircleStep degrees from -180.
inline constexpr int kHueCircleStep = 5;

// Gives each record on the composite colour monitor its hue_circle_grade: so a setting that
// reads on every set, however its owner turned the tint, is the one whose grade there is
// readable.
void add_hue_circle_grades(std::vector<SheetRecord>& records);

// Ranks the records, 1 the best: by the lowest of the twelve ratios, then by the text's
// contrast, then in the order of the settings.
void rank_records(std::vector<SheetRecord>& records);

// Every setting as the tool shows it: each entered with its keys on a fresh headless
// machine, the picture taken at the command prompt that follows, on a monitor.
struct ContactSheet {
  std::vector<SheetRecord> records;   // ranked, in the order of every_setting()
  std::vector<pc::Image> pictures;    // the same order, one image pixel a display pixel (a dot)
  std::vector<pc::ColorSelect> colors;  // the same order: the colours in force
  std::vector<PixelValues> pixel_values;  // the same order: the screens' pixel values
};

// Runs the 96 sessions, spread over the machine's cores. Throws std::runtime_error if a
// run does not come back to the command prompt in graphics mode.
ContactSheet make_contact_sheet(std::uint8_t launch_mode, const pc::Monitor& monitor = {});

// The sheet's records as `monitor` shows the same screens, ranked among themselves.
std::vector<SheetRecord> records_on(const ContactSheet& sheet, const pc::Monitor& monitor);

// How the 96 tiles are arranged: `wide`, the 16 backgrounds across in one band (about
// 3 : 1), or `square`, two bands of eight backgrounds one above the other, each with its
// own headings (about 4 : 5), whose labels stay readable when the picture is fitted to a
// screen or a page and which stays within the sizes common tools open.
enum class SheetLayout : std::uint8_t { wide, square };
std::string_view sheet_layout_name(SheetLayout layout);
std::optional<SheetLayout> sheet_layout_named(std::string_view name);

// Where things lie on the sheet at a scale: bands of backgrounds across (16 in one, or 8
// in each of two), 6 rows of (palette, domino colour) in each, each tile scale x 320 x 240
// with its grade ring around it.
struct SheetGeometry {
  int scale = 1;
  SheetLayout layout = SheetLayout::wide;
  int width = 0, height = 0;
  int grid_x = 0, grid_y = 0;    // the top left of the first tile's ring
  int pitch_x = 0, pitch_y = 0;  // from one ring to the next
  int band_pitch = 0;            // from one band's first ring to the next band's
  int columns = 16;              // backgrounds across a band
  int ring = 0, inset = 0;       // the ring's width, the gap between ring and tile
  int text_scale = 2;            // font pixels a glyph pixel

  // The tile of background `column`, row `row` (palette x 3 + domino colour - 1).
  host::picture::Rect tile(int column, int row) const;
  host::picture::Rect ring_rect(int column, int row) const;
  // The tab below the ring's lower left corner that carries the grade's mark.
  host::picture::Rect mark_rect(int column, int row) const;
};
// The legend at the top takes as many lines as the layout's width needs for what it says
// of `monitor`.
SheetGeometry sheet_geometry(int scale, SheetLayout layout = SheetLayout::wide,
                             const pc::Monitor& monitor = {});

// What the sheet shows, in the order it is drawn (later over earlier): its ground, rings,
// tabs and badges as rectangles of one colour, its headings, labels and marks as glyphs of
// the machine's own font, enlarged, and the tool's screens as tiles, each sharply scaled to
// its box.
struct SheetItem {
  enum class Kind : std::uint8_t { fill, glyph, tile };
  Kind kind = Kind::fill;
  host::picture::Rect box;  // what it covers
  pc::Rgb color{};          // a fill's or a glyph's
  pc::Glyph glyph{};        // a glyph's, each of its pixels k x k
  int k = 1;
  std::size_t picture = 0;  // a tile's, in ContactSheet::pictures
};
std::vector<SheetItem> lay_out_contact_sheet(const ContactSheet& sheet,
                                             const SheetGeometry& geometry);

// The sheet as the bytes of a PNG file, never whole in memory: drawn a band of rows at a
// time straight into the file's colour-map indices (RGB where the tiles show more than 256
// colours) and compressed on the usable cores.
std::vector<std::uint8_t> contact_sheet_png(const ContactSheet& sheet, int scale,
                                            SheetLayout layout = SheetLayout::wide);

// The records as data: CSV with a header row, or a JSON array of objects, the same fields;
// after the grade and the rank, the monitor and, for one on the composite output, the card
// (else empty); then the strokes as shown: the contrasts, the shares lost in percent, and
// APCA's Lc of the text and the dominoes; then the knobs as they are set ("hue",
// "saturation", "contrast", "brightness", each empty where the monitor lacks it) and the
// hue_circle_grade (empty off the composite colour monitor).
std::string records_csv(const std::vector<SheetRecord>& records);
std::string records_json(const std::vector<SheetRecord>& records);

}  // namespace sheet
