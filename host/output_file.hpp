#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Every file the host writes goes through here, so that it appears whole or not at all.
//
// A regular file (or a new one) is written into a temporary file beside it, synced, and
// renamed over it: a failed or cut-short write leaves the old file as it was and no new one.
// The new file takes the old one's permission bits, access list and user.* attributes, and its
// owners where the system lets.
// The signals that end a process are held while the temporary file exists, so that none
// leaves it behind: one that comes meanwhile takes effect once the file is in place or gone.
// A symbolic link is followed and the file it names is replaced; the link stays. A link in a
// sticky folder that anybody may write (as /tmp is) is followed only when it belongs to the
// writer or to the folder's owner, as the system's own protection has it. A special
// file (a device such as /dev/null or /dev/full, a FIFO) is opened and written straight,
// never removed or replaced. One of the process's own open descriptors (named "-" for
// standard output, or /dev/stdout, /dev/fd/N, /proc/self/fd/N) is written as it is open,
// at its offset, an appending one appending; it is never opened again or truncated.
//
// Paths are followed from the folder that holds each file, through its descriptor, so a
// working folder of any depth will do.
//
// Both functions return nothing on success, else one line saying why, the path quoted.
std::optional<std::string> write_output_file(const std::string& path, std::string_view bytes);

// Whether `path` could be written as write_output_file writes it, found out without making,
// changing or removing anything.
std::optional<std::string> check_output_file(const std::string& path);

// The number of the process's own descriptor that `path` is written to ("-" is 1), or
// nothing when it names a file.
std::optional<int> output_descriptor(const std::string& path);

// Whether `path` is written to a terminal: a descriptor open on one, or a terminal's device
// by name (/dev/tty, /dev/pts/N, links to them).
bool output_is_terminal(const std::string& path);

// Whether writing `b` would change the file read as `a`, or replace it: two names of one
// regular file (links followed, hard links alike, a descriptor by the file it is open on),
// or one place where neither exists yet. Other special files never count, as writing one
// does not replace the other.
bool same_file(const std::string& a, const std::string& b);

// Whether two outputs would land on one file: as same_file, and also one descriptor twice,
// or a descriptor and anything else on the same file (a terminal, a pipe, a device), where
// the second output would be mixed into the first.
bool same_output(const std::string& a, const std::string& b);

// A new file written whole, as a regular file is above (a hidden file beside it, synced, then
// named in one step, with the ending signals held meanwhile), in `folder` under the first
// of `names` that no file has: no file is ever replaced, so that writers at the same
// moment each get a name of their own.
struct NewFile {
  enum class Outcome {
    not_written,       // the file could not be written: `error`
    name_failed,       // written, but names[name] could not be given for its own reason
    every_name_taken,  // written, but every name was taken
    written,           // under names[name]
  };
  Outcome outcome = Outcome::not_written;
  std::size_t name = 0;
  int error = 0;  // the errno of the failure
};
NewFile write_new_file(const std::string& folder, const std::vector<std::string>& names,
                       std::string_view bytes);

}  // namespace host
