#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "host/key_map.hpp"
#include "pc/keyboard.hpp"

namespace host::terminal {

// What one key press on a terminal means to the PC: a key with its character code and scan
// code, or the break key. A terminal cannot send Ctrl-Break, so Ctrl-C stands for it.
//
// The host's step keys, which a terminal can send: Ctrl+Alt+B, Ctrl+Alt+P and Ctrl+Alt+D
// (Esc and the control character) step the background, the palette and the domino colour
// up; Alt+Shift+B and Alt+Shift+D (Esc and the capital, which the PC's Alt+B and Alt+D do
// not need: Alt types the same with Shift or without) step them down.
struct TerminalInput {
  enum class Kind { key, break_key, step_setting };
  Kind kind = Kind::key;
  pc::Key key{};
  SettingField field = SettingField::background;  // a step's
  int steps = 0;
  friend bool operator==(const TerminalInput&, const TerminalInput&) = default;
};

// Whether more bytes may still follow the ones given: a lone Esc and an unfinished escape
// sequence are held back until the terminal has been quiet for a moment.
enum class InputEnd {
  more_may_follow,  // hold back an unfinished sequence at the end
  quiet,            // the terminal has gone quiet: what is held back is what was typed
};

struct DecodedInput {
  std::vector<TerminalInput> inputs;
  std::size_t consumed_bytes = 0;  // the rest is an unfinished sequence, kept for later
};

// Turns the bytes a terminal sends into PC keys: the escape sequences of xterm-like
// terminals, VT220, rxvt and the Linux console, xterm's modifier parameters, UTF-8 text
// in code page 437, Backspace as 8 whether the terminal sends 8 or 127, Enter as 13.
// Sequences it does not know (and terminal replies) are dropped whole; so are characters
// that code page 437 lacks.
DecodedInput decode_terminal_input(std::string_view bytes, InputEnd end);

}  // namespace host::terminal
