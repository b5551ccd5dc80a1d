#pragma once

#include <string>

#include "pc/machine.hpp"
#include "pc/monitor.hpp"
#include "screen/screen.hpp"
#include "sheet/record.hpp"

namespace app {

// How a run ended, as the dump names it: "normal", "error" or "break".
const char* end_kind_name(screen::EndKind end);

// The machine state at the end of a run, or where it stopped at a key wait, with the
// monitor that showed it (its pixels stay the adapter's colour numbers) and, with the
// setting the tool holds, its colours as that monitor shows them: the dump's JSON text,
// one object, compact, its keys in order.
std::string machine_dump(const pc::Machine& machine, const screen::Screen& screen,
                            pc::Halt::Cause cause, const pc::Monitor& monitor = {},
                            const sheet::Setting* setting = nullptr);

// A setting and the colours its board shows on `monitor` for solid areas, each "#RRGGBB":
// {"setting": {"background", "palette", "domino_color"}, "background", "palette": [the
// colours of pixel values 1, 2, 3]}; null for values out of range (before start-up). As
// JSON text.
std::string colors_dump(const sheet::Setting& setting, const pc::Monitor& monitor);

}  // namespace app
