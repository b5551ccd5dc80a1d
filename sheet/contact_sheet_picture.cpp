// The contact sheet as a picture: the tool's screens in a grid with their headings, grades
// and marks, drawn in the machine's own font.

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/picture/png.hpp"
#include "host/parallel.hpp"
#include "host/picture/layout.hpp"
#include "host/picture/scaled_picture.hpp"
#include "pc/font.hpp"
#include "sheet/contact_sheet.hpp"
#include "sheet/monitor_comparison.hpp"
#include "sheet/verdict.hpp"

namespace sheet {
namespace {

constexpr int kBackgrounds = 16;
constexpr int kRows = 6;  // palette 0 and 1, domino colour 1 to 3
constexpr int kMarkedBest = 10;

// The sheet's own colours: a dark ground that none of the sixteen is, so every tile stands
// out from it, and the grades in the colours people read as go, caution and stop.
constexpr pc::Rgb kGround{0x1C, 0x1C, 0x1C};
constexpr pc::Rgb kHeading = pc::kColors[15];
constexpr pc::Rgb kSubheading = pc::kColors[7];
constexpr pc::Rgb kBadge = pc::kColors[14];
constexpr pc::Rgb kBadgeText = pc::kColors[0];
// The lines lost on the monitor, under a tile's label.
constexpr pc::Rgb kLostColor = pc::kColors[13];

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

class Plan {
 public:
  void fill(const host::picture::Rect& rect, pc::Rgb color) {
    if (rect.w <= 0 || rect.h <= 0) return;
    SheetItem item;
    item.box = rect;
    item.color = color;
    items_.push_back(item);
  }

  // A ring of `width` pixels just inside `rect`.
  void ring(const host::picture::Rect& rect, int width, pc::Rgb color) {
    fill({rect.x, rect.y, rect.w, width}, color);
    fill({rect.x, rect.y + rect.h - width, rect.w, width}, color);
    fill({rect.x, rect.y + width, width, rect.h - 2 * width}, color);
    fill({rect.x + rect.w - width, rect.y + width, width, rect.h - 2 * width}, color);
  }

  // One glyph, each of its pixels `k` x `k`.
  void glyph(int x, int y, const pc::Glyph& glyph, int k, pc::Rgb color) {
    if (std::all_of(glyph.begin(), glyph.end(), [](std::uint8_t bits) { return bits == 0; })) {
      return;
    }
    SheetItem item;
    item.kind = SheetItem::Kind::glyph;
    item.box = {x, y, 8 * k, 8 * k};
    item.color = color;
    item.glyph = glyph;
    item.k = k;
    items_.push_back(item);
  }

  // Text in the machine's font, each glyph pixel `k` x `k`; returns the x after it.
  int text(int x, int y, std::string_view text, int k, pc::Rgb color) {
    const pc::Font& font = pc::character_font();
    for (const char c : text) {
      glyph(x, y, font[static_cast<std::uint8_t>(c)], k, color);
      x += 8 * k;
    }
    return x;
  }

  void tile(std::size_t picture, const host::picture::Rect& rect) {
    SheetItem item;
    item.kind = SheetItem::Kind::tile;
    item.box = rect;
    item.picture = picture;
    items_.push_back(item);
  }

  std::vector<SheetItem> items() && { return std::move(items_); }

 private:
  std::vector<SheetItem> items_;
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
constexpr int kLabelHigh = 24 + 12;  // the label, and the lines lost in half its size
constexpr int kMarkSide = 24;  // a grade's mark, 16 units of glyph in 4 of its colour
constexpr int kGapY = 16;
constexpr int kRowHeadingChars = 14;
constexpr int kTitleGap = 16;  // after the legend's last line and its spacing
constexpr int kColumnHeadingHigh = 16 + 4 + 16 + 12;
constexpr int kBandGap = 16;  // beside kGapY, between one band's last labels and the next headings

// Text that runs on from where the last ended, starting a new line of the legend where a
// word would pass `limit`; at the wide layout's width nothing ever does.
class Flow {
 public:
  Flow(Plan& canvas, int left, int top, int limit, int step, int k)
      : canvas_(canvas), left_(left), limit_(limit), step_(step), k_(k), x_(left), y_(top) {}

