#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "pc/keyboard.hpp"

namespace host {

// The keys of a desktop keyboard that the PC's keys are made from, named the same for
// every front-end: a window system's key codes and a browser's key names both come down to
// these. Letters, digits and the keypad's digits each run in order.
enum class KeyName : std::uint8_t {
  unknown,
  a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
  digit_0, digit_1, digit_2, digit_3, digit_4, digit_5, digit_6, digit_7, digit_8, digit_9,
  minus, equals, left_bracket, right_bracket, backslash,
  enter, escape, backspace, tab,
  left, right, up, down, home, end, page_up, page_down, insert, del,
  keypad_0, keypad_1, keypad_2, keypad_3, keypad_4, keypad_5, keypad_6, keypad_7, keypad_8,
  keypad_9, keypad_period, keypad_enter,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
  pause, scroll_lock, print_screen,
};

// The modifier keys held, and Num Lock, as bits.
namespace modifier {
inline constexpr std::uint8_t kNone = 0;
inline constexpr std::uint8_t kShift = 1;
inline constexpr std::uint8_t kCtrl = 2;
inline constexpr std::uint8_t kLeftAlt = 4;   // the PC's Alt
inline constexpr std::uint8_t kRightAlt = 8;  // AltGr in many layouts, which types characters
inline constexpr std::uint8_t kNumLock = 16;
}  // namespace modifier

enum class Repeat { no, yes };

// A key pressed: what it means in the keyboard layout (`key`), and which key it is by its
// place on the keyboard (`position`, as on a US layout).
struct KeyPress {
  KeyName key = KeyName::unknown;
  KeyName position = KeyName::unknown;
  std::uint8_t modifiers = modifier::kNone;
  Repeat repeat = Repeat::no;
};

// The tool's three fields, which the host's step keys step by typing an entry.
enum class SettingField : std::uint8_t { background, palette, domino_color };

// What a key press does.
struct KeyAction {
  enum class Kind {
    none,               // nothing, or the character it types comes as text
    key,                // the PC key `key` is typed
    break_call,         // Ctrl-Break
    toggle_fullscreen,  // a key of the host's own, which the program never sees
    print_screen,       // the same: saves the screen as a picture
    next_monitor,       // the same: the next kind of monitor shows the picture
    next_card,          // the same: the monitor on the card of the other revision
    next_knob,          // the same: the next of the monitor's knobs is the one turned
    knob_down,          // the same: the knob chosen turned down a step
    knob_up,            // and up
    step_setting,       // the same: `field` stepped by `steps`, typed as an entry
  };
  Kind kind = Kind::none;
  pc::Key key{};
  // The text that the same press may type belongs to this action and is dropped (Alt or
  // Ctrl held: the PC types no character for those).
  bool owns_text = false;
  // A step's: the field stepped, and by how much.
  SettingField field = SettingField::background;
  int steps = 0;

  friend bool operator==(const KeyAction&, const KeyAction&) = default;
};

// The PC's keys for the presses that type no character of their own: Enter, Esc,
// Backspace, Tab, Ctrl with a letter, Alt with a letter or digit, and the keys that type
// nothing, to the PC's character codes and scan codes; Ctrl+Pause and Ctrl+ScrollLock to
// Ctrl-Break; Alt+Enter to the host's full-screen switch; PrintScreen (with any modifiers:
// on the PC it was the print-screen call, never a key) to saving the screen; Ctrl+Alt+M
// and Ctrl+Alt+C (for which the PC's keyboard gives no code) to the next monitor and card;
// Ctrl+Alt+K to the next knob, and Ctrl+Alt with the keys where minus and equals lie to
// turning it down and up (these repeat when held); Ctrl+Alt+B, Ctrl+Alt+P and Ctrl+Alt+D
// to a step of the background, the palette and the domino colour, up or, with Shift, down
// (these repeat too). Keys that type characters give nothing
// here: their characters come as text, in the user's layout.
KeyAction map_key_press(const KeyPress& press);

// The character codes (code page 437) of typed text; characters the code page lacks and
// control characters are dropped.
std::vector<std::uint8_t> map_text_input(std::string_view utf8);

}  // namespace host
