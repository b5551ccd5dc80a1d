// The monitors against the published facts: solid fills of every colour against the
// measured tables, and whole scan lines (strokes, edges, the border, 80-column text)
// against the composite decoding worked out here step by step, dot by dot.

#include "pc/monitor.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "pc/render.hpp"

namespace {

using pc::CardRevision;
using pc::Monitor;
using pc::MonitorKind;
using pc::Rgb;

constexpr Rgb hex(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value)};
}

std::string text(Rgb c) {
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
constexpr std::uint32_t kNoBrown[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                        0xAAAA00, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                        0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// The monochrome screens' brightness of solid areas.
constexpr int kMonoLevels[2][16] = {
    {0, 87, 90, 86, 84, 89, 83, 184, 71, 159, 161, 157, 156, 160, 154, 255},
    {0, 53, 92, 109, 59, 79, 115, 173, 82, 135, 174, 190, 141, 161, 197, 255}};
// The composite colour monitor's solid areas, from the solid-area form of the decoding
// worked out by hand from the measured signal: by card (old, new) and burst (other modes,
// 80-column text).
constexpr std::uint32_t kComposite[2][2][16] = {
    {{0x000000, 0x583CDC, 0x209000, 0x0A7B57, 0x9E2D57, 0x9122DC, 0x586A00, 0xB7B7B7, 0x474747,
      0xA084FF, 0x67D81C, 0x52C39F, 0xE6759F, 0xD869FF, 0x9FB115, 0xFFFFFF},
     {0x000000, 0x4B43DA, 0x2D8D00, 0x0B7F40, 0x9D296E, 0x8326EB, 0x646200, 0xB7B7B7, 0x474747,
      0x938BFF, 0x75D40C, 0x53C788, 0xE571B6, 0xCB6DFF, 0xACAA18, 0xFFFFFF}},
    {{0x000000, 0x2B168A, 0x2F8100, 0x36896E, 0x681534, 0x7221A9, 0x788513, 0xBBBBBB, 0x4D4D4D,
      0x8D79ED, 0x91E45C, 0x98EBD0, 0xCA7896, 0xD584FF, 0xDAE876, 0xFFFFFF},
     {0x000000, 0x221B89, 0x397E00, 0x378C5D, 0x671345, 0x6824B4, 0x828015, 0xBBBBBB, 0x4D4D4D,
      0x847EEC, 0x9BE150, 0x99EEBF, 0xC975A7, 0xCB87FF, 0xE3E379, 0xFFFFFF}}};

// The chroma of the composite signal, as measured.
constexpr int kChroma[256] = {
    2,   2,   2,  2,   114, 174, 4,   3,  2,   1,  133, 135, 2,   113, 150, 4,    //
    133, 2,   1,  99,  151, 152, 2,   1,  3,   2,  96,  136, 151, 152, 151, 152,  //
    2,   56,  62, 4,   111, 250, 118, 4,  0,   51, 207, 137, 1,   171, 209, 5,    //
    140, 50,  54, 100, 133, 202, 57,  4,  2,   50, 153, 149, 128, 198, 198, 135,  //
    32,  1,   36, 81,  147, 158, 1,   42, 33,  1,  210, 254, 34,  109, 169, 77,   //
    177, 2,   0,  165, 189, 154, 3,   44, 33,  0,  91,  197, 178, 142, 144, 192,  //
    4,   2,   61, 67,  117, 151, 112, 83, 4,   0,  249, 255, 3,   107, 249, 117,  //
    147, 1,   50, 162, 143, 141, 52,  54, 3,   0,  145, 206, 124, 123, 192, 193,  //
    72,  78,  2,  0,   159, 208, 4,   0,  53,  58, 164, 159, 37,  159, 171, 1,    //
    248, 117, 4,  98,  212, 218, 5,   2,  54,  59, 93,  121, 176, 181, 134, 130,  //
    1,   61,  31, 0,   160, 255, 34,  1,  1,   58, 197, 166, 0,   177, 194, 2,    //
    162, 111, 34, 96,  205, 253, 32,  1,  1,   57, 123, 125, 119, 188, 150, 112,  //
    78,  4,   0,  75,  166, 180, 20,  38, 78,  1,  143, 246, 42,  113, 156, 37,   //
    252, 4,   1,  188, 175, 129, 1,   37, 118, 4,  88,  249, 202, 150, 145, 200,  //
    61,  59,  60, 60,  228, 252, 117, 77, 60,  58, 248, 251, 81,  212, 254, 107,  //
    198, 59,  58, 169, 250, 251, 81,  80, 100, 58, 154, 250, 251, 252, 252, 252,  //
};
constexpr double kLevels[4] = {77.175381, 88.654656, 166.564623, 174.228438};

// ---- The decoding, dot by dot, straight from its description ----

struct Decoding {
  bool new_card;
  bool text80;
  pc::Knobs knobs{};

  double v(int left, int right, int phase) const {
    const double c = kChroma[(left & 7) * 32 + (right & 7) * 4 + phase];
    const auto level = [&](int shift) {
      return kLevels[((left >> shift) & 1) + 2 * ((right >> shift) & 1)];
    };
    if (!new_card) return c + level(3);
    return c / 0.72 * 0.29 + level(3) / 0.28 * 0.32 + level(2) / 0.28 * 0.10 +
           level(1) / 0.28 * 0.22 + level(0) / 0.28 * 0.07;
  }
  int scaled(int left, int right, int phase) const {
    const double lo = v(0, 0, 0), hi = v(15, 15, 3), x = v(left, right, phase);
    const double g = knobs.contrast_percent / 100.0;
    const double o = knobs.brightness_percent * 256 / 100.0;
    return static_cast<int>(new_card ? std::trunc((1.2 * g * x - lo) * 256 / (hi - lo) - 50 + o)
                                     : std::trunc((g * x - lo) * 256 / (hi - lo) + o));
  }
  // The weights of I and Q for red, green and blue, from the burst.
  std::array<std::array<int, 2>, 3> weights() const {
    const double bi = scaled(6, 6, 0) - scaled(6, 6, 2);
    const double bq = scaled(6, 6, 1) - scaled(6, 6, 3);
    const double angle =
        (33 + 90 + (text80 ? 14 : 4) + knobs.hue_degrees) * std::acos(-1.0) / 180;
    const double k = (new_card ? 4.35 : 2.9) * knobs.saturation_percent / 100;
    const double f = 256 * k / std::sqrt(bi * bi + bq * bq);
    const double ai = -(bi * std::cos(angle) + bq * std::sin(angle)) * f;
    const double aq = (bq * std::cos(angle) - bi * std::sin(angle)) * f;
    const double matrix[3][2] = {{0.9563, 0.6210}, {-0.2721, -0.6474}, {-1.1069, 1.7046}};
    std::array<std::array<int, 2>, 3> out{};
    for (std::size_t c = 0; c < 3; ++c) {
      out[c] = {static_cast<int>(std::trunc(matrix[c][0] * ai + matrix[c][1] * aq)),
                static_cast<int>(std::trunc(-matrix[c][0] * aq + matrix[c][1] * ai))};
    }
    return out;
  }
};

Rgb channels(const std::array<std::array<int, 2>, 3>& w, int y, int i, int q) {
  const auto c = [&](std::size_t n) {
    return static_cast<std::uint8_t>(std::clamp((y + w[n][0] * i + w[n][1] * q) >> 13, 0, 255));
  };
  return {c(0), c(1), c(2)};
}

// A scan line of dots with the border beyond both ends.
struct DotLine {
  std::vector<int> dots;  // 640
  int border;
  int at(int n) const { return n < 0 || n >= 640 ? border : dots[static_cast<std::size_t>(n)]; }
};

int phase_of(int n) {
  return ((n % 4) + 4) % 4;
}

Rgb color_dot(const Decoding& d, const DotLine& line, int n) {
  const auto s = [&](int m) { return d.scaled(line.at(m), line.at(m + 1), phase_of(m)); };
  const auto a = [&](int m) { return s(m - 4) - 2 * (s(m - 2) - s(m) + s(m + 2)) + s(m + 4); };
  const auto b = [&](int m) { return 2 * (s(m - 3) - s(m - 1) + s(m + 1) - s(m + 3)); };
  const auto u = [&](int m) { return 8 * s(m) - a(m); };
  const int y = 256 * (2 * u(n) + u(n - 1) + u(n + 1));
  const int iq[4][2] = {{a(n), b(n)}, {-b(n), a(n)}, {-a(n), -b(n)}, {b(n), -a(n)}};
  const int i = iq[phase_of(n)][0], q = iq[phase_of(n)][1];
  return channels(d.weights(), y, i, q);
}

Rgb tint_of(MonitorKind kind) {
  return kind == MonitorKind::green   ? hex(0x33FF33)
         : kind == MonitorKind::amber ? hex(0xFFB000)
                                      : hex(0xFFFFFF);
}

Rgb tinted(Rgb tint, int level) {
  const auto c = [&](std::uint8_t x) {
    return static_cast<std::uint8_t>(std::lround(x * level / 255.0));
  };
  return {c(tint.r), c(tint.g), c(tint.b)};
}

// A monochrome dot: the signal over the carrier cycle of samples n - 2 to n + 1.
Rgb mono_dot(const Decoding& d, MonitorKind kind, const DotLine& line, int n) {
  const auto v = [&](int m) { return d.v(line.at(m), line.at(m + 1), phase_of(m)); };
  double black = 0, white = 0;
  for (int p = 0; p < 4; ++p) {
    black += d.v(0, 0, p) / 4;
    white += d.v(15, 15, p) / 4;
  }
  const double mean = (v(n - 2) + v(n - 1) + v(n) + v(n + 1)) / 4;
  const double level = std::clamp(std::round((mean - black) / (white - black) * 255), 0.0, 255.0);
  const double knobbed = std::floor(level * d.knobs.contrast_percent / 100 +
                                    d.knobs.brightness_percent * 255 / 100.0 + 0.5);
  return tinted(tint_of(kind), static_cast<int>(std::clamp(knobbed, 0.0, 255.0)));
}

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
    const auto at = static_cast<std::size_t>(2 * (3 * 80 + column));
    cells[at] = static_cast<std::uint8_t>(
        column < static_cast<int>(words.size()) ? words[static_cast<std::size_t>(column)] : ' ');
    cells[at + 1] = static_cast<std::uint8_t>((column / 10) << 4 | (15 - column % 16));
  }
  cases.push_back({"80-column text", letters, 3 * 8 + 3});
  return cases;
}

