/*
 * Turns one setting, as a given monitor shows it, into the text of a colour file in one of three
 * formats. The two format functions give nothing for a name they don't know, so their result has
 * to be tested before it goes to palette_text. There the four colours are worked out once, as
 * numbers, hex text and names, and each case of the switch writes its layout from those shared
 * arrays.
 */
#include "app/palette_file.hpp"

#include <array>

#include "app/dump.hpp"
#include "app/file_ending.hpp"
#include "pc/colors.hpp"
#include "sheet/record.hpp"

namespace app {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
}  // namespace

std::optional<PaletteFormat> palette_format(std::string_view path) {
  if (path == "-" || has_file_ending(path, ".json")) return PaletteFormat::json;
  if (has_file_ending(path, ".css")) return PaletteFormat::css;
  if (has_file_ending(path, ".gpl")) return PaletteFormat::gpl;
  return std::nullopt;
}

std::optional<PaletteFormat> palette_format_named(std::string_view name) {
  if (name == "css") return PaletteFormat::css;
  if (name == "json") return PaletteFormat::json;
  if (name == "gpl") return PaletteFormat::gpl;
  return std::nullopt;
}

std::optional<std::string> palette_text(const preview::Setting& setting,
                                        const pc::Monitor& monitor, PaletteFormat format) {
  // Has to come first, as the setting's domino colour becomes an array index further down.
  if (!preview::in_range(setting)) return std::nullopt;
  // The four colours, the background first, each "#RRGGBB" with its colour number's name.
  // Written piece by piece: the page's program carries this too, and small.
  const pc::ColorSelect select = sheet::board_screen(setting).colors;
  std::array<pc::Rgb, 4> rgb{};
  std::array<std::string, 4> hex;
  std::array<std::string_view, 4> name;
  for (std::size_t value = 0; value < 4; ++value) {
    const std::uint8_t color = pc::graphics_color(select, static_cast<std::uint8_t>(value));
    rgb[value] = monitor.solid(color);
    name[value] = pc::kColorNames[color];
    const pc::Rgb& c = rgb[value];
    // High four bits, then low four: a channel of 170 gives 10 and 10, so AA. The array has no
    // closing zero, which is why assign is told the length 7.
    const char digits[7] = {'#', kHexDigits[c.r >> 4], kHexDigits[c.r & 15],
                            kHexDigits[c.g >> 4], kHexDigits[c.g & 15],
                            kHexDigits[c.b >> 4], kHexDigits[c.b & 15]};
    hex[value].assign(digits, 7);
  }
  const std::size_t domino = static_cast<std::size_t>(setting.domino_color);
  std::string which;
  for (const int n : {setting.background, setting.palette, setting.domino_color}) {
    if (!which.empty()) which += ',';
    which += std::to_string(n);
  }
  which += " on ";
  which += pc::monitor_label(monitor);
  std::string out;
  switch (format) {
    case PaletteFormat::json: {
      // The dump's colours of the setting, after the monitor's name and card and the
      // dominoes' colour.
      out += "{\"monitor\":\"";
      out += pc::monitor_name(monitor.kind());
      out += "\",\"card\":";
      // The quotes belong to this branch, so that the other one writes a bare JSON null and not a
      // string.
      if (monitor.decodes_dots()) {
        out += '"';
        out += pc::card_name(monitor.card());
        out += '"';
      } else {
        out += "null";
      }
      out += ",\"dominoes\":\"";
      out += hex[domino];
      out += "\",";
      // Without its first character, the opening brace, the dump's object carries on the one begun
      // here, and its closing brace ends both.
      out += std::string_view(colors_dump(setting, monitor)).substr(1);
      out += '\n';
      return out;
    }
    case PaletteFormat::css: {
      out += "/* domino-colors: the setting ";
      out += which;
      out += " */\n:root {\n";
      for (std::size_t value = 0; value < 5; ++value) {
        // Five properties from four colours: round 4 repeats the dominoes' colour under its own
        // name, so with domino colour 3 it shows hex[3] again.
        const std::size_t shown = value < 4 ? value : domino;
        out += "  --domino-";
        out += value == 0 ? "background" : value < 4 ? "color-" : "dominoes";
        if (value > 0 && value < 4) out += static_cast<char>('0' + value);
        out += ": ";
        out += hex[shown];
        out += ";  /* ";
        out += name[shown];
        out += " */\n";
      }
      out += "}\n";
      return out;
    }
    case PaletteFormat::gpl: {
      out += "GIMP Palette\nName: domino-colors ";
      out += which;
      out += "\nColumns: 4\n#\n";
      for (std::size_t value = 0; value < 4; ++value) {
        // "R G B", each right-aligned in three columns, as GIMP writes them.
        for (const std::uint8_t channel : {rgb[value].r, rgb[value].g, rgb[value].b}) {
          const std::string number = std::to_string(channel);
          // A channel is at most 255, so the subtraction can't go below zero: 85 gets one blank
          // before it, 0 gets two.
          out.append(3 - number.size(), ' ');
          out += number;
          out += ' ';
        }
        // The blank after the third number becomes the tab before the name.
        out.back() = '\t';
        out += value == 0 ? "background" : "colour ";
        if (value > 0) out += static_cast<char>('0' + value);
        out += " (";
        out += name[value];
        out += ")\n";
      }
      return out;
    }
  }
  return std::nullopt;
}

}  // namespace app
