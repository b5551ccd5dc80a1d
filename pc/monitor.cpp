#include "pc/monitor.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pc {
namespace {

// The IBM 5153's colours, from the measured drive voltages of its guns.
constexpr std::array<Rgb, 16> kColors5153{{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xC4},
    {0x00, 0xC4, 0x00},
    {0x00, 0xC4, 0xC4},
    {0xC4, 0x00, 0x00},
    {0xC4, 0x00, 0xC4},
    {0xC4, 0x7E, 0x00},
    {0xC4, 0xC4, 0xC4},
    {0x4E, 0x4E, 0x4E},
    {0x4E, 0x4E, 0xDC},
    {0x4E, 0xDC, 0x4E},
    {0x4E, 0xF3, 0xF3},
    {0xDC, 0x4E, 0x4E},
    {0xF3, 0x4E, 0xF3},
    {0xF3, 0xF3, 0x4E},
    {0xFF, 0xFF, 0xFF},
}};

// Without the brown circuit, colour 6 is red and green at the low level: dark yellow.
constexpr std::array<Rgb, 16> kColorsNoBrown = [] {
  std::array<Rgb, 16> colors = kColors;
  colors[6] = {0xAA, 0xAA, 0x00};
  return colors;
}();

// The chroma part of the composite signal, measured from real cards: the sample of a dot
// by the low three bits of its colour (L) and of the next dot's (R), and its phase p, at
// (L x 8 + R) x 4 + p.
constexpr std::array<std::uint8_t, 256> kChroma{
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

// The levels of a bit of the dot and the next dot: neither, the dot's, the next's, both.
constexpr std::array<double, 4> kLevels{77.175381, 88.654656, 166.564623, 174.228438};

double level_of(std::uint8_t left_bit, std::uint8_t right_bit) {
  return kLevels[static_cast<std::size_t>(left_bit + 2 * right_bit)];
}

// The composite signal of a dot of colour `left` before one of colour `right`, at `phase`.
double signal(CardRevision card, std::uint8_t left, std::uint8_t right, int phase) {
  const double chroma =
      kChroma[static_cast<std::size_t>((left & 7) * 32 + (right & 7) * 4 + phase)];
  const double intensity = level_of(left >> 3, right >> 3);
  if (card == CardRevision::old_card) return chroma + intensity;
  const auto bit = [&](int shift) { return level_of((left >> shift) & 1, (right >> shift) & 1); };
  return chroma / 0.72 * 0.29 + intensity / 0.28 * 0.32 + bit(2) / 0.28 * 0.10 +
         bit(1) / 0.28 * 0.22 + bit(0) / 0.28 * 0.07;
}

constexpr std::size_t sample_index(std::uint8_t left, std::uint8_t right, int phase) {
  return (static_cast<std::size_t>(left) * 16 + right) * 4 + static_cast<std::size_t>(phase);
}

constexpr double kPi = std::numbers::pi;

// A colour or a level 0-255 with the contrast and brightness knobs turned: halves round up.
int knobbed_level(int level, int contrast_percent, int brightness_percent) {
  const int scaled = level * contrast_percent + brightness_percent * 255 + 50;
  const int rounded = scaled >= 0 ? scaled / 100 : -((-scaled + 99) / 100);
  return std::clamp(rounded, 0, 255);
}

Rgb knobbed(Rgb color, int contrast_percent, int brightness_percent) {
  const auto channel = [&](std::uint8_t c) {
    return static_cast<std::uint8_t>(knobbed_level(c, contrast_percent, brightness_percent));
  };
  return {channel(color.r), channel(color.g), channel(color.b)};
}

}  // namespace

// What one card revision puts out, worked out once for a setting of the knobs: every
// sample it can send, and the weights with which a colour monitor turns the decoded signal
// into red, green and blue.
struct Monitor::Signal {
  std::array<double, 1024> signal{};      // by sample_index
  std::array<int, 1024> scaled{};         // the same, scaled so black is 0 and white 256
  double black_mean = 0, white_mean = 0;  // the signal of colours 0 and 15 over a cycle
  // By burst phase and channel (red, green, blue): the weights of I and Q.
  std::array<std::array<std::array<int, 2>, 3>, 2> weights{};
};

