#pragma once

#include <SDL_keyboard.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/keyboard.hpp"

namespace host::window {

enum class Repeat { no, yes };

// A key-down event as the window system reports it.
struct KeyPress {
  SDL_Keycode key = SDLK_UNKNOWN;                // the key's meaning in the keyboard layout
  SDL_Scancode position = SDL_SCANCODE_UNKNOWN;  // where it lies on the keyboard
  std::uint16_t modifiers = KMOD_NONE;
  Repeat repeat = Repeat::no;
};

// What a key-down event does.
struct KeyAction {
  enum class Kind {
    none,               // nothing, or the character it types comes as text input
    key,                // the PC key `key` is typed
    break_call,         // Ctrl-Break
    toggle_fullscreen,  // a key of the host's own, which the program never sees
    print_screen,       // the same: saves the screen as a picture
  };
  Kind kind = Kind::none;
  Key key{};
  // The text input that the same press may bring belongs to this action and is dropped
  // (Alt or Ctrl held: the PC types no character for those).
  bool owns_text = false;

  friend bool operator==(const KeyAction&, const KeyAction&) = default;
};

// Keys that type characters come as text input, in every layout; this maps the others:
// Enter, Esc, Backspace, Tab, Ctrl with a letter, Alt with a letter or digit, and the keys
// that type nothing, to the PC's character codes and scan codes; Ctrl+Pause and
// Ctrl+ScrollLock to Ctrl-Break; Alt+Enter to the host's full-screen switch; PrintScreen
// (with any modifiers: on the PC it was the print-screen call, never a key) to saving the
// screen.
KeyAction map_key_press(const KeyPress& press);

// The character codes (code page 437) of typed text; characters the code page lacks and
// control characters are dropped.
std::vector<std::uint8_t> map_text_input(std::string_view utf8);

}  // namespace host::window
