#pragma once

#include <nlohmann/json.hpp>

#include "pc/machine.hpp"
#include "pc/monitor.hpp"
#include "screen/screen.hpp"

namespace app {

// How a run ended, as the dump names it: "normal", "error" or "break".
const char* end_kind_name(screen::EndKind end);

// The machine state at the end of a run, or where it stopped at a key wait, with the
// monitor that showed it (its pixels stay the adapter's colour numbers).
nlohmann::json machine_dump(const pc::Machine& machine, const screen::Screen& screen,
                            pc::Halt::Cause cause, const pc::Monitor& monitor = {});

}  // namespace app