namespace {

using CompositeCard = Monitor::Signal;

CompositeCard make_composite_card(CardRevision card, const Knobs& knobs) {
  CompositeCard out;
  for (std::uint8_t left = 0; left < 16; ++left)
    for (std::uint8_t right = 0; right < 16; ++right)
      for (int phase = 0; phase < 4; ++phase)
        out.signal[sample_index(left, right, phase)] = signal(card, left, right, phase);
  const double lo = out.signal[sample_index(0, 0, 0)];
  const double hi = out.signal[sample_index(15, 15, 3)];
  // The contrast knob is a gain on the signal, the brightness knob an offset on the
  // scaled samples; black and white stay where the card's own levels put them.
  const double gain = knobs.contrast_percent / 100.0;
  const double offset = knobs.brightness_percent * 256 / 100.0;
  for (std::size_t i = 0; i < out.signal.size(); ++i) {
    const double v = out.signal[i];
    // A new card as the monitor's controls are set for it: contrast up, brightness down.
    out.scaled[i] =
        card == CardRevision::old_card
            ? static_cast<int>(std::trunc((gain * v - lo) * 256 / (hi - lo) + offset))
            : static_cast<int>(std::trunc((1.2 * gain * v - lo) * 256 / (hi - lo) - 50 + offset));
  }
  for (int phase = 0; phase < 4; ++phase) {
    out.black_mean += out.signal[sample_index(0, 0, phase)] / 4;
    out.white_mean += out.signal[sample_index(15, 15, phase)] / 4;
  }

  // The colour burst is the chroma of colour 6; the monitor's hue and saturation controls
  // turn its axes, and the NTSC matrix makes channels of the result.
  std::array<int, 4> burst{};
  for (int phase = 0; phase < 4; ++phase)
    burst[static_cast<std::size_t>(phase)] = out.scaled[sample_index(6, 6, phase)];
  const double burst_i = burst[0] - burst[2];
  const double burst_q = burst[1] - burst[3];
  const double saturation = (card == CardRevision::old_card ? 2.9 : 4.35) *
                            (knobs.saturation_percent / 100.0);
  // With the contrast all the way down no burst reaches the monitor: like a set's colour
  // killer, it shows the picture without colour rather than dividing by nothing.
  const double burst_amplitude = std::sqrt(burst_i * burst_i + burst_q * burst_q);
  const double chroma_gain = burst_amplitude > 0 ? 256 * saturation / burst_amplitude : 0;
  constexpr std::array<std::array<double, 2>, 3> kMatrix{
      {{0.9563, 0.6210}, {-0.2721, -0.6474}, {-1.1069, 1.7046}}};
  for (const BurstPhase phase : {BurstPhase::normal, BurstPhase::text80}) {
    const double hue = phase == BurstPhase::text80 ? 14 : 4;
    const double angle = (33 + 90 + hue + knobs.hue_degrees) * kPi / 180;
    const double ai = -(burst_i * std::cos(angle) + burst_q * std::sin(angle)) * chroma_gain;
    const double aq = (burst_q * std::cos(angle) - burst_i * std::sin(angle)) * chroma_gain;
    auto& weights = out.weights[static_cast<std::size_t>(phase)];
    for (std::size_t channel = 0; channel < 3; ++channel) {
      const auto [xi, xq] = kMatrix[channel];
      weights[channel] = {static_cast<int>(std::trunc(xi * ai + xq * aq)),
                          static_cast<int>(std::trunc(-xi * aq + xq * ai))};
    }
  }
  return out;
}

// The cards with the knobs at their defaults, worked out once for the process; a monitor
// with its knobs turned works out its own.
std::shared_ptr<const CompositeCard> composite_card(CardRevision card, const Knobs& knobs) {
  static const std::array<std::shared_ptr<const CompositeCard>, 2> cards{
      std::make_shared<const CompositeCard>(make_composite_card(CardRevision::old_card, {})),
      std::make_shared<const CompositeCard>(make_composite_card(CardRevision::new_card, {}))};
  const bool turned = knobs.hue_degrees != 0 || knobs.saturation_percent != 100 ||
                      knobs.contrast_percent != 100 || knobs.brightness_percent != 0;
  if (turned) return std::make_shared<const CompositeCard>(make_composite_card(card, knobs));
  return cards[card == CardRevision::old_card ? 0 : 1];
}

std::uint8_t clamp_channel(int value) {
  return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// A decoded dot: luma Y and the chroma (I, Q) in the monitor's fixed point.
Rgb decoded(const std::array<std::array<int, 2>, 3>& weights, int y, int i, int q) {
  const auto channel = [&](std::size_t c) {
    return clamp_channel((y + weights[c][0] * i + weights[c][1] * q) >> 13);
  };
  return {channel(0), channel(1), channel(2)};
}

// The phosphors' tints, conventions rather than measurements.
Rgb phosphor(MonitorKind kind) {
  switch (kind) {
    case MonitorKind::green:
      return {0x33, 0xFF, 0x33};
    case MonitorKind::amber:
      return {0xFF, 0xB0, 0x00};
    default:
      return {0xFF, 0xFF, 0xFF};
  }
}

Rgb tinted(Rgb tint, int level) {
  const auto channel = [&](std::uint8_t c) {
    // Rounded: an odd divisor never leaves a half.
    return static_cast<std::uint8_t>((c * level + 127) / 255);
  };
  return {channel(tint.r), channel(tint.g), channel(tint.b)};
}

// The brightness 0-255 that a monochrome monitor shows for `mean`, the signal averaged
// over a carrier cycle, with its contrast and brightness knobs as `knobs` sets them.
int mono_level(const CompositeCard& card, const Knobs& knobs, double mean) {
  const double level =
      std::round((mean - card.black_mean) / (card.white_mean - card.black_mean) * 255);
  return knobbed_level(static_cast<int>(std::clamp(level, 0.0, 255.0)), knobs.contrast_percent,
                       knobs.brightness_percent);
}

// A line's dots with the border either side: enough for the decoding to reach past both
// ends, a whole number of carrier cycles so that a dot's phase is its index modulo 4.
constexpr int kMargin = 8;
constexpr int kPaddedDots = kDotsPerLine + 2 * kMargin;
using PaddedDots = std::array<std::uint8_t, kPaddedDots>;

void pad_dots(std::span<const std::uint8_t> colors, std::uint8_t border, PaddedDots& dots) {
  std::fill(dots.begin(), dots.end(), border);
  const std::size_t per_color = colors.empty() ? 1 : kDotsPerLine / colors.size();
  auto out = dots.begin() + kMargin;
  for (const std::uint8_t color : colors) {
    out = std::fill_n(out, per_color, static_cast<std::uint8_t>(color & 15));
  }
}

// Sample i of the padded line: the dot, the next one (the border after the end) and the
// phase.
std::size_t padded_sample(const PaddedDots& dots, std::uint8_t border, int i) {
  const std::uint8_t right = i + 1 < kPaddedDots ? dots[static_cast<std::size_t>(i + 1)] : border;
  return sample_index(dots[static_cast<std::size_t>(i)], right, i & 3);
}

void decode_color_line(const CompositeCard& card, const PaddedDots& dots, LineFrame frame,
                        std::span<Rgb> out) {
  std::array<int, kPaddedDots> s{};
  for (int i = 0; i < kPaddedDots; ++i)
    s[static_cast<std::size_t>(i)] = card.scaled[padded_sample(dots, frame.border, i)];
  const auto at = [&](int i) { return s[static_cast<std::size_t>(i)]; };
  // Chroma A and B of padded dot i, and u = 8 s - A, kept for the dots either side of the
  // one decoded.
  const auto chroma_a = [&](int i) {
    return at(i - 4) - 2 * (at(i - 2) - at(i) + at(i + 2)) + at(i + 4);
  };
  const auto chroma_b = [&](int i) { return 2 * (at(i - 3) - at(i - 1) + at(i + 1) - at(i + 3)); };
  const auto& weights = card.weights[static_cast<std::size_t>(frame.burst)];
  int a_here = chroma_a(kMargin);
  int u_before = 8 * at(kMargin - 1) - chroma_a(kMargin - 1);
  int u_here = 8 * at(kMargin) - a_here;
  for (int n = 0; n < kDotsPerLine; ++n) {
    const int i = n + kMargin;
    const int a_next = chroma_a(i + 1);
    const int u_next = 8 * at(i + 1) - a_next;
    const int y = 256 * (2 * u_here + u_before + u_next);
    const int ak = a_here, bk = chroma_b(i);
    int in_phase = ak, quadrature = bk;
    switch (n & 3) {
      case 1:
        in_phase = -bk, quadrature = ak;
        break;
      case 2:
        in_phase = -ak, quadrature = -bk;
        break;
      case 3:
        in_phase = bk, quadrature = -ak;
        break;
      default:
        break;
    }
    out[static_cast<std::size_t>(n)] = decoded(weights, y, in_phase, quadrature);
    u_before = u_here;
    u_here = u_next;
    a_here = a_next;
  }
}

void decode_mono_line(const CompositeCard& card, const Knobs& knobs, Rgb tint,
                      const PaddedDots& dots, std::uint8_t border, std::span<Rgb> out) {
  std::array<double, kPaddedDots> v{};
  for (int i = 0; i < kPaddedDots; ++i)
    v[static_cast<std::size_t>(i)] = card.signal[padded_sample(dots, border, i)];
  // Dot n sees the cycle of samples n - 2 to n + 1: a dot's sample lies between it and
  // the next, so a pixel's two dots see the same fringe on either side.
  for (int n = 0; n < kDotsPerLine; ++n) {
    const auto i = static_cast<std::size_t>(n + kMargin);
    const double mean = (v[i - 2] + v[i - 1] + v[i] + v[i + 1]) / 4;
    out[static_cast<std::size_t>(n)] = tinted(tint, mono_level(card, knobs, mean));
  }
}

}  // namespace

std::string_view monitor_name(MonitorKind kind) {
  switch (kind) {
    case MonitorKind::rgbi:
      return "rgbi";
    case MonitorKind::ibm_5153:
      return "5153";
    case MonitorKind::no_brown:
      return "no-brown";
    case MonitorKind::composite:
      return "composite";
    case MonitorKind::green:
      return "green";
    case MonitorKind::amber:
      return "amber";
    case MonitorKind::white:
      break;
  }
  return "white";
}

std::optional<MonitorKind> monitor_named(std::string_view name) {
  for (const MonitorKind kind : kMonitorKinds)
    if (monitor_name(kind) == name) return kind;
  return std::nullopt;
}

std::string_view card_name(CardRevision card) {
  return card == CardRevision::old_card ? "old" : "new";
}

std::optional<CardRevision> card_named(std::string_view name) {
  for (const CardRevision card : kCardRevisions)
    if (card_name(card) == name) return card;
  return std::nullopt;
}

std::string knobs_label(const Monitor& monitor) {
  std::string label;
  for (const Knob knob : kKnobs) {
    const int value = knob_value(monitor.knobs(), knob);
    if (value == knob_range(knob).default_value) continue;
    if (!label.empty()) label += ", ";
    label += std::string(knob_name(knob)) + " " + std::to_string(value);
  }
  return label;
}

std::string monitor_label(const Monitor& monitor) {
  std::string label;
  switch (monitor.kind()) {
    case MonitorKind::rgbi:
      return "RGBI";
    case MonitorKind::ibm_5153:
      return "IBM 5153";
    case MonitorKind::no_brown:
      return "RGBI, no brown";
    case MonitorKind::composite:
    case MonitorKind::green:
    case MonitorKind::amber:
    case MonitorKind::white:
      label = monitor_name(monitor.kind());
      break;
  }
  return label + ", " + std::string(card_name(monitor.card())) + " card";
}

std::string_view knob_name(Knob knob) {
  switch (knob) {
    case Knob::hue:
      return "hue";
    case Knob::saturation:
      return "saturation";
    case Knob::contrast:
      return "contrast";
    case Knob::brightness:
      break;
  }
  return "brightness";
}

std::optional<Knob> knob_named(std::string_view name) {
  for (const Knob knob : kKnobs)
    if (knob_name(knob) == name) return knob;
  return std::nullopt;
}

KnobRange knob_range(Knob knob) {
  switch (knob) {
    case Knob::hue:
      return {-180, 180, 0};
    case Knob::saturation:
    case Knob::contrast:
      return {0, 200, 100};
    case Knob::brightness:
      break;
  }
  return {-100, 100, 0};
}

std::string_view knob_unit(Knob knob) {
  return knob == Knob::hue ? "degrees" : "percent";
}

namespace {

int Knobs::* knob_member(Knob knob) {
  switch (knob) {
    case Knob::hue:
      return &Knobs::hue_degrees;
    case Knob::saturation:
      return &Knobs::saturation_percent;
    case Knob::contrast:
      return &Knobs::contrast_percent;
    case Knob::brightness:
      break;
  }
  return &Knobs::brightness_percent;
}

}  // namespace

int knob_value(const Knobs& knobs, Knob knob) {
  return knobs.*knob_member(knob);
}

void set_knob(Knobs& knobs, Knob knob, int value) {
  const KnobRange range = knob_range(knob);
  knobs.*knob_member(knob) = std::clamp(value, range.lowest, range.highest);
}

Knobs knobs_on(MonitorKind kind, const Knobs& knobs) {
  Knobs out;
  for (const Knob knob : kKnobs)
    if (has_knob(kind, knob)) set_knob(out, knob, knob_value(knobs, knob));
  return out;
}

LineFrame line_frame(const ColorGraphicsAdapter& adapter) {
  LineFrame frame;
  frame.border = adapter.mode() == 6 ? std::uint8_t{0} : adapter.color_select().background();
  frame.burst = !adapter.is_graphics() && adapter.text_columns() == 80 ? BurstPhase::text80
                                                                       : BurstPhase::normal;
  return frame;
}

Monitor::Monitor(MonitorKind kind, CardRevision card, const Knobs& knobs)
    : kind_(kind), card_(card), knobs_(knobs_on(kind, knobs)) {
  const int contrast = knobs_.contrast_percent, brightness = knobs_.brightness_percent;
  switch (kind) {
    case MonitorKind::rgbi:
    case MonitorKind::no_brown:
      for (auto& colors : solid_) {
        colors = kind == MonitorKind::rgbi ? kColors : kColorsNoBrown;
        for (Rgb& color : colors) color = knobbed(color, contrast, brightness);
      }
      return;
    case MonitorKind::ibm_5153:
      // Its contrast knob worked on the low-intensity colours alone.
      for (auto& colors : solid_) {
        colors = kColors5153;
        for (std::size_t color = 0; color < colors.size(); ++color)
          colors[color] = knobbed(colors[color], color < 8 ? contrast : 100, brightness);
      }
      return;
    case MonitorKind::composite: {
      signal_ = composite_card(card, knobs_);
      // A solid area of one colour: every cycle the same four samples, which the decoding
      // reduces to their sum and two differences.
      const CompositeCard& c = *signal_;
      for (const BurstPhase burst : {BurstPhase::normal, BurstPhase::text80}) {
        for (std::uint8_t color = 0; color < 16; ++color) {
          std::array<int, 4> s{};
          for (int phase = 0; phase < 4; ++phase)
            s[static_cast<std::size_t>(phase)] = c.scaled[sample_index(color, color, phase)];
          solid_[static_cast<std::size_t>(burst)][color] =
              decoded(c.weights[static_cast<std::size_t>(burst)],
                      2048 * (s[0] + s[1] + s[2] + s[3]), 4 * (s[0] - s[2]), 4 * (s[1] - s[3]));
        }
      }
      return;
    }
    case MonitorKind::green:
    case MonitorKind::amber:
    case MonitorKind::white: {
      signal_ = composite_card(card, {});
      const CompositeCard& c = *signal_;
      for (std::uint8_t color = 0; color < 16; ++color) {
        double mean = 0;
        for (int phase = 0; phase < 4; ++phase)
          mean += c.signal[sample_index(color, color, phase)] / 4;
        solid_[0][color] = solid_[1][color] = tinted(phosphor(kind), mono_level(c, knobs_, mean));
      }
      return;
    }
  }
}

Monitor next_monitor(const Monitor& monitor) {
  const auto at = std::find(kMonitorKinds.begin(), kMonitorKinds.end(), monitor.kind());
  const auto next = at + 1 == kMonitorKinds.end() ? kMonitorKinds.begin() : at + 1;
  return Monitor(*next, monitor.card(), monitor.knobs());
}

Monitor other_card(const Monitor& monitor) {
  return Monitor(monitor.kind(),
                 monitor.card() == CardRevision::old_card ? CardRevision::new_card
                                                          : CardRevision::old_card,
                 monitor.knobs());
}

void Monitor::show_line(std::span<const std::uint8_t> colors, LineFrame frame,
                        std::span<Rgb> out) const {
  if (!decodes_dots()) {
    const auto& shades = solid_[0];
    std::transform(colors.begin(), colors.end(), out.begin(),
                   [&](std::uint8_t color) { return shades[color & 15]; });
    return;
  }
  PaddedDots dots;
  frame.border &= 15;
  pad_dots(colors, frame.border, dots);
  const CompositeCard& card = *signal_;
  if (kind_ == MonitorKind::composite) {
    decode_color_line(card, dots, frame, out);
  } else {
    decode_mono_line(card, knobs_, phosphor(kind_), dots, frame.border, out);
  }
}

}  // namespace pc
