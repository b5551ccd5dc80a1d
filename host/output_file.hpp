#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

// Every file the host writes goes through here, so that it appears whole or not at all.
//
// A regular file (or a new one) is written into a temporary file beside it, synced, and
// renamed over it: a failed or cut-short write leaves the old file as it was and no new one.
// A symbolic link is followed and the file it names is replaced; the link stays. A special
// file (a device such as /dev/null or /dev/full, a FIFO, a descriptor named as /dev/stdout
// or /proc/self/fd/N) is opened and written straight, never removed or replaced.
//
// Both functions return nothing on success, else one line saying why, the path quoted.
std::optional<std::string> write_output_file(const std::string& path, std::string_view bytes);

// Whether `path` could be written as write_output_file writes it, found out without making,
// changing or removing anything.
std::optional<std::string> check_output_file(const std::string& path);

// Whether two paths name one file: the same file where both exist (links followed, hard
// links alike), the same place where neither does. Special files never count, as writing
// one does not replace the other.
bool same_file(const std::string& a, const std::string& b);

}  // namespace host
