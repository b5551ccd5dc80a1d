/*
 * Converts a setting and a monitor between their values and the text a user types or reads.
 * parse_setting splits the option's text at its commas and accepts all three numbers or nothing.
 * setting_line goes the other way: it describes the setting, then closes with a command built from
 * the same comma form and from monitor_options.
 */
#include "app/setting.hpp"

#include <array>
#include <charconv>

#include "pc/colors.hpp"
#include "screen/screen.hpp"
#include "sheet/contact_sheet.hpp"
#include "sheet/verdict.hpp"

namespace app {
namespace {

// The colour of pixel value 1-3 in a palette as the board shows it.
std::uint8_t palette_color(int palette, int value, int background) {
  // Value 1 sits at index 0 of the list, so a value of 0 would wrap to a huge index.
  return screen::palette_colors(background, palette)[static_cast<std::size_t>(value - 1)];
}

// from_chars skips no blanks and takes no plus sign, and the stop test refuses whatever is left
// over: "3x" stops at the x. A number too large for an int comes back as an error, not as a
// wrapped value.
std::optional<int> number_in(std::string_view text, int lowest, int highest) {
  int value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || stop != text.data() + text.size() ||
      value < lowest || value > highest) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<preview::Setting> parse_setting(std::string_view text) {
  const auto first = text.find(',');
  if (first == text.npos) return std::nullopt;
  const auto second = text.find(',', first + 1);
  if (second == text.npos) return std::nullopt;
  const auto background = number_in(text.substr(0, first), 0, 15);
  const auto palette = number_in(text.substr(first + 1, second - first - 1), 0, 1);
  // A third comma lands in this piece, so "1,0,3,2" is refused when the number stops at it.
  const auto domino = number_in(text.substr(second + 1), 1, 3);
  if (!background || !palette || !domino) return std::nullopt;
  return preview::Setting{*background, *palette, *domino};
}

std::string setting_keys(const preview::Setting& setting) {
  return sheet::entry_keys({setting.background, setting.palette, setting.domino_color});
}

std::string monitor_options(const pc::Monitor& monitor) {
  std::string options;
  const auto add = [&](std::string_view option, const std::string& value) {
    if (!options.empty()) options += ' ';
    options += "--" + std::string(option) + " " + value;
  };
  if (monitor.kind() != pc::MonitorKind::rgbi) add("monitor", std::string(pc::monitor_name(monitor.kind())));
  // A monitor that does not decode dots gets no card option, even if its card differs from the
  // default.
  if (monitor.decodes_dots() && monitor.card() != pc::Monitor().card())
    add("card", std::string(pc::card_name(monitor.card())));
  for (const pc::Knob knob : pc::kKnobs) {
    const int value = pc::knob_value(monitor.knobs(), knob);
    if (value != pc::knob_range(knob).default_value) add(pc::knob_name(knob), std::to_string(value));
  }
  return options;
}

std::optional<std::string> setting_line(const preview::Setting& setting,
                                        const pc::Monitor& monitor) {
  // Checked before the numbers serve as indexes into the colour names and the palette.
  if (!preview::in_range(setting)) return std::nullopt;
  const int b = setting.background, p = setting.palette, d = setting.domino_color;
  const auto name = [](int color) {
    return std::string(pc::kColorNames[static_cast<std::size_t>(color)]);
  };
  // The form parse_setting reads, so the printed command gives the setting back: 1, 0 and 3 become
  // "1,0,3".
  const std::string option =
      std::to_string(b) + "," + std::to_string(p) + "," + std::to_string(d);
  const sheet::SheetRecord record = sheet::record_for(setting, monitor);
  return "Last setting: background " + std::to_string(b) + " (" + name(b) + "), palette " +
         std::to_string(p) + " (" + name(palette_color(p, 1, b)) + ", " +
         name(palette_color(p, 2, b)) + ", " + name(palette_color(p, 3, b)) +
         "), domino colour " + std::to_string(d) + " (" + name(palette_color(p, d, b)) +
         "); " + sheet::verdict_line(record) + "; colours " + sheet::colors_text(record) +
         "; again with: domino-colors --setting " + option +
         (monitor == pc::Monitor() ? "" : " " + monitor_options(monitor));
}

}  // namespace app
