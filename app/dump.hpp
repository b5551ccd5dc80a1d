#pragma once

#include <nlohmann/json.hpp>

#include "pc/machine.hpp"
#include "screen/screen.hpp"

namespace app {

// How a run ended, as the dump names it: "normal", "error" or "break".
const char* end_kind_name(screen::EndKind end);

// The machine state at the end of a run, or where it stopped at a key wait.
nlohmann::json machine_dump(const pc::Machine& machine, const screen::Screen& screen,
                            pc::Halt::Cause cause);

}  // namespace app
