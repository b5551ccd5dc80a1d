/*
 * Translates an SDL key-down event into the host's own key names and modifier bits, then leaves
 * the decision to the shared host::map_key_press. Each event is named twice, by its key code in
 * the layout and by its scan code on the keyboard, and both names are passed on together. Runs of
 * consecutive codes are converted by offset, the rest through a table or a switch. A key that fits
 * none of these becomes KeyName::unknown.
 */
#include "host/window/key_map.hpp"

#include <array>
#include <utility>

namespace host::window {
namespace {

// The keys whose SDL key codes and scan codes are not in runs like the letters'.
constexpr std::array kNamedKeys{
    std::pair{SDLK_MINUS, KeyName::minus},
    std::pair{SDLK_EQUALS, KeyName::equals},
    std::pair{SDLK_LEFTBRACKET, KeyName::left_bracket},
    std::pair{SDLK_RIGHTBRACKET, KeyName::right_bracket},
    std::pair{SDLK_BACKSLASH, KeyName::backslash},
    std::pair{SDLK_RETURN, KeyName::enter},
    std::pair{SDLK_ESCAPE, KeyName::escape},
    std::pair{SDLK_BACKSPACE, KeyName::backspace},
    std::pair{SDLK_TAB, KeyName::tab},
    std::pair{SDLK_LEFT, KeyName::left},
    std::pair{SDLK_RIGHT, KeyName::right},
    std::pair{SDLK_UP, KeyName::up},
    std::pair{SDLK_DOWN, KeyName::down},
    std::pair{SDLK_HOME, KeyName::home},
    std::pair{SDLK_END, KeyName::end},
    std::pair{SDLK_PAGEUP, KeyName::page_up},
    std::pair{SDLK_PAGEDOWN, KeyName::page_down},
    std::pair{SDLK_INSERT, KeyName::insert},
    std::pair{SDLK_DELETE, KeyName::del},
    std::pair{SDLK_KP_0, KeyName::keypad_0},
    std::pair{SDLK_KP_PERIOD, KeyName::keypad_period},
    std::pair{SDLK_KP_ENTER, KeyName::keypad_enter},
    std::pair{SDLK_F11, KeyName::f11},
    std::pair{SDLK_F12, KeyName::f12},
    std::pair{SDLK_PAUSE, KeyName::pause},
    std::pair{SDLK_SCROLLLOCK, KeyName::scroll_lock},
    std::pair{SDLK_PRINTSCREEN, KeyName::print_screen},
};

// Counts through KeyName by number, so the enumerators from a to z, digit_0 to digit_9, keypad_1
// to keypad_9 and f1 to f10 must each stay consecutive; reordering them would map keys wrongly
// without a compile error. The range is checked by the callers.
KeyName after(KeyName first, int steps) {
  return static_cast<KeyName>(static_cast<int>(first) + steps);
}

// The key's meaning, from its SDL key code.
KeyName key_name(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return after(KeyName::a, key - SDLK_a);
  // Key codes of digits follow ASCII, with 0 before 1, so this run starts at digit_0, unlike the
  // scan codes in position_name.
  if (key >= SDLK_0 && key <= SDLK_9) return after(KeyName::digit_0, key - SDLK_0);
  // SDL's keypad runs 1 to 9, then 0.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return after(KeyName::keypad_1, key - SDLK_KP_1);
  if (key >= SDLK_F1 && key <= SDLK_F10) return after(KeyName::f1, key - SDLK_F1);
  for (const auto& [sdl, name] : kNamedKeys) {
    if (key == sdl) return name;
  }
  return KeyName::unknown;
}

// The key's place, from its SDL scan code: only the places that the mapping asks for.
KeyName position_name(SDL_Scancode position) {
  // SDL names places after the US layout: on a French AZERTY keyboard the key that types "a" lies
  // at SDL_SCANCODE_Q, so key_name gives a while this gives q.
  if (position >= SDL_SCANCODE_A && position <= SDL_SCANCODE_Z) {
    return after(KeyName::a, position - SDL_SCANCODE_A);
  }
  // SDL's digit row runs 1 to 9, then 0.
  if (position >= SDL_SCANCODE_1 && position <= SDL_SCANCODE_9) {
    return after(KeyName::digit_1, position - SDL_SCANCODE_1);
  }
  switch (position) {
    case SDL_SCANCODE_0:
      return KeyName::digit_0;
    case SDL_SCANCODE_MINUS:
      return KeyName::minus;
    case SDL_SCANCODE_EQUALS:
      return KeyName::equals;
    case SDL_SCANCODE_PAUSE:
      return KeyName::pause;
    case SDL_SCANCODE_SCROLLLOCK:
      return KeyName::scroll_lock;
    case SDL_SCANCODE_PRINTSCREEN:
      return KeyName::print_screen;
    default:
      return KeyName::unknown;
  }
}

// Left and right Shift share one bit, as do left and right Ctrl, but the two Alt keys stay apart.
// Other SDL modifiers, such as Caps Lock, are dropped.
std::uint8_t modifier_bits(std::uint16_t sdl) {
  std::uint8_t bits = modifier::kNone;
  if ((sdl & KMOD_SHIFT) != 0) bits |= modifier::kShift;
  if ((sdl & KMOD_CTRL) != 0) bits |= modifier::kCtrl;
  if ((sdl & KMOD_LALT) != 0) bits |= modifier::kLeftAlt;
  if ((sdl & KMOD_RALT) != 0) bits |= modifier::kRightAlt;
  if ((sdl & KMOD_NUM) != 0) bits |= modifier::kNumLock;
  return bits;
}

}  // namespace

KeyAction map_key_press(const KeyPress& press) {
  // The host:: prefix is needed, as the bare name would find this function itself.
  return host::map_key_press(
      {key_name(press.key), position_name(press.position), modifier_bits(press.modifiers),
       press.repeat});
}

}  // namespace host::window
