#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "pc/adapter.hpp"
#include "pc/colors.hpp"

namespace pc {

// The kinds of display that were plugged into the adapter. The first three take its
// digital RGBI output and show every colour as one fixed shade; the others take its
// composite output, a signal one sample a dot, and show what their circuits make of it.
enum class MonitorKind : std::uint8_t {
  rgbi,       // the sixteen colours as most people know them today
  ibm_5153,   // the IBM 5153 colour display, as measured
  no_brown,   // an RGBI monitor without the 5153's brown circuit: colour 6 dark yellow
  composite,  // an NTSC colour monitor or television
  green,      // monochrome composite monitors: brightness only, in a phosphor's tint
  amber,
  white,
};

inline constexpr std::array<MonitorKind, 7> kMonitorKinds{
    MonitorKind::rgbi,  MonitorKind::ibm_5153, MonitorKind::no_brown, MonitorKind::composite,
    MonitorKind::green, MonitorKind::amber,    MonitorKind::white};

// The adapter's composite output changed with the card's revision (about 1983): the old
// cards mix the colour into the signal differently from the new ones.
enum class CardRevision : std::uint8_t { old_card, new_card };

inline constexpr std::array<CardRevision, 2> kCardRevisions{CardRevision::old_card,
                                                            CardRevision::new_card};

// The names users give them: "rgbi", "5153", "no-brown", "composite", "green", "amber",
// "white"; "old", "new".
std::string_view monitor_name(MonitorKind kind);
std::optional<MonitorKind> monitor_named(std::string_view name);
std::string_view card_name(CardRevision card);
std::optional<CardRevision> card_named(std::string_view name);

// The knobs on the front of a monitor, turned by its owner by eye. At their defaults a
// monitor shows exactly its measured colours.
struct Knobs {
  int hue_degrees = 0;           // the colour monitor's tint: turns the colour reference
  int saturation_percent = 100;  // the colour monitor's colour: 0 is grey
  int contrast_percent = 100;    // every monitor's: the signal's (or the colours') gain
  int brightness_percent = 0;    // every monitor's: an offset, in percent of the full scale
  friend bool operator==(const Knobs&, const Knobs&) = default;
};

enum class Knob : std::uint8_t { hue, saturation, contrast, brightness };

inline constexpr std::array<Knob, 4> kKnobs{Knob::hue, Knob::saturation, Knob::contrast,
                                            Knob::brightness};

// A knob's name as its option and the dump give it ("hue", "saturation", "contrast",
// "brightness"), its range and default, its unit ("degrees", "percent"), and its value in
// a set of knobs.
std::string_view knob_name(Knob knob);
std::optional<Knob> knob_named(std::string_view name);
struct KnobRange {
  int lowest, highest, default_value;
};
KnobRange knob_range(Knob knob);
std::string_view knob_unit(Knob knob);
int knob_value(const Knobs& knobs, Knob knob);
void set_knob(Knobs& knobs, Knob knob, int value);  // clamped to the knob's range

// Whether a kind of monitor has the knob: hue and saturation act on the decoded colour, so
// only the composite colour monitor has them; contrast and brightness every monitor has.
constexpr bool has_knob(MonitorKind kind, Knob knob) {
  return knob == Knob::contrast || knob == Knob::brightness || kind == MonitorKind::composite;
}

// The knobs that a kind of monitor has, as given; the others at their defaults.
Knobs knobs_on(MonitorKind kind, const Knobs& knobs);

class Monitor;
// The knobs of a monitor that are turned from their defaults, as a person names them:
// "hue 30, contrast 80"; empty when none is.
std::string knobs_label(const Monitor& monitor);
// A monitor as a person names it: "RGBI", "IBM 5153", "RGBI, no brown", "composite, old
// card".
std::string monitor_label(const Monitor& monitor);

// Whether the monitor takes the composite output, where the card's revision matters.
constexpr bool has_composite_input(MonitorKind kind) {
  return kind >= MonitorKind::composite;
}

// Dots in the active part of every scan line, in every mode, at the dot clock of
// 14.318 MHz: a 320-wide pixel is two dots, an 80-column text pixel one.
inline constexpr int kDotsPerLine = 640;

// The colour burst that the adapter sends with each line: in 80-column text it comes at
// another phase, so a colour monitor shows that mode's colours in a hue of their own.
enum class BurstPhase : std::uint8_t { normal, text80 };

// What goes with a scan line's colours to the monitor: the border (overscan) colour
// either side of it, and the burst's phase.
struct LineFrame {
  std::uint8_t border = 0;
  BurstPhase burst = BurstPhase::normal;
  friend bool operator==(const LineFrame&, const LineFrame&) = default;
};

// The frame of every line of the adapter's picture now: the border is the colour select's
// colour (the background in the four-colour mode, black in the two-colour mode, whose
// register sets the foreground).
LineFrame line_frame(const ColorGraphicsAdapter& adapter);

// A monitor on the adapter: how it shows the colour numbers (0-15) the adapter puts out.
class Monitor {
 public:
  Monitor() = default;
  explicit Monitor(MonitorKind kind, CardRevision card = CardRevision::new_card,
                   const Knobs& knobs = {});

  MonitorKind kind() const { return kind_; }
  CardRevision card() const { return card_; }
  // The knobs as they are set: those the monitor does not have stay at their defaults.
  const Knobs& knobs() const { return knobs_; }
  // The composite-fed monitors decode each line from its dots: their pictures are one
  // pixel a dot, kDotsPerLine wide in every mode.
  bool decodes_dots() const { return has_composite_input(kind_); }

  // How many pixels wide a line of the adapter's picture is as this monitor shows it.
  int picture_width(int adapter_width) const {
    return decodes_dots() ? kDotsPerLine : adapter_width;
  }

  // The colour that a solid area of one colour number shows in.
  Rgb solid(std::uint8_t color, BurstPhase burst = BurstPhase::normal) const {
    return solid_[burst == BurstPhase::text80 ? 1 : 0][color & 15];
  }

  // A scan line as the monitor shows it: `colours` are the line's pixels as colour
  // numbers (320 or 640 of them, two dots or one a pixel), `out` picture_width of them.
  void show_line(std::span<const std::uint8_t> colors, LineFrame frame, std::span<Rgb> out) const;

  friend bool operator==(const Monitor& a, const Monitor& b) {
    return a.kind_ == b.kind_ && a.card_ == b.card_ && a.knobs_ == b.knobs_;
  }

  // What a card's composite output becomes in the monitor's circuits, the knobs set.
  struct Signal;

 private:
  MonitorKind kind_ = MonitorKind::rgbi;
  CardRevision card_ = CardRevision::new_card;
  Knobs knobs_;
  std::shared_ptr<const Signal> signal_;  // for the composite-fed monitors
  std::array<std::array<Rgb, 16>, 2> solid_{kColors, kColors};
};

// The next monitor in the order of kMonitorKinds (after the last the first), on the same
// card with the same knobs (those it has); and the same monitor on the other card.
Monitor next_monitor(const Monitor& monitor);
Monitor other_card(const Monitor& monitor);

}  // namespace pc