  int x() const { return x_; }
  int y() const { return y_; }

  void new_line() {
    x_ = left_;
    y_ += step_;
  }

  // Room for `width` more on this line, else a new one.
  void need(int width) {
    if (x_ > left_ && x_ + width > limit_) new_line();
  }

  void skip(int width) { x_ += width; }

  // Words parted by blanks, each blank a character's width; blanks at a line's start fall
  // away.
  void text(std::string_view words, pc::Rgb color) {
    const int advance = 8 * k_;
    int blanks = 0;
    while (!words.empty()) {
      if (words.front() == ' ') {
        ++blanks;
        words.remove_prefix(1);
        continue;
      }
      const std::string_view word = words.substr(0, words.find(' '));
      words.remove_prefix(word.size());
      const int width = static_cast<int>(word.size()) * advance;
      if (x_ > left_ && x_ + blanks * advance + width > limit_) {
        new_line();
      } else {
        x_ += blanks * advance;
      }
      blanks = 0;
      x_ = canvas_.text(x_, y_, word, k_, color);
    }
    x_ += blanks * advance;
  }

 private:
  Plan& canvas_;
  int left_, limit_, step_, k_;
  int x_, y_;
};

// Each grade's mark, a tab of its colour.
void grade_tab(Plan& canvas, int x, int y, int u, int k, Grade grade) {
  canvas.fill({x, y, kMarkSide * u, kMarkSide * u}, grade_color(grade));
  canvas.glyph(x + 4 * u, y + 4 * u, grade_mark(grade), k, kBadgeText);
}

// The title and the legend from the top margin, within `width`: the rules of the grades,
// the badges of the best, what the grades and the lines lost are measured on. In the
// square layout each of those starts a line of its own. Returns the top of its last line.
int draw_legend(Plan& canvas, const pc::Monitor& monitor, SheetLayout layout, int width, int u,
                int k) {
  const int line = 8 * k;
  const bool square = layout == SheetLayout::square;
  Flow flow(canvas, kMargin * u, kMargin * u, width - kMargin * u, line + 8 * u, k);
  flow.text("domino-colors: every background (across), palette and domino colour (down)",
            kHeading);
  // Another monitor than the default says so, and what its grades go by.
  if (!(monitor == pc::Monitor())) {
    if (square) {
      flow.new_line();
    } else {
      flow.skip(24 * u);
    }
    flow.text("on the monitor " + monitor_label(monitor) +
                  (knobs_label(monitor).empty() ? "" : " (" + knobs_label(monitor) + ")") +
                  ": grades from the colours it shows for solid areas" +
                  (monitor.decodes_dots() ? ", its colour fringes at edges in the lines lost" : ""),
              kSubheading);
  }
  flow.new_line();
  // Each grade as its mark and its rule.
  const std::pair<Grade, std::string_view> rules[] = {
      {Grade::readable, ": text at least 4.5 and dominoes at least 3"},
      {Grade::poor, ": in between"},
      {Grade::illegible, ": text or dominoes below 1.5"}};
  for (const auto& [grade, rule] : rules) {
    flow.need(kMarkSide * u + 8 * u + static_cast<int>(grade_name(grade).size()) * line);
    grade_tab(canvas, flow.x(), flow.y() - 4 * u, u, k, grade);
    flow.skip(kMarkSide * u + 8 * u);
    flow.text(grade_name(grade), grade_color(grade));
    flow.text(rule, kHeading);
    flow.skip(24 * u);
  }
  if (square) flow.new_line();
  flow.need(3 * line + 16 * u);
  canvas.fill({flow.x(), flow.y() - 2 * u, 3 * line + 8 * u, line + 4 * u}, kBadge);
  canvas.text(flow.x() + 4 * u, flow.y(), "#10", k, kBadgeText);
  flow.skip(3 * line + 16 * u);
  flow.text("the ten best, ranked by the lowest contrast ratio, also with protanopia, "
            "deuteranopia and tritanopia",
            kHeading);
  // What the grades and the lines lost are measured on.
  flow.new_line();
  flow.text("Grades: WCAG 2 contrast against the background, from the colours shown for "
            "solid areas.  ",
            kSubheading);
  if (square) flow.new_line();
  flow.text("lines lost", kLostColor);
  flow.text(": the share of the text's or the dominoes' pixels whose contrast, on the picture "
            "as the monitor shows it, is below 1.5 against the background around them; "
            "told over 5%",
            kSubheading);
  return flow.y();
}

}  // namespace

std::string_view sheet_layout_name(SheetLayout layout) {
  return layout == SheetLayout::square ? "square" : "wide";
}

std::optional<SheetLayout> sheet_layout_named(std::string_view name) {
  for (const SheetLayout layout : {SheetLayout::wide, SheetLayout::square})
    if (name == sheet_layout_name(layout)) return layout;
  return std::nullopt;
}

host::picture::Rect SheetGeometry::ring_rect(int column, int row) const {
  const int border = ring + inset;
  return {grid_x + column % columns * pitch_x,
          grid_y + column / columns * band_pitch + row * pitch_y,
          host::picture::kPictureUnitsWide * scale + 2 * border,
          host::picture::kPictureUnitsHigh * scale + 2 * border};
}

host::picture::Rect SheetGeometry::mark_rect(int column, int row) const {
  const host::picture::Rect outer = ring_rect(column, row);
  return {outer.x, outer.y + outer.h, kMarkSide * scale, kMarkSide * scale};
}

host::picture::Rect SheetGeometry::tile(int column, int row) const {
  const int border = ring + inset;
  const host::picture::Rect outer = ring_rect(column, row);
  return {outer.x + border, outer.y + border, outer.w - 2 * border, outer.h - 2 * border};
}

SheetGeometry sheet_geometry(int scale, SheetLayout layout, const pc::Monitor& monitor) {
  const int u = std::max(scale, 1);
  SheetGeometry g;
  g.scale = u;
  g.layout = layout;
  g.columns = layout == SheetLayout::square ? kBackgrounds / 2 : kBackgrounds;
  const int bands = kBackgrounds / g.columns;
  g.text_scale = 2 * u;
  g.ring = kRing * u;
  g.inset = kInset * u;
  const int cell_w = host::picture::kPictureUnitsWide * u + 2 * (g.ring + g.inset);
  const int cell_h = host::picture::kPictureUnitsHigh * u + 2 * (g.ring + g.inset);
  g.pitch_x = cell_w + kGapX * u;
  g.pitch_y = cell_h + kLabelHigh * u + kGapY * u;
  g.band_pitch = kRows * g.pitch_y + kBandGap * u + kColumnHeadingHigh * u;
  g.grid_x = kMargin * u + kRowHeadingChars * 8 * g.text_scale + kGapX * u;
  g.width = g.grid_x + g.columns * g.pitch_x - kGapX * u + kMargin * u;
  // The legend's lines, and a gap after them as wide as a line's.
  Plan scratch;
  const int last_line = draw_legend(scratch, monitor, layout, g.width, u, g.text_scale);
  const int title_high = last_line + 8 * g.text_scale + 8 * u + kTitleGap * u - kMargin * u;
  g.grid_y = kMargin * u + title_high + kColumnHeadingHigh * u;
  g.height = g.grid_y + (bands - 1) * g.band_pitch + kRows * g.pitch_y - kGapY * u + kMargin * u;
  return g;
}

std::vector<SheetItem> lay_out_contact_sheet(const ContactSheet& sheet, const SheetGeometry& g) {
  const int u = g.scale;
  const int k = g.text_scale;
  const int line = 8 * k;
  Plan canvas;
  canvas.fill({0, 0, g.width, g.height}, kGround);

  // Title and legend.
  const pc::Monitor monitor = sheet.records.empty() ? pc::Monitor() : sheet.records[0].monitor;
  draw_legend(canvas, monitor, g.layout, g.width, u, k);

  // Column headings: the background's number and name.
  for (int column = 0; column < kBackgrounds; ++column) {
    const int column_x = g.ring_rect(column, 0).x;
    const int heading_y = g.ring_rect(column, 0).y - kColumnHeadingHigh * u;
    canvas.text(column_x, heading_y, "background " + std::to_string(column), k, kHeading);
    canvas.text(column_x, heading_y + line + 4 * u, pc::kColorNames[column], k, kSubheading);
  }

  // Row headings: palette, domino colour, and the colour's names in the normal and the
  // bright set; beside each band.
  for (int band_row = 0; band_row < kRows * kBackgrounds / g.columns; ++band_row) {
    const int row = band_row % kRows;
    const int palette = row / 3;
    const int domino = row % 3 + 1;
    const int row_y = g.ring_rect(band_row / kRows * g.columns, row).y;
    const auto name = [&](bool bright) {
      const pc::ColorSelect select{static_cast<std::uint8_t>(palette << 5 | (bright ? 0x10 : 0))};
      return pc::kColorNames[pc::graphics_color(select, static_cast<std::uint8_t>(domino))];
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

  // The tiles, each with its grade ring and its label.
  for (std::size_t i = 0; i < sheet.records.size(); ++i) {
    const SheetRecord& record = sheet.records[i];
    const int column = record.setting.background;
    const int row = row_of(record.setting);
    const host::picture::Rect outer = g.ring_rect(column, row);
    canvas.ring(outer, g.ring, grade_color(record.grade));
    const host::picture::Rect tile = g.tile(column, row);
    canvas.tile(i, tile);

    const int label_y = outer.y + outer.h + 4 * u;
    // The grade's mark hangs from the ring's lower left corner, the label beside it.
    const host::picture::Rect tab = g.mark_rect(column, row);
    canvas.fill(tab, grade_color(record.grade));
    canvas.glyph(tab.x + 4 * u, tab.y + 4 * u, grade_mark(record.grade), k, kBadgeText);
    const std::string setting = std::to_string(record.setting.background) + " " +
                                std::to_string(record.setting.palette) + " " +
                                std::to_string(record.setting.domino_color) + " ";
    const int after = canvas.text(outer.x + kMarkSide * u + 8 * u, label_y, setting, k, kHeading);
    canvas.text(after, label_y, grade_name(record.grade), k, grade_color(record.grade));
    if (const auto lost = lost_text(record)) {
      canvas.text(outer.x, label_y + line + 4 * u, *lost, u, kLostColor);
    }
    if (record.rank <= kMarkedBest) {
      const std::string badge = "#" + std::to_string(record.rank);
      const int badge_w = static_cast<int>(badge.size()) * line + 8 * u;
      const int badge_x = outer.x + outer.w - badge_w;
      canvas.fill({badge_x, label_y - 2 * u, badge_w, line + 4 * u}, kBadge);
      canvas.text(badge_x + 4 * u, label_y, badge, k, kBadgeText);
    }
  }
  return std::move(canvas).items();
}

namespace {

constexpr std::uint32_t pack(pc::Rgb c) {
  return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

// Colours (24 bits) and their numbers, in a table of open addressing: looked up for nearly
// every pixel of a tile of many colours, faster than a node-based map.
class ColorNumbers {
 public:
  // The colour's number, and whether it is new: then `next` becomes its number.
  std::pair<std::uint32_t, bool> find_or_add(std::uint32_t color, std::uint32_t next) {
    if (2 * (count_ + 1) > slots_.size()) grow();
    Slot& slot = slots_[place(color)];
    if (slot.color == color) return {slot.number, false};
    slot = {color, next};
    ++count_;
    return {next, true};
  }

  // The number of a colour that is in the table.
  std::uint32_t at(std::uint32_t color) const {
    const Slot* slot = slots_.empty() ? nullptr : &slots_[place(color)];
    if (slot == nullptr || slot->color != color) {
      throw std::logic_error("a tile's colour has no number");
    }
    return slot->number;
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;  // no colour: colours are 24 bits
  struct Slot {
    std::uint32_t color = kEmpty, number = 0;
  };

  // The colour's slot, or the empty one where it would go.
  std::size_t place(std::uint32_t color) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = (color * 2654435761u) & mask;
    while (slots_[at].color != color && slots_[at].color != kEmpty)
      at = (at + 1) & mask;
    return at;
  }

  void grow() {
    std::vector<Slot> old(std::max<std::size_t>(64, 2 * slots_.size()));
    old.swap(slots_);
    for (const Slot& slot : old)
      if (slot.color != kEmpty) slots_[place(slot.color)] = slot;
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

// A place in a tile: rows from its top, columns from its left.
struct Spot {
  int y = 0, x = 0;
};

// A tile as the bands draw it: the tool's screen scaled a row at a time where a band needs
// it, as host::picture::scale_picture scales it whole, with every colour it can show.
struct TileSource {
  const pc::Image* picture = nullptr;
  std::vector<host::picture::Tap> columns, rows;
  bool columns_blend = false;  // some column shows two source columns
  // Each of the screen's pixels as the number of its colour in `colours`, where the screen
  // has at most 256 of them; else none, and each row is scaled and looked up pixel by pixel.
  std::unique_ptr<std::uint8_t[]> local;
  std::vector<std::uint32_t> colors;  // the screen's first, then the blends'
  // Where in the tile each colour first shows, about.
  std::vector<Spot> first_seen;
  ColorNumbers numbers;              // a colour's place in `colours`
  std::vector<std::uint32_t> values;  // each colour's pixel value in the file, once known
  // Where the screen has few colours and no column blends two: each row worked out from
  // the colours' numbers, a blended row from the pairs of numbers above and below.
  bool by_number = false;
  std::uint32_t screen_colors = 0;  // the first of `colours`, the screen's own

  // The number of the colour that screen colours `a` (above) and `b` (below) blend to.
  std::uint32_t blend(std::uint32_t a, std::uint32_t b, int weight) const {
    return numbers.at(host::picture::blend_pixels(colors[a], colors[b], weight));
  }
};

// At most this many screen colours for a tile to be drawn by the numbers: a table of their
// pairs is then small enough to set up for each blended row.
constexpr std::uint32_t kPairedColors = 16;
constexpr std::uint32_t kUnknown = 0xFFFFFFFF;  // no pixel value: values are 24 bits

// Rows `first` and `second` of the screen packed as the scaler takes them, in `pair`; the
// row's tap as it applies to them.
host::picture::Tap pack_rows(const pc::Image& picture, const host::picture::Tap& tap,
                            std::vector<std::uint32_t>& pair) {
  const auto width = static_cast<std::size_t>(picture.width);
  pair.resize(2 * width);
  const auto row = [&](int y) {
    return picture.pixels.begin() + static_cast<std::ptrdiff_t>(y * picture.width);
  };
  std::transform(row(tap.first), row(tap.first) + picture.width, pair.begin(), pack);
  if (tap.second_weight == 0) return {0, 0, 0};
  std::transform(row(tap.second), row(tap.second) + picture.width,
                 pair.begin() + static_cast<std::ptrdiff_t>(width), pack);
  return {0, 1, tap.second_weight};
}

TileSource prepare_tile(const pc::Image& picture, const host::picture::Rect& box) {
  TileSource tile;
  tile.picture = &picture;
  if (picture.pixels.empty()) {
    tile.colors.push_back(pack({0, 0, 0}));  // an empty screen scales to black
    tile.first_seen.push_back({});
    return tile;
  }
  tile.columns = host::picture::sharp_taps(picture.width, box.w);
  tile.rows = host::picture::sharp_taps(picture.height, box.h);
  tile.columns_blend = std::any_of(tile.columns.begin(), tile.columns.end(),
                                   [](const host::picture::Tap& t) { return t.second_weight != 0; });
  Spot seen;  // where the scan is
  const auto number = [&](std::uint32_t c) {
    const auto [found, added] =
        tile.numbers.find_or_add(c, static_cast<std::uint32_t>(tile.colors.size()));
    if (added) {
      tile.colors.push_back(c);
      tile.first_seen.push_back(seen);
    }
    return found;
  };
  // The screen's colours: few, in long runs of one, each new one looked up in a small cache
  // before the map; a row like the one above is copied.
  tile.local = std::make_unique_for_overwrite<std::uint8_t[]>(picture.pixels.size());
  std::array<std::uint32_t, 64> cached_color, cached_number;
  cached_color.fill(0xFFFFFFFF);  // no colour: colours are 24 bits
  std::uint32_t color = 0xFFFFFFFF, color_number = 0;
  const auto width = static_cast<std::size_t>(picture.width);
  const pc::Rgb* const pixels = picture.pixels.data();
  std::uint8_t* const local = tile.local.get();
  for (std::size_t start = 0; start < picture.pixels.size(); start += width) {
    if (start > 0 && std::memcmp(&pixels[start], &pixels[start - width], 3 * width) == 0) {
      std::memcpy(&local[start], &local[start - width], width);
      continue;
    }
    for (std::size_t i = start; i < start + width; ++i) {
      const std::uint32_t c = pack(pixels[i]);
      if (c != color) {
        const std::size_t slot = (c * 2654435761u) >> 26;
        if (cached_color[slot] != c) {
          seen = {static_cast<int>(i / width) * box.h / picture.height,
                  static_cast<int>(i % width) * box.w / picture.width};
          cached_color[slot] = c;
          cached_number[slot] = number(c);
        }
        color = c;
        color_number = cached_number[slot];
      }
      local[i] = static_cast<std::uint8_t>(color_number);
    }
  }
  if (tile.colors.size() > 256) tile.local.reset();
  tile.screen_colors = static_cast<std::uint32_t>(tile.colors.size());
  tile.by_number = tile.local && !tile.columns_blend && tile.screen_colors <= kPairedColors;
  // A row or column that shows one source pixel whole shows its colour; only the blends
  // make new ones.
  std::vector<std::uint32_t> pair, row(tile.columns.size());
  std::vector<bool> seen_pairs;
  for (std::size_t y = 0; y < tile.rows.size(); ++y) {
    const host::picture::Tap& tap = tile.rows[y];
    if (y > 0 && tap == tile.rows[y - 1]) continue;
    if (!tile.columns_blend && tap.second_weight == 0) continue;
    if (tile.by_number) {
      // The pairs of colours above and below that the row shows, each blend once.
      const std::uint32_t n = tile.screen_colors;
      seen_pairs.assign(n * n, false);
      const std::uint8_t* upper = &tile.local[static_cast<std::size_t>(tap.first) * picture.width];
      const std::uint8_t* lower = &tile.local[static_cast<std::size_t>(tap.second) * picture.width];
      seen = {static_cast<int>(y), 0};
      for (const host::picture::Tap& column : tile.columns) {
        const std::uint32_t a = upper[column.first], b = lower[column.first];
        if (a == b || seen_pairs[a * n + b]) continue;
        seen_pairs[a * n + b] = true;
        seen.x = static_cast<int>(&column - tile.columns.data());
        number(host::picture::blend_pixels(tile.colors[a], tile.colors[b], tap.second_weight));
      }
      continue;
    }
    host::picture::scale_row(pair, picture.width, tile.columns, pack_rows(picture, tap, pair), row);
    seen = {static_cast<int>(y), 0};
    std::uint32_t last = 0xFFFFFFFF;
    for (const std::uint32_t c : row) {
      if (c != last) number(c);
      last = c;
    }
  }
  return tile;
}

// A band of the sheet's rows in the file's pixels: colour-map indices (one byte) or RGB
// (three), each pixel value the index or the packed colour.
template <std::size_t kBytes>
class BandWriter {
 public:
  BandWriter(std::uint8_t* out, std::size_t stride, int first, int rows, int width)
      : out_(out), stride_(stride), first_(first), end_(first + rows), width_(width) {}

  bool crosses(const host::picture::Rect& box) const {
    return box.y < end_ && box.y + box.h > first_;
  }

  void fill(const host::picture::Rect& rect, std::uint32_t value) {
    const int x0 = std::max(rect.x, 0), x1 = std::min(rect.x + rect.w, width_);
    const int y0 = std::max(rect.y, first_), y1 = std::min(rect.y + rect.h, end_);
    if (x0 >= x1) return;
    for (int y = y0; y < y1; ++y)
      run(at(x0, y), static_cast<std::size_t>(x1 - x0), value);
  }

  void glyph(const SheetItem& item, std::uint32_t value) {
    for (int gy = 0; gy < 8; ++gy) {
      const std::uint8_t bits = item.glyph[static_cast<std::size_t>(gy)];
      const int y = item.box.y + gy * item.k;
      if (bits == 0 || y >= end_ || y + item.k <= first_) continue;
      for (int gx = 0; gx < 8; ++gx) {
        if ((bits & (0x80 >> gx)) != 0) {
          fill({item.box.x + gx * item.k, y, item.k, item.k}, value);
        }
      }
    }
  }

  // The rows of a tile in the band; `pair`, `row` and `blends` are room for the work.
  void tile(const TileSource& tile, const host::picture::Rect& box, std::vector<std::uint32_t>& pair,
            std::vector<std::uint32_t>& row, std::vector<std::uint32_t>& blends) {
    if (tile.picture->pixels.empty()) {
      fill(box, tile.values.front());
      return;
    }
    const int y0 = std::max(box.y, first_), y1 = std::min(box.y + box.h, end_);
    const int x0 = std::max(box.x, 0), x1 = std::min(box.x + box.w, width_);
    if (x0 >= x1) return;
    const int source_width = tile.picture->width;
    row.resize(tile.columns.size());
    for (int y = y0; y < y1; ++y) {
      const auto ty = static_cast<std::size_t>(y - box.y);
      const host::picture::Tap& tap = tile.rows[ty];
      std::uint8_t* pixel = at(x0, y);
      // Most rows repeat the one above: copied where that one is in the band.
      if (y > y0 && tap == tile.rows[ty - 1]) {
        std::memcpy(pixel, pixel - stride_, static_cast<std::size_t>(x1 - x0) * kBytes);
        continue;
      }
      if (tile.by_number && tap.second_weight == 0) {
        // A row of the screen as it is, each pixel the value of its colour's number.
        const std::uint8_t* source =
            &tile.local[static_cast<std::size_t>(tap.first) * source_width];
        for (int x = x0; x < x1; ++x, pixel += kBytes) {
          put(pixel, tile.values[source[tile.columns[static_cast<std::size_t>(x - box.x)].first]]);
        }
        continue;
      }
      if (tile.by_number) {
        // Two rows of the screen blended: each pair of colours' value found once a row.
        const std::uint32_t n = tile.screen_colors;
        blends.assign(n * n, kUnknown);
        const std::uint8_t* upper = &tile.local[static_cast<std::size_t>(tap.first) * source_width];
        const std::uint8_t* lower =
            &tile.local[static_cast<std::size_t>(tap.second) * source_width];
        for (int x = x0; x < x1; ++x, pixel += kBytes) {
          const std::uint32_t column = tile.columns[static_cast<std::size_t>(x - box.x)].first;
          const std::uint32_t a = upper[column], b = lower[column];
          if (a == b) {
            put(pixel, tile.values[a]);
            continue;
          }
          std::uint32_t& value = blends[a * n + b];
          if (value == kUnknown) value = tile.values[tile.blend(a, b, tap.second_weight)];
          put(pixel, value);
        }
        continue;
      }
      host::picture::scale_row(pair, source_width, tile.columns, pack_rows(*tile.picture, tap, pair),
                              row);
      // Neighbouring pixels are mostly one colour: the last one's value is tried first.
      std::uint32_t color = 0xFFFFFFFF, value = 0;
      for (int x = x0; x < x1; ++x, pixel += kBytes) {
        const std::uint32_t c = row[static_cast<std::size_t>(x - box.x)];
        if (c != color) {
          color = c;
          value = tile.values[tile.numbers.at(c)];
        }
        put(pixel, value);
      }
    }
  }

 private:
  std::uint8_t* at(int x, int y) const {
    return out_ + static_cast<std::size_t>(y - first_) * stride_ +
           static_cast<std::size_t>(x) * kBytes;
  }

  static void put(std::uint8_t* pixel, std::uint32_t value) {
    if constexpr (kBytes == 1) {
      *pixel = static_cast<std::uint8_t>(value);
    } else {
      pixel[0] = static_cast<std::uint8_t>(value >> 16);
      pixel[1] = static_cast<std::uint8_t>(value >> 8);
      pixel[2] = static_cast<std::uint8_t>(value);
    }
  }

  static void run(std::uint8_t* pixel, std::size_t count, std::uint32_t value) {
    if constexpr (kBytes == 1) {
      std::memset(pixel, static_cast<int>(value), count);
    } else {
      for (std::size_t i = 0; i < count; ++i, pixel += kBytes)
        put(pixel, value);
    }
  }

  std::uint8_t* out_;
  std::size_t stride_;
  int first_, end_, width_;
};

// The sheet's rows first to first + rows - 1, from its plan.
template <std::size_t kBytes>
void draw_band(const std::vector<SheetItem>& items, const std::vector<std::uint32_t>& item_values,
               const std::vector<TileSource>& tiles, int width, int first, int rows,
               std::uint8_t* out, std::size_t stride) {
  BandWriter<kBytes> band(out, stride, first, rows, width);
  std::vector<std::uint32_t> pair, row, blends;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const SheetItem& item = items[i];
    if (!band.crosses(item.box)) continue;
    switch (item.kind) {
      case SheetItem::Kind::fill:
        band.fill(item.box, item_values[i]);
        break;
      case SheetItem::Kind::glyph:
        band.glyph(item, item_values[i]);
        break;
      case SheetItem::Kind::tile:
        band.tile(tiles[item.picture], item.box, pair, row, blends);
        break;
    }
  }
}

}  // namespace

std::vector<std::uint8_t> contact_sheet_png(const ContactSheet& sheet, int scale,
                                            SheetLayout layout) {
  const SheetGeometry g = sheet_geometry(
      scale, layout, sheet.records.empty() ? pc::Monitor() : sheet.records[0].monitor);
  const std::vector<SheetItem> items = lay_out_contact_sheet(sheet, g);

  // The tiles made ready on the cores, each with its colours.
  std::vector<TileSource> tiles(sheet.pictures.size());
  std::vector<std::size_t> tile_items;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].kind == SheetItem::Kind::tile) tile_items.push_back(i);
  host::for_each_index(tile_items.size(), [&](std::size_t t) {
    const SheetItem& item = items[tile_items[t]];
    tiles[item.picture] = prepare_tile(sheet.pictures[item.picture], item.box);
  });

  // The colour map: the sheet's own colours and the tiles'.
  std::vector<std::uint32_t> colors;
  std::unordered_map<std::uint32_t, std::uint32_t> index;
  const auto add = [&](std::uint32_t c) {
    if (index.try_emplace(c, static_cast<std::uint32_t>(colors.size())).second) {
      colors.push_back(c);
    }
  };
  // In the order the sheet's rows show them, about: indices that follow each other from
  // one row to the next, as the rows are stored less the row above, compress better.
  struct Seen {
    int y, x;
    std::uint32_t color;
  };
  std::vector<Seen> firsts;
  for (const SheetItem& item : items)
    if (item.kind != SheetItem::Kind::tile)
      firsts.push_back({item.box.y, item.box.x, pack(item.color)});
  for (const std::size_t i : tile_items) {
    const TileSource& tile = tiles[items[i].picture];
    for (std::size_t n = 0; n < tile.colors.size(); ++n) {
      firsts.push_back({items[i].box.y + tile.first_seen[n].y,
                        items[i].box.x + tile.first_seen[n].x, tile.colors[n]});
    }
  }
  std::stable_sort(firsts.begin(), firsts.end(),
                   [](const Seen& a, const Seen& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  for (const Seen& first : firsts)
    add(first.color);
  // More colours than a colour map holds (monitors that blend many): the file is RGB.
  const bool mapped = colors.size() <= 256;
  const auto value = [&](std::uint32_t c) { return mapped ? index.at(c) : c; };
  std::vector<std::uint32_t> item_values(items.size());
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].kind != SheetItem::Kind::tile) item_values[i] = value(pack(items[i].color));
  for (TileSource& tile : tiles) {
    for (const std::uint32_t c : tile.colors)
      tile.values.push_back(value(c));
  }

  host::BandedPicture picture;
  picture.width = g.width;
  picture.height = g.height;
  if (mapped) {
    for (const std::uint32_t c : colors) {
      picture.colormap.push_back({static_cast<std::uint8_t>(c >> 16),
                                  static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)});
    }
  }
  picture.draw = [&](int first, int rows, std::uint8_t* out, std::size_t stride) {
    if (mapped) {
      draw_band<1>(items, item_values, tiles, g.width, first, rows, out, stride);
    } else {
      draw_band<3>(items, item_values, tiles, g.width, first, rows, out, stride);
    }
  };
  return host::encode_png(picture);
}
}  // namespace sheet
