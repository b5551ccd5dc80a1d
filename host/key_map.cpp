/*
 * Turns a key press into a PC key, a host action or nothing, and typed text into code page 437
 * bytes. The press goes through a chain of tests where the first match returns, so the host's own
 * combinations are tested before the PC keys that share their keys. A press that matches nothing
 * leaves its character to arrive as text, while the matched ones claim that text so that it is not
 * typed twice.
 */
#include "host/key_map.hpp"

#include <array>
#include <optional>

#include "pc/cp437.hpp"

namespace host {
namespace {

using Kind = KeyAction::Kind;

// Holds only while the enum lists these keys consecutively: inserting a name inside a run shifts
// every result after it.
constexpr int offset(KeyName key, KeyName first) {
  return static_cast<int>(key) - static_cast<int>(first);
}
constexpr bool in_range(KeyName key, KeyName first, KeyName last) {
  return key >= first && key <= last;
}

// A key that types nothing, and the keypad key that means the same with Num Lock off.
struct Navigation {
  KeyName key;
  // Matched only with Num Lock off; with it on, the press falls through this table and its digit
  // can come as text.
  KeyName keypad;
  pc::EditingKey pc;
};

constexpr std::array kNavigation{
    Navigation{KeyName::left, KeyName::keypad_4, pc::EditingKey::left},
    Navigation{KeyName::right, KeyName::keypad_6, pc::EditingKey::right},
    Navigation{KeyName::up, KeyName::keypad_8, pc::EditingKey::up},
    Navigation{KeyName::down, KeyName::keypad_2, pc::EditingKey::down},
    Navigation{KeyName::home, KeyName::keypad_7, pc::EditingKey::home},
    Navigation{KeyName::end, KeyName::keypad_1, pc::EditingKey::end},
    Navigation{KeyName::page_up, KeyName::keypad_9, pc::EditingKey::page_up},
    Navigation{KeyName::page_down, KeyName::keypad_3, pc::EditingKey::page_down},
    Navigation{KeyName::insert, KeyName::keypad_0, pc::EditingKey::insert},
    Navigation{KeyName::del, KeyName::keypad_period, pc::EditingKey::del},
};

// The control characters that Ctrl gives with keys other than letters.
struct ControlCharacter {
  KeyName key;
  pc::Key pc;
};

// Each pair is character code, then scan code. The search is by layout meaning, so Ctrl+6 gives 30
// wherever the layout puts the 6.
constexpr std::array kControlCharacters{
    ControlCharacter{KeyName::left_bracket, {27, 0x1A}},
    ControlCharacter{KeyName::backslash, {28, 0x2B}},
    ControlCharacter{KeyName::right_bracket, {29, 0x1B}},
    ControlCharacter{KeyName::digit_6, {30, 0x07}},
    ControlCharacter{KeyName::minus, {31, 0x0C}},
    ControlCharacter{KeyName::digit_2, {0, pc::scan::kTwo}},
};

// Claims the text of the same press, or Enter or Tab could arrive a second time as a character.
KeyAction typed(pc::Key key) {
  return {Kind::key, key, true};
}

// Alt with a letter or a digit row key: what it types by where the key lies.
std::optional<std::uint8_t> alt_scan(KeyName position) {
  // The position c is 2 past a, so it becomes 'c' whatever letter the layout prints there.
  if (in_range(position, KeyName::a, KeyName::z)) {
    return pc::alt_scan(static_cast<char>('a' + offset(position, KeyName::a)));
  }
  if (in_range(position, KeyName::digit_0, KeyName::digit_9)) {
    return pc::alt_scan(static_cast<char>('0' + offset(position, KeyName::digit_0)));
  }
  if (position == KeyName::minus) return pc::alt_scan('-');
  if (position == KeyName::equals) return pc::alt_scan('=');
  return std::nullopt;
}

}  // namespace

KeyAction map_key_press(const KeyPress& press) {
  const KeyName key = press.key;
  const bool shift = (press.modifiers & modifier::kShift) != 0;
  const bool ctrl = (press.modifiers & modifier::kCtrl) != 0;
  // The right Alt key is AltGr in many layouts and types characters: only the left one is
  // the PC's Alt. Either serves for the host's Alt+Enter.
  const bool any_alt = (press.modifiers & (modifier::kLeftAlt | modifier::kRightAlt)) != 0;
  // Ctrl cancels Alt here, so Ctrl+left Alt+F1 is typed as Ctrl+F1.
  const bool alt = (press.modifiers & modifier::kLeftAlt) != 0 && !ctrl;
  const bool num_lock = (press.modifiers & modifier::kNumLock) != 0;
  const bool repeat = press.repeat == Repeat::yes;
  const bool enter = key == KeyName::enter || key == KeyName::keypad_enter;

  // Must precede the plain Enter test below, which would type a 13. A held key yields no further
  // toggles but still claims its text. With Ctrl also down, the press goes on and types 10.
  if (enter && any_alt && !ctrl) {
    return {repeat ? Kind::none : Kind::toggle_fullscreen, {}, true};
  }
  if (key == KeyName::print_screen || press.position == KeyName::print_screen) {
    return {repeat ? Kind::none : Kind::print_screen, {}, true};
  }
  if (ctrl && any_alt && (key == KeyName::m || key == KeyName::c)) {
    const Kind step = key == KeyName::m ? Kind::next_monitor : Kind::next_card;
    return {repeat ? Kind::none : step, {}, true};
  }
  if (ctrl && any_alt && key == KeyName::k) {
    return {repeat ? Kind::none : Kind::next_knob, {}, true};
  }
  // No repeat test here, unlike the one-shot actions above: holding the key keeps stepping.
  if (ctrl && any_alt && (key == KeyName::b || key == KeyName::p || key == KeyName::d)) {
    const SettingField field = key == KeyName::b   ? SettingField::background
                               : key == KeyName::p ? SettingField::palette
                                                   : SettingField::domino_color;
    return {Kind::step_setting, {}, true, field, shift ? -1 : 1};
  }
  // By where they lie, so that the pair sits together in every layout; held, they turn on.
  if (ctrl && any_alt && (press.position == KeyName::minus || press.position == KeyName::equals)) {
    return {press.position == KeyName::minus ? Kind::knob_down : Kind::knob_up, {}, true};
  }
  const bool pause = key == KeyName::pause || press.position == KeyName::pause;
  const bool scroll_lock = key == KeyName::scroll_lock || press.position == KeyName::scroll_lock;
  // Without Ctrl, neither key has a PC code here and the press ends as no action.
  if ((pause || scroll_lock) && ctrl) {
    return {repeat ? Kind::none : Kind::break_call, {}, true};
  }

  for (const Navigation& navigation : kNavigation) {
    if (key == navigation.key || (key == navigation.keypad && !num_lock)) {
      // The window's editing keys take only Ctrl: with Shift or Alt they are the plain keys.
      const auto shifted = ctrl ? pc::Shifted::ctrl : pc::Shifted::no;
      // Character code 0 marks a key without a character; the scan code alone tells which one it
      // is.
      return typed({0, pc::editing_key_scan(navigation.pc, shifted)});
    }
  }
  if (in_range(key, KeyName::f1, KeyName::f12)) {
    // Alt already excludes Ctrl, and Ctrl wins over Shift: Ctrl+Shift+F1 is typed as Ctrl+F1. The
    // + 1 makes the number run from 1 to 12.
    const auto shifted = alt     ? pc::Shifted::alt
                         : ctrl  ? pc::Shifted::ctrl
                         : shift ? pc::Shifted::shift
                                 : pc::Shifted::no;
    return typed({0, pc::function_key_scan(offset(key, KeyName::f1) + 1, shifted)});
  }
  if (enter) return typed({static_cast<std::uint8_t>(ctrl ? 10 : 13), pc::scan::kEnter});
  if (key == KeyName::escape) return typed({27, pc::scan::kEsc});
  if (key == KeyName::backspace) {
    return typed({static_cast<std::uint8_t>(ctrl ? 127 : 8), pc::scan::kBackspace});
  }
  if (key == KeyName::tab) return typed({static_cast<std::uint8_t>(shift ? 0 : 9), pc::scan::kTab});

  // Any Alt skips this block, so a character that a layout makes with Ctrl and Alt together is not
  // swallowed; it reaches the final return, which leaves its text alone.
  if (ctrl && !any_alt) {
    if (in_range(key, KeyName::a, KeyName::z)) {
      const auto letter = static_cast<std::size_t>(offset(key, KeyName::a));
      // Ctrl+A gives 1 and Ctrl+Z gives 26. Ctrl+M gives 13 like Enter, but with the scan code of
      // the letter.
      return typed({static_cast<std::uint8_t>(letter + 1), pc::scan::kLetters[letter]});
    }
    for (const ControlCharacter& control : kControlCharacters) {
      if (key == control.key) return typed(control.pc);
    }
    // Ctrl with any other key types nothing on the PC.
    return {Kind::none, {}, true};
  }
  if (alt) {
    // Uses the position, unlike the Ctrl letters above, which follow the layout.
    if (const auto scan_code = alt_scan(press.position)) return typed({0, *scan_code});
    return {Kind::none, {}, true};
  }
  // Text is not claimed here, so the character of an ordinary key still comes through
  // map_text_input.
  return {};
}

std::vector<std::uint8_t> map_text_input(std::string_view utf8) {
  std::vector<std::uint8_t> codes;
  while (!utf8.empty()) {
    char32_t character = 0;
    const std::size_t length = pc::decode_utf8(utf8, character);
    if (length == 0) {
      // Length 0 means nothing could be decoded at this point: skipping one byte keeps the loop
      // moving and lets it pick up at the next valid character.
      utf8.remove_prefix(1);
      continue;
    }
    utf8.remove_prefix(length);
    // Enter, Tab, Esc and Backspace are typed by map_key_press, so their control characters would
    // be duplicates here.
    if (character < 0x20 || character == 0x7F) continue;
    if (const auto code = pc::unicode_to_cp437(character)) codes.push_back(*code);
  }
  return codes;
}

}  // namespace host
