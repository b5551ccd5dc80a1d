// The monitors against the published facts: solid fills of every colour against the
// measured tables and against the composite colours worked out once outside the program,
// a one-pixel stroke against its decoded dots worked out the same way, and whole scan
// lines (edges, the border, 80-column text) against what a decoding of their dots must
// show whatever its arithmetic: the solid colour away from every change of colour.

#include "pc/monitor.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "pc/render.hpp"

namespace {

using pc::CardRevision;
using pc::Monitor;
using pc::MonitorKind;
using pc::Rgb;

// The narrowing casts keep the low 8 bits of each shift: 0xC47E00 gives red 0xC4, green 0x7E, blue
// 0x00.
constexpr Rgb hex(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value)};
}

std::string text(Rgb c) {
  // Six hex digits and the terminating zero take seven bytes, so nothing is cut.
  char out[8];
  std::snprintf(out, sizeof out, "%02X%02X%02X", c.r, c.g, c.b);
  return out;
}

// ---- The facts, as published ----

constexpr std::uint32_t kRgbi[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                     0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                     0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
constexpr std::uint32_t k5153[16] = {0x000000, 0x0000C4, 0x00C400, 0x00C4C4, 0xC40000, 0xC400C4,
                                     0xC47E00, 0xC4C4C4, 0x4E4E4E, 0x4E4EDC, 0x4EDC4E, 0x4EF3F3,
                                     0xDC4E4E, 0xF34EF3, 0xF3F34E, 0xFFFFFF};
// Differs from kRgbi in colour 6 alone: 0xAAAA00, a dark yellow, in place of the brown 0xAA5500.
constexpr std::uint32_t kNoBrown[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                        0xAAAA00, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                        0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// The monochrome screens' brightness of solid areas.
constexpr int kMonoLevels[2][16] = {
    {0, 87, 90, 86, 84, 89, 83, 184, 71, 159, 161, 157, 156, 160, 154, 255},
    {0, 53, 92, 109, 59, 79, 115, 173, 82, 135, 174, 190, 141, 161, 197, 255}};
// The composite colour monitor's solid areas, by card (old, new) and burst (other modes,
// 80-column text). Worked out once, outside this program, from the measured signal:
// each colour's four samples (L = R = n at phases 0-3) from the chroma table and the
// intensity levels by the card's own mix, scaled between black and white, the burst's
// weights from colour 6's samples at its angle, then the solid-area form of the decoding,
// clamp((2048 S + x_i I + x_q Q) / 8192) for each channel.
constexpr std::uint32_t kComposite[2][2][16] = {
    {{0x000000, 0x583CDC, 0x209000, 0x0A7B57, 0x9E2D57, 0x9122DC, 0x586A00, 0xB7B7B7, 0x474747,
      0xA084FF, 0x67D81C, 0x52C39F, 0xE6759F, 0xD869FF, 0x9FB115, 0xFFFFFF},
     {0x000000, 0x4B43DA, 0x2D8D00, 0x0B7F40, 0x9D296E, 0x8326EB, 0x646200, 0xB7B7B7, 0x474747,
      0x938BFF, 0x75D40C, 0x53C788, 0xE571B6, 0xCB6DFF, 0xACAA18, 0xFFFFFF}},
    {{0x000000, 0x2B168A, 0x2F8100, 0x36896E, 0x681534, 0x7221A9, 0x788513, 0xBBBBBB, 0x4D4D4D,
      0x8D79ED, 0x91E45C, 0x98EBD0, 0xCA7896, 0xD584FF, 0xDAE876, 0xFFFFFF},
     {0x000000, 0x221B89, 0x397E00, 0x378C5D, 0x671345, 0x6824B4, 0x828015, 0xBBBBBB, 0x4D4D4D,
      0x847EEC, 0x9BE150, 0x99EEBF, 0xC975A7, 0xCB87FF, 0xE3E379, 0xFFFFFF}}};

// The grey each solid colour shows at saturation 0, worked out the same way (no chroma
// left: each channel is the sum of the four scaled samples over four), by card.
constexpr int kGreyLevels[2][16] = {
    {0, 87, 90, 85, 84, 89, 82, 183, 71, 158, 161, 157, 156, 160, 154, 255},
    {0, 42, 89, 109, 50, 73, 116, 187, 77, 140, 188, 207, 148, 172, 215, 255}};

// Anything other than green and amber gets white, so this is meant for the monochrome kinds only.
Rgb tint_of(MonitorKind kind) {
  return kind == MonitorKind::green   ? hex(0x33FF33)
         : kind == MonitorKind::amber ? hex(0xFFB000)
                                      : hex(0xFFFFFF);
}

// Level 255 gives the tint itself and 0 gives black. Amber at level 128 is 128, 88, 0, as 176 *
// 128 / 255 = 88.3.
Rgb tinted(Rgb tint, int level) {
  const auto c = [&](std::uint8_t x) {
    return static_cast<std::uint8_t>(std::lround(x * level / 255.0));
  };
  return {c(tint.r), c(tint.g), c(tint.b)};
}

// A scan line of dots with the border beyond both ends.
struct DotLine {
  std::vector<int> dots;  // 640
  int border;
  // Positions outside the line read as border, so the filters need no special case at the edges.
  // colour_dot for dot n reads from n - 5 to n + 6.
  int at(int n) const { return n < 0 || n >= 640 ? border : dots[static_cast<std::size_t>(n)]; }
};

// ---- Pictures on the adapter ----

// The four-colour mode with its colour select, each scan line's pixel values from `value`.
pc::ColorGraphicsAdapter graphics(std::uint8_t select, const std::function<int(int, int)>& value) {
  pc::ColorGraphicsAdapter adapter;
  adapter.set_mode_register(4);
  adapter.set_color_select(pc::ColorSelect{select});
  auto memory = adapter.memory_for_write();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      pc::ColorGraphicsAdapter::set_pixel(memory, x, y, static_cast<std::uint8_t>(value(x, y)));
  return adapter;
}

// The dots of line y as the adapter sends them.
DotLine dots_of(const pc::ColorGraphicsAdapter& adapter, int y) {
  std::vector<std::uint8_t> colors(static_cast<std::size_t>(pc::picture_width(adapter)));
  pc::render_picture_line(adapter, y, colors);
  DotLine line{{}, pc::line_frame(adapter).border};
  const std::size_t per = 640 / colors.size();
  for (const std::uint8_t c : colors)
    line.dots.insert(line.dots.end(), per, c);
  return line;
}

// The monochrome kinds differ only in their tint, so one card each is enough, with both cards
// among them.
const Monitor kComposites[] = {
    Monitor(MonitorKind::composite, CardRevision::old_card),
    Monitor(MonitorKind::composite, CardRevision::new_card),
    Monitor(MonitorKind::green, CardRevision::old_card),
    Monitor(MonitorKind::amber, CardRevision::new_card),
    Monitor(MonitorKind::white, CardRevision::old_card),
};

std::string monitor_text(const Monitor& monitor) {
  return std::string(pc::monitor_name(monitor.kind())) + "/" +
         std::string(pc::card_name(monitor.card()));
}

// ---- Solid fills ----

// What a solid area of colour n shows in on each model, from the tables.
Rgb expected_solid(const Monitor& monitor, int n, bool text80) {
  // Matters only for the composite and monochrome kinds; the first three cases read tables that
  // have no card index.
  const int card = monitor.card() == CardRevision::new_card ? 1 : 0;
  switch (monitor.kind()) {
    case MonitorKind::rgbi:
      return hex(kRgbi[n]);
    case MonitorKind::ibm_5153:
      return hex(k5153[n]);
    case MonitorKind::no_brown:
      return hex(kNoBrown[n]);
    case MonitorKind::composite:
      return hex(kComposite[card][text80 ? 1 : 0][n]);
    default:
      // Green, amber and white share one row of levels per card, and the tint makes the
      // difference.
      return tinted(tint_of(monitor.kind()), kMonoLevels[card][n]);
  }
}

TEST(Monitor, SolidFillsOfEveryColorOnEveryModelAreTheTables) {
  for (const MonitorKind kind : pc::kMonitorKinds) {
    for (const CardRevision card : pc::kCardRevisions) {
      const Monitor monitor(kind, card);
      for (int n = 0; n < 16; ++n) {
        // The whole screen and its border in colour n: the graphics background, and
        // 80-column text of blanks on n (which text backgrounds have for 0-7) with a
        // border of n.
        const auto field = graphics(static_cast<std::uint8_t>(n), [](int, int) { return 0; });
        pc::ColorGraphicsAdapter blocks;
        blocks.set_mode_register(3);
        blocks.set_color_select(pc::ColorSelect{static_cast<std::uint8_t>(n)});
        auto memory = blocks.memory_for_write();
        for (int cell = 0; cell < 80 * 25; ++cell) {
          memory[static_cast<std::size_t>(2 * cell)] = ' ';
          memory[static_cast<std::size_t>(2 * cell + 1)] = static_cast<std::uint8_t>((n & 7) << 4);
        }
        for (const bool text80 : {false, true}) {
          const Rgb expected = expected_solid(monitor, n, text80);
          const auto& adapter = text80 ? blocks : field;
          const pc::Image picture = pc::render_picture(adapter, monitor);
          const std::string where = monitor_text(monitor) + " colour " + std::to_string(n) +
                                    (text80 ? " in 80-column text" : " in graphics");
          ASSERT_EQ(picture.width, monitor.decodes_dots() ? 640 : text80 ? 640 : 320) << where;
          ASSERT_EQ(picture.height, 200) << where;
          if (!text80 || n < 8) {
            const auto wrong = std::find_if(picture.pixels.begin(), picture.pixels.end(),
                                            [&](Rgb shown) { return !(shown == expected); });
            ASSERT_TRUE(wrong == picture.pixels.end())
                << where << ": " << text(*wrong) << ", not " << text(expected);
          }
          EXPECT_EQ(text(pc::border_color(adapter, monitor)), text(expected)) << where;
          EXPECT_EQ(text(monitor.solid(static_cast<std::uint8_t>(n),
                                       text80 ? pc::BurstPhase::text80 : pc::BurstPhase::normal)),
                    text(expected))
              << where;
        }
      }
    }
  }
}

TEST(Monitor, TheDefaultPictureIsTheAdaptersColors) {
  const auto adapter = graphics(0x31, [](int x, int y) { return (x / 7 + y / 3) % 4; });
  const pc::Image picture = pc::render_picture(adapter);
  std::vector<std::uint8_t> colors(320);
  for (int y = 0; y < 200; ++y) {
    pc::render_picture_line(adapter, y, colors);
    for (int x = 0; x < 320; ++x)
      ASSERT_EQ(picture.at(x, y), pc::kColors[colors[static_cast<std::size_t>(x)]]);
  }
}

// ---- Whole lines ----

struct LineCase {
  const char* name;
  pc::ColorGraphicsAdapter adapter;
  int y;
};

std::vector<LineCase> line_cases() {
  std::vector<LineCase> cases;
  // A one-pixel white stroke on black, at both phases of a pixel pair.
  cases.push_back(
      {"strokes", graphics(0x30, [](int x, int) { return x == 100 || x == 201 ? 3 : 0; }), 0});
  // An edge between palette 0's green and red, on a blue background.
  cases.push_back({"edge", graphics(0x01, [](int x, int) { return x < 150 ? 1 : 2; }), 5});
  // Dominoes' white meeting a magenta border at both ends of the line.
  cases.push_back(
      {"border", graphics(0x25, [](int x, int) { return x < 3 || x > 316 ? 3 : 0; }), 7});
  // The two-colour mode, one dot a pixel.
  pc::ColorGraphicsAdapter two;
  two.set_mode_register(6);
  two.set_color_select(pc::ColorSelect{14});
  auto memory = two.memory_for_write();
  for (std::size_t i = 0; i < 80; ++i)
    memory[i] = static_cast<std::uint8_t>(0x35 * i);
  cases.push_back({"two-colour", two, 0});
  // A line of 80-column text in several colours, on a green border.
  pc::ColorGraphicsAdapter letters;
  letters.set_mode_register(3);
  letters.set_color_select(pc::ColorSelect{2});
  auto cells = letters.memory_for_write();
  const std::string words = "Background 0-15, palette 0-1, domino colour 1-3: ENTER to accept.";
  for (int column = 0; column < 80; ++column) {
    // Text row 3 of 80 columns, with two bytes a cell: the character, then its attribute.
    const auto at = static_cast<std::size_t>(2 * (3 * 80 + column));
    cells[at] = static_cast<std::uint8_t>(
        column < static_cast<int>(words.size()) ? words[static_cast<std::size_t>(column)] : ' ');
    // The background goes up every ten columns, 0 to 7, while the character colour runs down from
    // 15: column 37 gets 0x3A, colour 10 on 3.
    cells[at + 1] = static_cast<std::uint8_t>((column / 10) << 4 | (15 - column % 16));
  }
  cases.push_back({"80-column text", letters, 3 * 8 + 3});
  return cases;
}

// A decoded dot depends on the samples from five dots before it to five after it, and a
// sample on its dot and the next: where all of those dots have one colour, the dot shows
// that colour's solid area, whatever the decoding's arithmetic. Checks every such dot of
// the line, and that a monochrome screen shows brightness alone (each dot its tint at
// some level) everywhere; returns how many dots were away from every change.
int check_away_from_edges(const LineCase& c, const Monitor& monitor, const std::string& where) {
  const DotLine line = dots_of(c.adapter, c.y);
  const bool text80 = !c.adapter.is_graphics() && c.adapter.text_columns() == 80;
  const pc::Image picture = pc::render_picture(c.adapter, monitor);
  int away = 0;
  for (int n = 0; n < 640; ++n) {
    const Rgb shown = picture.at(n, c.y);
    if (monitor.kind() != MonitorKind::composite) {
      const Rgb tint = tint_of(monitor.kind());
      const int level = tint.g == 0xFF ? shown.g : shown.r;
      EXPECT_TRUE(shown == tinted(tint, level)) << text(shown) << ": " << where << ", dot " << n;
    }
    bool same = true;
    for (int m = n - 5; m <= n + 6; ++m)
      same = same && line.at(m) == line.at(n);
    if (!same) continue;
    ++away;
    const Rgb expected = monitor.solid(static_cast<std::uint8_t>(line.at(n)),
                                       text80 ? pc::BurstPhase::text80 : pc::BurstPhase::normal);
    EXPECT_TRUE(shown == expected) << text(shown) << ", not " << text(expected) << ": " << where
                                   << ", dot " << n << " in colour " << line.at(n);
    if (shown != expected) break;
  }
  return away;
}

TEST(Monitor, WholeLinesAwayFromEveryEdgeAreTheSolidColors) {
  for (const LineCase& c : line_cases()) {
    for (const Monitor& monitor : kComposites) {
      const std::string where = std::string(c.name) + " on " + monitor_text(monitor);
      EXPECT_GT(check_away_from_edges(c, monitor, where), 0) << where;
    }
  }
}

// A one-pixel white stroke on black at pixel 100 (dots 200 and 201, phases 0 and 1) and at
// pixel 201 (dots 402 and 403, phases 2 and 3), decoded dot by dot once outside this
// program from the measured signal with the full decoding: the samples, the chroma
// A and B and the luma Y of every dot, its (I, Q) by its phase and the burst's weights.
// The dots from 192 to 208 and from 394 to 410; every other dot shows the black around.
struct StrokeCase {
  CardRevision card;
  pc::Knobs knobs;
  std::uint32_t black;
  std::uint32_t even[17], odd[17];
};

const StrokeCase kStrokes[] = {
    {CardRevision::old_card,
     {},
     0x000000,
     {0x000000, 0x000000, 0x000000, 0x000000, 0x0C0000, 0x4D0C00, 0x803D1A, 0xBB7754, 0xCB8765,
      0x9B5835, 0x652100, 0x370000, 0x060000, 0x000000, 0x000000, 0x000000, 0x000000},
     {0x000000, 0x000000, 0x000000, 0x00000D, 0x000037, 0x002956, 0x1A5D80, 0x5498BB, 0x65A9CB,
      0x35799B, 0x004265, 0x001A15, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000}},
    {CardRevision::new_card,
     {},
     0x000000,
     {0x000000, 0x000000, 0x000000, 0x000000, 0x0A0000, 0x6C0000, 0xAD3C00, 0xF78620, 0xFF922D,
      0xC35200, 0x800F00, 0x480000, 0x020000, 0x000000, 0x000000, 0x000000, 0x000000},
     {0x000000, 0x000000, 0x000000, 0x000018, 0x00006F, 0x00269A, 0x0069CE, 0x41B3FF, 0x4EBFFF,
      0x0D7FE4, 0x003BA1, 0x001021, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000}},
    // Every knob turned: hue 30, saturation 150, contrast 80, brightness 10.
    {CardRevision::old_card,
     {30, 150, 80, 10},
     0x0D0D0D,
     {0x0D0D0D, 0x0D0D0D, 0x080808, 0x070000, 0x330000, 0x6C0019, 0x92274C, 0xC1567C, 0xCE6389,
      0xA83D62, 0x7C1036, 0x4C0034, 0x13002A, 0x01030E, 0x0B0B0B, 0x0D0D0D, 0x0D0D0D},
     {0x0D0D0D, 0x0D0D0D, 0x080808, 0x000020, 0x00132F, 0x00462B, 0x046F49, 0x339E79, 0x40AB86,
      0x1A855F, 0x005933, 0x003500, 0x001100, 0x060400, 0x0B0B0B, 0x0D0D0D, 0x0D0D0D}},
    {CardRevision::new_card,
     {30, 150, 80, 10},
     0x000000,
     {0x000000, 0x000000, 0x000000, 0x000000, 0x350000, 0x8D0000, 0xBD0013, 0xF8304F, 0xFF3A59,
      0xCE0625, 0x980000, 0x54000C, 0x000015, 0x000000, 0x000000, 0x000000, 0x000000},
     {0x000000, 0x000000, 0x000000, 0x000018, 0x000040, 0x003F2E, 0x007355, 0x00AF90, 0x00B89A,
      0x008566, 0x004F30, 0x002400, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000}},
};

TEST(Monitor, AStrokeDecodesToItsHandWorkedDots) {
  const auto adapter = graphics(0x30, [](int x, int) { return x == 100 || x == 201 ? 3 : 0; });
  for (const StrokeCase& c : kStrokes) {
    const Monitor monitor(MonitorKind::composite, c.card, c.knobs);
    const pc::Image picture = pc::render_picture(adapter, monitor);
    for (int y : {0, 199}) {
      for (int n = 0; n < 640; ++n) {
        const std::uint32_t expected = n >= 192 && n < 209   ? c.even[n - 192]
                                       : n >= 394 && n < 411 ? c.odd[n - 394]
                                                             : c.black;
        ASSERT_EQ(text(picture.at(n, y)), text(hex(expected)))
            << "dot " << n << " of line " << y << " on the " << pc::card_name(c.card) << " card, "
            << pc::knobs_label(monitor);
      }
    }
  }
}

// The edge of the edge case above, palette 0's green meeting its red at pixel 150 (dot 300),
// worked out the same way: the dots from 290 to 310 on each card, the colours' solid
// values on either side of them.
TEST(Monitor, AColorEdgeDecodesToItsHandWorkedDots) {
  const struct {
    CardRevision card;
    std::uint32_t dots[21];
  } kEdges[] = {
      {CardRevision::old_card,
       {0x209000, 0x209000, 0x209000, 0x209000, 0x229200, 0x1F8D00, 0x227500, 0x3E7400,
        0x65811C, 0x797834, 0x90724D, 0x93594D, 0x893341, 0x962746, 0x9C2B55, 0x9E2D57,
        0x9E2D57, 0x9E2D57, 0x9E2D57, 0x9E2D57, 0x9E2D57}},
      {CardRevision::new_card,
       {0x2F8100, 0x2F8100, 0x2F8100, 0x2F8100, 0x318300, 0x32800E, 0x327217, 0x397019,
        0x4D6A1B, 0x545128, 0x53423A, 0x4E332E, 0x501B1F, 0x621226, 0x671533, 0x681534,
        0x681534, 0x681534, 0x681534, 0x681534, 0x681534}},
  };
  const auto adapter = graphics(0x01, [](int x, int) { return x < 150 ? 1 : 2; });
  for (const auto& c : kEdges) {
    const Monitor monitor(MonitorKind::composite, c.card);
    const pc::Image picture = pc::render_picture(adapter, monitor);
    for (int n = 290; n <= 310; ++n) {
      EXPECT_EQ(text(picture.at(n, 5)), text(hex(c.dots[n - 290])))
          << "dot " << n << " on the " << pc::card_name(c.card) << " card";
    }
  }
}

// The same stroke on a monochrome screen, worked out the same way: each dot's
// brightness the signal averaged over the carrier cycle around it (the samples of the two
// dots before it, its own and the next), black to white as 0 to 255. The levels of the
// dots from 196 to 205 and from 398 to 407, by card; every other dot is black.
TEST(Monitor, AStrokeOnAMonochromeScreenIsItsHandWorkedLevels) {
  const int kEven[2][10] = {{0, 0, 44, 108, 120, 120, 76, 13, 0, 0},
                            {0, 0, 53, 116, 126, 126, 73, 10, 0, 0}};
  const int kOdd[2][10] = {{0, 0, 44, 108, 121, 121, 77, 13, 0, 0},
                           {0, 0, 53, 117, 126, 126, 73, 10, 0, 0}};
  const auto adapter = graphics(0x30, [](int x, int) { return x == 100 || x == 201 ? 3 : 0; });
  for (const Monitor& monitor : kComposites) {
    if (monitor.kind() == MonitorKind::composite) continue;
    const int card = monitor.card() == CardRevision::new_card ? 1 : 0;
    const pc::Image picture = pc::render_picture(adapter, monitor);
    for (int n = 0; n < 640; ++n) {
      const int level = n >= 196 && n < 206   ? kEven[card][n - 196]
                        : n >= 398 && n < 408 ? kOdd[card][n - 398]
                                              : 0;
      ASSERT_EQ(text(picture.at(n, 0)), text(tinted(tint_of(monitor.kind()), level)))
          << "dot " << n << " on " << monitor_text(monitor);
    }
  }
}

TEST(Monitor, AStrokeOnAColorMonitorHasFringesByItsPhase) {
  // A one-pixel white stroke on black at an even and at an odd pixel: the colour of its
  // fringe goes by its phase, warm at one and cool at the other.
  const auto adapter = graphics(0x30, [](int x, int) { return x == 100 || x == 201 ? 3 : 0; });
  const pc::Image picture =
      pc::render_picture(adapter, Monitor(MonitorKind::composite, CardRevision::new_card));
  const Rgb even = picture.at(200, 0), odd = picture.at(402, 0);
  EXPECT_GT(even.r, even.b + 40) << text(even);
  EXPECT_GT(odd.b, odd.r + 40) << text(odd);
  // Dots away from it are black; next to it they are not.
  EXPECT_EQ(picture.at(190, 0), (Rgb{0, 0, 0}));
  EXPECT_NE(picture.at(198, 0), (Rgb{0, 0, 0}));
}

// ---- The knobs ----

// Knobs turned one at a time and together, each away from its default.
const pc::Knobs kTurnedKnobs[] = {
    {180, 100, 100, 0}, {-45, 100, 100, 0}, {0, 0, 100, 0},    {0, 200, 100, 0},  {0, 100, 50, 0},
    {0, 100, 200, 0},   {0, 100, 100, -30}, {0, 100, 100, 40}, {30, 150, 80, 10},
};

std::string knobs_text(const pc::Knobs& k) {
  return "hue " + std::to_string(k.hue_degrees) + ", saturation " +
         std::to_string(k.saturation_percent) + ", contrast " + std::to_string(k.contrast_percent) +
         ", brightness " + std::to_string(k.brightness_percent);
}

TEST(MonitorKnobs, AtTheirDefaultsEveryPictureIsAsWithout) {
  for (const MonitorKind kind : pc::kMonitorKinds) {
    for (const CardRevision card : pc::kCardRevisions) {
      const Monitor plain(kind, card), knobbed(kind, card, pc::Knobs{0, 100, 100, 0});
      EXPECT_TRUE(plain == knobbed);
      for (const LineCase& c : line_cases()) {
        const pc::Image a = pc::render_picture(c.adapter, plain);
        const pc::Image b = pc::render_picture(c.adapter, knobbed);
        ASSERT_TRUE(a.pixels == b.pixels) << c.name << " on " << monitor_text(plain);
      }
    }
  }
}

TEST(MonitorKnobs, TurnedLinesAwayFromEveryEdgeAreTheSolidColors) {
  for (const pc::Knobs& knobs : kTurnedKnobs) {
    for (const LineCase& c : line_cases()) {
      for (const Monitor& plain : kComposites) {
        const Monitor monitor(plain.kind(), plain.card(), knobs);
        const std::string where =
            std::string(c.name) + " on " + monitor_text(monitor) + " with " + knobs_text(knobs);
        EXPECT_GT(check_away_from_edges(c, monitor, where), 0) << where;
      }
    }
  }
}

// Solid areas with the knobs turned, worked out outside this program as the table of
// solid areas above is, the knobs acting on the burst's angle, on k and on the scaling.
TEST(MonitorKnobs, TurnedSolidAreasAreTheHandWorkedColors) {
  struct Case {
    CardRevision card;
    pc::Knobs knobs;
    std::uint32_t expected[16];
  };
  const Case cases[] = {
      {CardRevision::old_card,
       {180, 100, 100, 0},
       {0x000000, 0x557100, 0x9323DD, 0xA02F54, 0x097A50, 0x208F00, 0x4D3BD8, 0xB8B7B7, 0x474747,
        0x9DB919, 0xDB6AFF, 0xE8779B, 0x51C298, 0x67D61C, 0x9583FF, 0xFFFFFF}},
      {CardRevision::new_card,
       {180, 100, 100, 0},
       {0x000000, 0x283D00, 0x8331B9, 0xA4516C, 0x004E2F, 0x207100, 0x7063D6, 0xBBBBBB, 0x4D4D4D,
        0x8BA02B, 0xE693FF, 0xFFB3CE, 0x5EB092, 0x83D34C, 0xD3C6FF, 0xFFFFFF}},
      {CardRevision::old_card,
       {30, 150, 80, 10},
       {0x0D0D0D, 0x284EE0, 0x468400, 0x038903, 0x9D1AA4, 0x6326FF, 0x825000, 0xA0A1A0, 0x474747,
        0x6187FF, 0x7FBD00, 0x3DC23D, 0xD653DE, 0x9C5FFF, 0xBB8904, 0xDADADA}},
      {CardRevision::new_card,
       {30, 150, 80, 10},
       {0x000000, 0x001079, 0x2D5C00, 0x107112, 0x510056, 0x380CBC, 0x744F00, 0x888888, 0x303030,
        0x445EC9, 0x7DAA00, 0x5EC15F, 0xA141A4, 0x875AFF, 0xC39E3D, 0xD7D7D7}},
  };
  for (const Case& c : cases) {
    const Monitor monitor(MonitorKind::composite, c.card, c.knobs);
    for (int n = 0; n < 16; ++n) {
      EXPECT_EQ(text(monitor.solid(static_cast<std::uint8_t>(n))), text(hex(c.expected[n])))
          << "colour " << n << " on the " << pc::card_name(c.card) << " card with "
          << knobs_text(c.knobs);
    }
  }
}

TEST(MonitorKnobs, AHueOf180TurnsTheColorReferenceRound) {
  // The burst's reference turned half a circle: each channel of a solid colour goes to the
  // other side of the colour's grey (what it shows at saturation 0) by as much, to within
  // the rounding of each, wherever neither end is clipped.
  for (const CardRevision card : pc::kCardRevisions) {
    const Monitor plain(MonitorKind::composite, card);
    const Monitor turned(MonitorKind::composite, card, pc::Knobs{180, 100, 100, 0});
    const Monitor grey(MonitorKind::composite, card, pc::Knobs{0, 0, 100, 0});
    for (int n = 0; n < 16; ++n) {
      const auto color = static_cast<std::uint8_t>(n);
      const Rgb a = plain.solid(color), b = turned.solid(color), g = grey.solid(color);
      const auto mirrored = [](int x, int y, int middle) {
        return x == 0 || x == 255 || y == 0 || y == 255 || std::abs(x + y - 2 * middle) <= 2;
      };
      EXPECT_TRUE(mirrored(a.r, b.r, g.r) && mirrored(a.g, b.g, g.g) && mirrored(a.b, b.b, g.b))
          << text(a) << " and " << text(b) << " about " << text(g) << ": colour " << n << " on the "
          << pc::card_name(card) << " card";
      // Every colour but the greys (0, 7, 8, 15) shows in another.
      if ((n & 7) != 0 && (n & 7) != 7) {
        EXPECT_FALSE(b == a) << "colour " << n;
      }
    }
  }
}

TEST(MonitorKnobs, SaturationZeroIsGreyAndContrastZeroIsOneGrey) {
  const auto stroke = graphics(0x30, [](int x, int) { return x == 100 || x == 201 ? 3 : 0; });
  for (const CardRevision card : pc::kCardRevisions) {
    const Monitor grey(MonitorKind::composite, card, pc::Knobs{0, 0, 100, 0});
    for (int n = 0; n < 16; ++n) {
      // No chroma left: each channel is the luma alone.
      const auto l =
          static_cast<std::uint8_t>(kGreyLevels[card == CardRevision::new_card ? 1 : 0][n]);
      EXPECT_EQ(text(grey.solid(static_cast<std::uint8_t>(n))), text(Rgb{l, l, l}))
          << "colour " << n << " on the " << pc::card_name(card) << " card";
    }
    // The fringes of a stroke go grey too.
    const pc::Image picture = pc::render_picture(stroke, grey);
    for (const Rgb dot : picture.pixels)
      ASSERT_TRUE(dot.r == dot.g && dot.g == dot.b) << text(dot);
    // With the contrast all the way down no burst is left: one grey, not a division by
    // nothing.
    const Monitor flat(MonitorKind::composite, card, pc::Knobs{0, 100, 0, 0});
    for (int n = 0; n < 16; ++n) {
      const Rgb shown = flat.solid(static_cast<std::uint8_t>(n));
      EXPECT_TRUE(shown == flat.solid(0)) << text(shown);
      EXPECT_TRUE(shown.r == shown.g && shown.g == shown.b) << text(shown);
    }
  }
}

TEST(MonitorKnobs, ContrastAndBrightnessOnTheShownColors) {
  struct Case {
    MonitorKind kind;
    pc::Knobs knobs;
    std::uint32_t expected[16];
  };
  const Case cases[] = {
      // Half the contrast: AA to 55, 55 to 2B (42.5 rounds up), FF to 80.
      {MonitorKind::rgbi,
       {0, 100, 50, 0},
       {0x000000, 0x000055, 0x005500, 0x005555, 0x550000, 0x550055, 0x552B00, 0x555555, 0x2B2B2B,
        0x2B2B80, 0x2B802B, 0x2B8080, 0x802B2B, 0x802B80, 0x80802B, 0x808080}},
      // A fifth of the full scale brighter: 51 added, FF stays FF.
      {MonitorKind::no_brown,
       {0, 100, 100, 20},
       {0x333333, 0x3333DD, 0x33DD33, 0x33DDDD, 0xDD3333, 0xDD33DD, 0xDDDD33, 0xDDDDDD, 0x888888,
        0x8888FF, 0x88FF88, 0x88FFFF, 0xFF8888, 0xFF88FF, 0xFFFF88, 0xFFFFFF}},
      // The 5153's contrast dims colours 0-7 alone: C4 to 62, 7E to 3F.
      {MonitorKind::ibm_5153,
       {0, 100, 50, 0},
       {0x000000, 0x000062, 0x006200, 0x006262, 0x620000, 0x620062, 0x623F00, 0x626262, 0x4E4E4E,
        0x4E4EDC, 0x4EDC4E, 0x4EF3F3, 0xDC4E4E, 0xF34EF3, 0xF3F34E, 0xFFFFFF}},
      // Its brightness acts on all: 25.5 taken off, halves up (52.5 to 53, -25.5 to -25).
      {MonitorKind::ibm_5153,
       {0, 100, 150, -10},
       {0x000000, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFA400, 0xFFFFFF, 0x353535,
        0x3535C3, 0x35C335, 0x35DADA, 0xC33535, 0xDA35DA, 0xDADA35, 0xE6E6E6}},
  };
  for (const Case& c : cases) {
    const Monitor monitor(c.kind, CardRevision::new_card, c.knobs);
    for (int n = 0; n < 16; ++n) {
      EXPECT_EQ(text(monitor.solid(static_cast<std::uint8_t>(n))), text(hex(c.expected[n])))
          << pc::monitor_name(c.kind) << " with " << knobs_text(c.knobs) << ", colour " << n;
    }
  }
  // A monochrome screen's levels: white on the old card at half contrast, a tenth brighter.
  const Monitor white(MonitorKind::white, CardRevision::old_card, pc::Knobs{0, 100, 50, 10});
  for (int n = 0; n < 16; ++n) {
    const auto level = static_cast<std::uint8_t>(std::floor(kMonoLevels[0][n] * 0.5 + 25.5 + 0.5));
    EXPECT_EQ(text(white.solid(static_cast<std::uint8_t>(n))), text(Rgb{level, level, level}))
        << "colour " << n;
  }
}

TEST(MonitorKnobs, NamesRangesAndWhichMonitorHasThem) {
  for (const pc::Knob knob : pc::kKnobs) {
    EXPECT_EQ(pc::knob_named(pc::knob_name(knob)), knob);
    const pc::KnobRange range = pc::knob_range(knob);
    EXPECT_EQ(pc::knob_value(pc::Knobs{}, knob), range.default_value);
    pc::Knobs knobs;
    pc::set_knob(knobs, knob, range.highest + 1);
    EXPECT_EQ(pc::knob_value(knobs, knob), range.highest);
    pc::set_knob(knobs, knob, range.lowest - 1);
    EXPECT_EQ(pc::knob_value(knobs, knob), range.lowest);
  }
  EXPECT_EQ(pc::knob_range(pc::Knob::hue).lowest, -180);
  EXPECT_EQ(pc::knob_range(pc::Knob::saturation).highest, 200);
  EXPECT_EQ(pc::knob_range(pc::Knob::brightness).lowest, -100);
  EXPECT_FALSE(pc::knob_named("tint"));
  for (const MonitorKind kind : pc::kMonitorKinds) {
    const bool colour = kind == MonitorKind::composite;
    EXPECT_EQ(pc::has_knob(kind, pc::Knob::hue), colour);
    EXPECT_EQ(pc::has_knob(kind, pc::Knob::saturation), colour);
    EXPECT_TRUE(pc::has_knob(kind, pc::Knob::contrast));
    EXPECT_TRUE(pc::has_knob(kind, pc::Knob::brightness));
    // A monitor keeps only the knobs it has; stepping to the next keeps those it has too.
    const Monitor monitor(kind, CardRevision::old_card, pc::Knobs{30, 50, 80, 10});
    EXPECT_EQ(monitor.knobs(), (pc::Knobs{colour ? 30 : 0, colour ? 50 : 100, 80, 10}));
    EXPECT_EQ(pc::other_card(monitor).knobs(), monitor.knobs());
    EXPECT_EQ(pc::next_monitor(monitor).knobs().contrast_percent, 80);
    EXPECT_EQ(pc::knobs_label(monitor), colour ? "hue 30, saturation 50, contrast 80, brightness 10"
                                               : "contrast 80, brightness 10");
  }
  EXPECT_EQ(pc::knobs_label(Monitor(MonitorKind::composite)), "");
}

TEST(Monitor, NamesAndCards) {
  // Every name must lead back to its kind, so two kinds sharing a name would fail here.
  for (const MonitorKind kind : pc::kMonitorKinds)
    EXPECT_EQ(pc::monitor_named(pc::monitor_name(kind)), kind);
  EXPECT_EQ(pc::monitor_named("5153"), MonitorKind::ibm_5153);
  EXPECT_EQ(pc::monitor_named("no-brown"), MonitorKind::no_brown);
  // Names are matched with their case, and an empty name finds none.
  EXPECT_FALSE(pc::monitor_named("RGBI"));
  EXPECT_FALSE(pc::monitor_named(""));
  EXPECT_EQ(pc::card_named("old"), CardRevision::old_card);
  EXPECT_EQ(pc::card_named("new"), CardRevision::new_card);
  // The whole name must match: beginning with "old" is not enough.
  EXPECT_FALSE(pc::card_named("older"));
  EXPECT_FALSE(pc::has_composite_input(MonitorKind::ibm_5153));
  EXPECT_TRUE(pc::has_composite_input(MonitorKind::green));
}

}  // namespace
