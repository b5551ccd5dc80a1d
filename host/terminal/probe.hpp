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
  // The largest sixel image and the number of colour registers, where the terminal told
  // them (xterm's graphics attributes); 0 otherwise.
  int sixel_width_px = 0;
  int sixel_height_px = 0;
  int color_registers = 0;
  // The secondary device attributes named a terminal multiplexer (tmux, GNU screen), and
  // which.
  bool multiplexer = false;
  bool tmux = false;
  // tmux passes the images on to the terminal it runs in (its allow-passthrough option).
  bool passthrough = false;
  // The terminal answered a query of its palette (so it takes palette changes), and of its
  // background colour (so it takes a new one).
  bool takes_palette = false;
  bool takes_background = false;
};

// Where the terminal runs, as the environment tells it.
struct TerminalEnvironment {
  std::string term;           // TERM
  bool tmux = false;          // TMUX is set
  bool screen = false;        // STY is set (GNU screen)
  bool kitty_window = false;  // KITTY_WINDOW_ID is set

  static TerminalEnvironment of_process();
};

// Whether the environment shows a terminal multiplexer between the tool and the terminal:
// one that would take a graphics query it does not know for a title or a status line.
bool in_multiplexer(const TerminalEnvironment& environment);

// When to ask for the kitty graphics protocol. Never where a multiplexer or the Linux
// console would show the query's text; with the first query where the terminal names
// itself kitty; otherwise in a second query, once the first has shown that no multiplexer
// stands between and that the terminal has no sixel graphics (which are preferred).
enum class AskKitty { never, first, after };

AskKitty ask_kitty_for(const TerminalEnvironment& environment);

// The first query sent at start: the kitty graphics query where asked for, requests for
// the cell size in pixels, the sixel colour registers and largest image, and the secondary
// device attributes (which a terminal without them ignores), then the primary device
// attributes request, which every terminal answers, so its reply ends the wait.
std::string graphics_probe_query(bool with_kitty);
// The second query, sent only where the first has shown that no multiplexer stands
// between: the kitty graphics query where asked for, the queries of a palette colour and
// of the background colour (operating system commands, which a multiplexer might show
// or answer for itself), and the primary device attributes request.
std::string second_probe_query(bool with_kitty);

struct ProbeReply {
  bool complete = false;  // the primary device attributes reply has arrived
  GraphicsSupport support;
  std::string other_bytes;  // what else arrived meanwhile: keys typed during the query
};

ProbeReply parse_probe_reply(std::string_view bytes);

// Whether the tmux that the environment names passes what is wrapped for it on to its
// terminal: its allow-passthrough option for this pane, asked of tmux itself (within a
// second); false where it cannot be asked.
bool tmux_passes_through();

// A sequence wrapped for tmux to pass on to its terminal as it is.
std::string for_tmux_passthrough(std::string_view sequence);

}  // namespace host::terminal
