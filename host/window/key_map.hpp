#pragma once

#include <SDL_keyboard.h>

#include <cstdint>

#include "host/key_map.hpp"

namespace host::window {

using host::KeyAction;
using host::map_text_input;
using host::Repeat;

// A key-down event as the window system reports it.
struct KeyPress {
  SDL_Keycode key = SDLK_UNKNOWN;                // the key's meaning in the keyboard layout
  SDL_Scancode position = SDL_SCANCODE_UNKNOWN;  // where it lies on the keyboard
  std::uint16_t modifiers = KMOD_NONE;
  Repeat repeat = Repeat::no;
};

// What a key-down event does, by the host's key mapping (host/key_map.hpp); keys that type
// characters come as text input, in every layout.
KeyAction map_key_press(const KeyPress& press);

}  // namespace host::window
