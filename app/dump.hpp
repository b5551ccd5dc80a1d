#pragma once

#include <nlohmann/json.hpp>

#include "host/machine.hpp"
#include "screen/screen.hpp"

namespace app {

// The machine state at the end of a run, or where it stopped at a key wait.
nlohmann::json machine_dump(const host::Machine& machine, const screen::Screen& screen,
                            host::Halt::Cause cause);

}  // namespace app
