#include "host/window/key_map.hpp"

#include <array>
#include <optional>

#include "host/cp437.hpp"

namespace host::window {
namespace {

using Kind = KeyAction::Kind;

// Scan codes of the letter keys A to Z, where they lie on the PC keyboard.
constexpr std::array<std::uint8_t, 26> kLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// A key that types nothing: its scan code alone and with Ctrl.
struct Navigation {
  SDL_Keycode key;
  SDL_Keycode keypad;  // the keypad key that means the same with Num Lock off
  std::uint8_t plain;
  std::uint8_t with_ctrl;
};

constexpr std::array kNavigation{
    Navigation{SDLK_LEFT, SDLK_KP_4, scan::kLeft, scan::kCtrlLeft},
    Navigation{SDLK_RIGHT, SDLK_KP_6, scan::kRight, scan::kCtrlRight},
    Navigation{SDLK_UP, SDLK_KP_8, scan::kUp, 0x8D},
    Navigation{SDLK_DOWN, SDLK_KP_2, scan::kDown, 0x91},
    Navigation{SDLK_HOME, SDLK_KP_7, scan::kHome, scan::kCtrlHome},
    Navigation{SDLK_END, SDLK_KP_1, scan::kEnd, scan::kCtrlEnd},
    Navigation{SDLK_PAGEUP, SDLK_KP_9, scan::kPgUp, 0x84},
    Navigation{SDLK_PAGEDOWN, SDLK_KP_3, scan::kPgDn, scan::kCtrlPgDn},
    Navigation{SDLK_INSERT, SDLK_KP_0, scan::kIns, 0x92},
    Navigation{SDLK_DELETE, SDLK_KP_PERIOD, scan::kDel, 0x93},
};

// The control characters that Ctrl gives with keys other than letters.
struct ControlCharacter {
  SDL_Keycode key;
  Key pc;
};

constexpr std::array kControlCharacters{
    ControlCharacter{SDLK_LEFTBRACKET, {27, 0x1A}},  ControlCharacter{SDLK_BACKSLASH, {28, 0x2B}},
    ControlCharacter{SDLK_RIGHTBRACKET, {29, 0x1B}}, ControlCharacter{SDLK_6, {30, 0x07}},
    ControlCharacter{SDLK_MINUS, {31, 0x0C}},        ControlCharacter{SDLK_2, {0, 0x03}},
};

KeyAction typed(Key key) {
  return {Kind::key, key, true};
}

std::optional<std::uint8_t> function_key_scan(SDL_Keycode key, bool shift, bool ctrl, bool alt) {
  int index = -1;
  if (key >= SDLK_F1 && key <= SDLK_F10) index = key - SDLK_F1;
  if (key == SDLK_F11 || key == SDLK_F12) index = 10 + (key - SDLK_F11);
  if (index < 0) return std::nullopt;
  if (index < 10) {
    // F1-F10: 3Bh-44h, with Shift 54h-5Dh, Ctrl 5Eh-67h, Alt 68h-71h.
    const int base = alt ? 0x68 : ctrl ? 0x5E : shift ? 0x54 : 0x3B;
    return static_cast<std::uint8_t>(base + index);
  }
  // F11 and F12 of the enhanced keyboard: 85h-86h, Shift 87h, Ctrl 89h, Alt 8Bh.
  const int base = alt ? 0x8B : ctrl ? 0x89 : shift ? 0x87 : 0x85;
  return static_cast<std::uint8_t>(base + index - 10);
}

// Alt with a letter or a digit row key: code 0 with the key's scan code (letters) or the
// Alt scan codes 78h-83h (1 to 9, 0, minus, equals), by where the key lies.
std::optional<std::uint8_t> alt_scan(SDL_Scancode position) {
  if (position >= SDL_SCANCODE_A && position <= SDL_SCANCODE_Z) {
    return kLetterScan[static_cast<std::size_t>(position - SDL_SCANCODE_A)];
  }
  if (position >= SDL_SCANCODE_1 && position <= SDL_SCANCODE_0) {
    return static_cast<std::uint8_t>(0x78 + (position - SDL_SCANCODE_1));
  }
  if (position == SDL_SCANCODE_MINUS) return 0x82;
  if (position == SDL_SCANCODE_EQUALS) return 0x83;
  return std::nullopt;
}

}  // namespace

KeyAction map_key_press(const KeyPress& press) {
  const SDL_Keycode key = press.key;
  const bool shift = (press.modifiers & KMOD_SHIFT) != 0;
  const bool ctrl = (press.modifiers & KMOD_CTRL) != 0;
  // The right Alt key is AltGr in many layouts and types characters: only the left one is
  // the PC's Alt. Either serves for the host's Alt+Enter.
  const bool any_alt = (press.modifiers & KMOD_ALT) != 0;
  const bool alt = (press.modifiers & KMOD_LALT) != 0 && !ctrl;
  const bool num_lock = (press.modifiers & KMOD_NUM) != 0;
  const bool repeat = press.repeat == Repeat::yes;
  const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;

  if (enter && any_alt && !ctrl) {
    return {repeat ? Kind::none : Kind::toggle_fullscreen, {}, true};
  }
  if (key == SDLK_PRINTSCREEN || press.position == SDL_SCANCODE_PRINTSCREEN) {
    return {repeat ? Kind::none : Kind::print_screen, {}, true};
  }
  const bool pause = key == SDLK_PAUSE || press.position == SDL_SCANCODE_PAUSE;
  const bool scroll_lock = key == SDLK_SCROLLLOCK || press.position == SDL_SCANCODE_SCROLLLOCK;
  if ((pause || scroll_lock) && ctrl) {
    return {repeat ? Kind::none : Kind::break_call, {}, true};
  }

  for (const Navigation& navigation : kNavigation) {
    if (key == navigation.key || (key == navigation.keypad && !num_lock)) {
      return typed({0, ctrl ? navigation.with_ctrl : navigation.plain});
    }
  }
  if (const auto function_scan = function_key_scan(key, shift, ctrl, alt)) {
    return typed({0, *function_scan});
  }
  if (enter) return typed(ctrl ? Key{10, 0x1C} : Key{13, 0x1C});
  if (key == SDLK_ESCAPE) return typed({27, 0x01});
  if (key == SDLK_BACKSPACE) return typed(ctrl ? Key{127, 0x0E} : Key{8, 0x0E});
  if (key == SDLK_TAB) return typed(shift ? Key{0, 0x0F} : Key{9, 0x0F});

  if (ctrl && !any_alt) {
    if (key >= SDLK_a && key <= SDLK_z) {
      const auto letter = static_cast<std::size_t>(key - SDLK_a);
      return typed({static_cast<std::uint8_t>(letter + 1), kLetterScan[letter]});
    }
    for (const ControlCharacter& control : kControlCharacters) {
      if (key == control.key) return typed(control.pc);
    }
    // Ctrl with any other key types nothing on the PC.
    return {Kind::none, {}, true};
  }
  if (alt) {
    if (const auto scan_code = alt_scan(press.position)) return typed({0, *scan_code});
    return {Kind::none, {}, true};
  }
  return {};
}

std::vector<std::uint8_t> map_text_input(std::string_view utf8) {
  std::vector<std::uint8_t> codes;
  while (!utf8.empty()) {
    char32_t character = 0;
    const std::size_t length = decode_utf8(utf8, character);
    if (length == 0) {
      utf8.remove_prefix(1);
      continue;
    }
    utf8.remove_prefix(length);
    if (character < 0x20 || character == 0x7F) continue;
    if (const auto code = unicode_to_cp437(character)) codes.push_back(*code);
  }
  return codes;
}

}  // namespace host::window
