#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/key_map.hpp"

namespace host::web {

// A key-down event as a browser reports it: `key` its meaning in the keyboard layout
// ("a", "A", "é", "ArrowLeft", "F1", "Enter"), `code` the key's place ("KeyA", "Numpad4",
// "Pause"), `modifiers` the bits of host/key_map.hpp.
struct BrowserKeyDown {
  std::string_view key;
  std::string_view code;
  std::uint8_t modifiers = modifier::kNone;
  Repeat repeat = Repeat::no;
};

// What the press does: the PC key or call of the host's key mapping, or the characters it
// types (code page 437).
struct BrowserKeyResult {
  KeyAction action;
  std::vector<std::uint8_t> characters;

  // Whether the tool reads the press, so that the browser should not act on it as well.
  bool read_by_tool() const {
    return action.kind != KeyAction::Kind::none || !characters.empty();
  }
};

BrowserKeyResult map_browser_key(const BrowserKeyDown& event);

// The press as the host's key mapping names it.
KeyPress browser_key_press(const BrowserKeyDown& event);

}  // namespace host::web
