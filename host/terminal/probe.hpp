#pragma once

#include <string>
#include <string_view>

namespace host::terminal {

// What the terminal can show of a picture, as found out at start.
struct GraphicsSupport {
  bool sixel = false;  // the primary device attributes list 4
  bool kitty = false;  // the kitty graphics protocol answered its query
  // The size of a character cell in pixels, where the terminal answered (0 otherwise).
  int cell_width_px = 0;
  int cell_height_px = 0;
};

// Whether to ask for the kitty graphics protocol: the Linux console shows the query's
// text instead of ignoring it, and cannot show images anyway.
enum class AskKitty { no, yes };

AskKitty ask_kitty_for(const char* term);

// The query sent at start: a kitty graphics query and a request for the cell size in
// pixels (which a terminal without them ignores), then the primary device attributes
// request, which every terminal answers, so its reply ends the wait.
std::string graphics_probe_query(AskKitty kitty);

struct ProbeReply {
  bool complete = false;  // the device attributes reply has arrived
  GraphicsSupport support;
  std::string other_bytes;  // what else arrived meanwhile: keys typed during the query
};

ProbeReply parse_probe_reply(std::string_view bytes);

}  // namespace host::terminal
