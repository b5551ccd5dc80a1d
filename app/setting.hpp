#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pc/monitor.hpp"
#include "preview/run_tool.hpp"

namespace app {

// A setting as --setting takes it, "B,P,D": background 0-15, palette 0-1, domino colour
// 1-3, in decimal; nothing for any other text.
std::optional<preview::Setting> parse_setting(std::string_view text);

// The keys that enter the setting from the command prompt: R<B>{Enter}<P>{Enter}<D>{Enter},
// in the key scripts' syntax.
std::string setting_keys(const preview::Setting& setting);

// The options that choose `monitor` with its knobs as they are set, each left out where it
// has its default ("--monitor composite --card old --hue 20"; nothing for the RGBI monitor
// as it comes).
std::string monitor_options(const pc::Monitor& monitor);

// The line that tells the setting in force at the end of a run, with its colours' names,
// its verdict on `monitor` and the colours that monitor shows, and the options that bring
// it back on the same monitor and card; nothing when start-up had not set one.
std::optional<std::string> setting_line(const preview::Setting& setting,
                                        const pc::Monitor& monitor = {});

}  // namespace app
