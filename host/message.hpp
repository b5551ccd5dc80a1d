#pragma once

#include <chrono>
#include <string_view>

namespace host {

// Writes a message to `descriptor` (standard error, or standard output at the end of a run)
// without being held up by a reader that has stopped taking it: a terminal whose output is
// stopped (Ctrl-S), a pipe that is full and nobody reads. What is not taken at once waits
// while the reader goes on taking some at least every `stall_limit`; once it takes nothing
// for that long (at once, for no limit), the rest is dropped. A regular file is written
// whole. Returns whether all of it was written.
bool write_message(int descriptor, std::string_view text,
                   std::chrono::milliseconds stall_limit = std::chrono::milliseconds(0));

}  // namespace host
