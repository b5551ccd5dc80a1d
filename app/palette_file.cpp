#include "app/palette_file.hpp"

#include <array>
#include <cstdio>

#include "app/json_text.hpp"
#include "pc/colors.hpp"
#include "sheet/record.hpp"

namespace app {
namespace {

bool ends_with_folded(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  const std::string_view tail = text.substr(text.size() - ending.size());
  for (std::size_t i = 0; i < ending.size(); ++i) {
    const char c = tail[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != ending[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<PaletteFormat> palette_format(std::string_view path) {
  if (path == "-" || ends_with_folded(path, ".json")) return PaletteFormat::json;
  if (ends_with_folded(path, ".css")) return PaletteFormat::css;
  if (ends_with_folded(path, ".gpl")) return PaletteFormat::gpl;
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
  if (!preview::in_range(setting)) return std::nullopt;
  // The four colours, the background first, each with its colour number's name.
  const pc::ColorSelect select = sheet::board_screen(setting).colors;
  struct Shown {
    pc::Rgb rgb;
    std::string hex;
    std::string name;
  };
  std::array<Shown, 4> shown;
  for (std::size_t value = 0; value < 4; ++value) {
    const std::uint8_t color = pc::graphics_color(select, static_cast<std::uint8_t>(value));
    const pc::Rgb c = monitor.solid(color);
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", c.r, c.g, c.b);
    shown[value] = {c, hex, std::string(pc::kColorNames[color])};
  }
  const Shown& dominoes = shown[static_cast<std::size_t>(setting.domino_color)];
  const std::string which = std::to_string(setting.background) + "," +
                            std::to_string(setting.palette) + "," +
                            std::to_string(setting.domino_color) + " on " +
                            pc::monitor_label(monitor);
  switch (format) {
    case PaletteFormat::json: {
      JsonObject held;
      held.add("background", json_number(setting.background))
          .add("palette", json_number(setting.palette))
          .add("domino_color", json_number(setting.domino_color));
      JsonObject out;
      out.add("setting", held.text())
          .add("monitor", json_string(pc::monitor_name(monitor.kind())))
          .add("card", monitor.decodes_dots() ? json_string(pc::card_name(monitor.card()))
                                              : json_null())
          .add("background", json_string(shown[0].hex))
          .add("palette", json_array({json_string(shown[1].hex), json_string(shown[2].hex),
                                      json_string(shown[3].hex)}))
          .add("dominoes", json_string(dominoes.hex));
      return out.text() + '\n';
    }
    case PaletteFormat::css: {
      std::string text = "/* domino-colors: the setting " + which + " */\n:root {\n";
      text += "  --domino-background: " + shown[0].hex + ";  /* " + shown[0].name + " */\n";
      for (std::size_t value = 1; value < 4; ++value) {
        text += "  --domino-color-" + std::to_string(value) + ": " + shown[value].hex + ";  /* " +
                shown[value].name + " */\n";
      }
      text += "  --domino-dominoes: " + dominoes.hex + ";\n}\n";
      return text;
    }
    case PaletteFormat::gpl: {
      std::string text = "GIMP Palette\nName: domino-colors " + which + "\nColumns: 4\n#\n";
      const char* const names[4] = {"background", "colour 1", "colour 2", "colour 3"};
      for (std::size_t value = 0; value < 4; ++value) {
        char line[32];
        std::snprintf(line, sizeof line, "%3d %3d %3d\t", shown[value].rgb.r, shown[value].rgb.g,
                      shown[value].rgb.b);
        text += line + std::string(names[value]) + " (" + shown[value].name + ")\n";
      }
      return text;
    }
  }
  return std::nullopt;
}

}  // namespace app
