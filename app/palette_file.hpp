#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pc/monitor.hpp"
#include "preview/setting.hpp"

namespace app {

// The four colours of a setting as a monitor shows them (the background and the palette's
// three, for solid areas), in a form another program takes: CSS custom properties, JSON,
// or a GIMP palette.
enum class PaletteFormat { css, json, gpl };

// The format of a palette file by its name: .css, .json or .gpl, whatever their case;
// "-" (standard output) is JSON.
std::optional<PaletteFormat> palette_format(std::string_view path);
// The format by its name as the page asks for it: "css", "json" or "gpl".
std::optional<PaletteFormat> palette_format_named(std::string_view name);

// The palette file's text, ending in a newline; nothing for a setting out of range
// (before start-up has set one).
//   css:  :root { --domino-background: #RRGGBB; --domino-color-1 .. -3; --domino-dominoes }
//   json: {"monitor", "card", "dominoes", and the dump's "background", "palette": [3],
//         "setting": {...}}, the colours as "#RRGGBB"
//   gpl:  the GIMP palette of the four, each named.
std::optional<std::string> palette_text(const preview::Setting& setting,
                                        const pc::Monitor& monitor, PaletteFormat format);

}  // namespace app