TEST(Monitor, WholeLinesAreTheDecodingOfTheirDots) {
  for (const LineCase& c : line_cases()) {
    const DotLine line = dots_of(c.adapter, c.y);
    const bool text80 = !c.adapter.is_graphics() && c.adapter.text_columns() == 80;
    for (const Monitor& monitor : kComposites) {
      const Decoding decoding{monitor.card() == CardRevision::new_card, text80};
      const pc::Image picture = pc::render_picture(c.adapter, monitor);
      for (int n = 0; n < 640; ++n) {
        const Rgb expected = monitor.kind() == MonitorKind::composite
                                 ? color_dot(decoding, line, n)
                                 : mono_dot(decoding, monitor.kind(), line, n);
        ASSERT_TRUE(picture.at(n, c.y) == expected)
            << text(picture.at(n, c.y)) << ", not " << text(expected) << ": " << c.name << " on "
            << monitor_text(monitor) << ", dot " << n;
      }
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
    {180, 100, 100, 0}, {-45, 100, 100, 0}, {0, 0, 100, 0},   {0, 200, 100, 0},
    {0, 100, 50, 0},    {0, 100, 200, 0},   {0, 100, 100, -30}, {0, 100, 100, 40},
    {30, 150, 80, 10},
};

std::string knobs_text(const pc::Knobs& k) {
  return "hue " + std::to_string(k.hue_degrees) + ", saturation " +
         std::to_string(k.saturation_percent) + ", contrast " +
         std::to_string(k.contrast_percent) + ", brightness " +
         std::to_string(k.brightness_percent);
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

TEST(MonitorKnobs, TurnedLinesAreTheDecodingOfTheirDots) {
  for (const pc::Knobs& knobs : kTurnedKnobs) {
    for (const LineCase& c : line_cases()) {
      const DotLine line = dots_of(c.adapter, c.y);
      const bool text80 = !c.adapter.is_graphics() && c.adapter.text_columns() == 80;
      for (const Monitor& plain : kComposites) {
        const Monitor monitor(plain.kind(), plain.card(), knobs);
        const Decoding decoding{monitor.card() == CardRevision::new_card, text80, knobs};
        const pc::Image picture = pc::render_picture(c.adapter, monitor);
        for (int n = 0; n < 640; ++n) {
          // A monochrome monitor has no hue or saturation: its reference ignores them.
          const Rgb expected = monitor.kind() == MonitorKind::composite
                                   ? color_dot(decoding, line, n)
                                   : mono_dot(decoding, monitor.kind(), line, n);
          ASSERT_TRUE(picture.at(n, c.y) == expected)
              << text(picture.at(n, c.y)) << ", not " << text(expected) << ": " << c.name
              << " on " << monitor_text(monitor) << " with " << knobs_text(knobs) << ", dot "
              << n;
        }
      }
    }
  }
}

// A solid area's sum S and chroma (I, Q) from its four scaled samples.
struct SolidSignal {
  int y, i, q;
};
SolidSignal solid_signal(const Decoding& d, int color) {
  int s[4];
  for (int p = 0; p < 4; ++p)
    s[p] = d.scaled(color, color, p);
  return {2048 * (s[0] + s[1] + s[2] + s[3]), 4 * (s[0] - s[2]), 4 * (s[1] - s[3])};
}

TEST(MonitorKnobs, AHueOf180TurnsTheColorReferenceRound) {
  // The burst's reference turned half a circle: every solid colour decodes as its I and Q
  // with their signs changed would at the default hue.
  for (const CardRevision card : pc::kCardRevisions) {
    const Decoding plain{card == CardRevision::new_card, false};
    const Monitor turned(MonitorKind::composite, card, pc::Knobs{180, 100, 100, 0});
    for (int n = 0; n < 16; ++n) {
      const auto [y, i, q] = solid_signal(plain, n);
      const Rgb expected = channels(plain.weights(), y, -i, -q);
      EXPECT_EQ(text(turned.solid(static_cast<std::uint8_t>(n))), text(expected))
          << "colour " << n << " on the " << pc::card_name(card) << " card";
      // Every colour but the greys (0, 7, 8, 15) shows in another.
      const auto color = static_cast<std::uint8_t>(n);
      if ((n & 7) != 0 && (n & 7) != 7) {
        EXPECT_FALSE(turned.solid(color) == Monitor(MonitorKind::composite, card).solid(color))
            << "colour " << n;
      }
    }
  }
}

TEST(MonitorKnobs, SaturationZeroIsGreyAndContrastZeroIsOneGrey) {
  const auto stroke = graphics(0x30, [](int x, int) { return x == 100 || x == 201 ? 3 : 0; });
  for (const CardRevision card : pc::kCardRevisions) {
    const Decoding plain{card == CardRevision::new_card, false};
    const Monitor grey(MonitorKind::composite, card, pc::Knobs{0, 0, 100, 0});
    for (int n = 0; n < 16; ++n) {
      // No chroma left: each channel is the luma alone, S / 4.
      const int level = std::clamp(solid_signal(plain, n).y >> 13, 0, 255);
      const auto l = static_cast<std::uint8_t>(level);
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
    const auto level = static_cast<std::uint8_t>(
        std::floor(kMonoLevels[0][n] * 0.5 + 25.5 + 0.5));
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
    EXPECT_EQ(pc::knobs_label(monitor),
              colour ? "hue 30, saturation 50, contrast 80, brightness 10"
                     : "contrast 80, brightness 10");
  }
  EXPECT_EQ(pc::knobs_label(Monitor(MonitorKind::composite)), "");
}

TEST(Monitor, NamesAndCards) {
  for (const MonitorKind kind : pc::kMonitorKinds)
    EXPECT_EQ(pc::monitor_named(pc::monitor_name(kind)), kind);
  EXPECT_EQ(pc::monitor_named("5153"), MonitorKind::ibm_5153);
  EXPECT_EQ(pc::monitor_named("no-brown"), MonitorKind::no_brown);
  EXPECT_FALSE(pc::monitor_named("RGBI"));
  EXPECT_FALSE(pc::monitor_named(""));
  EXPECT_EQ(pc::card_named("old"), CardRevision::old_card);
  EXPECT_EQ(pc::card_named("new"), CardRevision::new_card);
  EXPECT_FALSE(pc::card_named("older"));
  EXPECT_FALSE(pc::has_composite_input(MonitorKind::ibm_5153));
  EXPECT_TRUE(pc::has_composite_input(MonitorKind::green));
}

}  // namespace
