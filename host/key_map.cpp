#include "host/key_map.hpp"

#include <array>
#include <optional>

#include "pc/cp437.hpp"

namespace host {
namespace {

using Kind = KeyAction::Kind;

// Scan codes of the letter keys A to Z, where they lie on the PC keyboard.
constexpr std::array<std::uint8_t, 26> kLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

constexpr int offset(KeyName key, KeyName first) {
  return static_cast<int>(key) - static_cast<int>(first);
}
constexpr bool in_range(KeyName key, KeyName first, KeyName last) {
  return key >= first && key <= last;
}

// A key that types nothing: its scan code alone and with Ctrl.
struct Navigation {
  KeyName key;
  KeyName keypad;  // the keypad key that means the same with Num Lock off
  std::uint8_t plain;
  std::uint8_t with_ctrl;
};

constexpr std::array kNavigation{
    Navigation{KeyName::left, KeyName::keypad_4, pc::scan::kLeft, pc::scan::kCtrlLeft},
    Navigation{KeyName::right, KeyName::keypad_6, pc::scan::kRight, pc::scan::kCtrlRight},
    Navigation{KeyName::up, KeyName::keypad_8, pc::scan::kUp, 0x8D},
    Navigation{KeyName::down, KeyName::keypad_2, pc::scan::kDown, 0x91},
    Navigation{KeyName::home, KeyName::keypad_7, pc::scan::kHome, pc::scan::kCtrlHome},
    Navigation{KeyName::end, KeyName::keypad_1, pc::scan::kEnd, pc::scan::kCtrlEnd},
    Navigation{KeyName::page_up, KeyName::keypad_9, pc::scan::kPgUp, 0x84},
    Navigation{KeyName::page_down, KeyName::keypad_3, pc::scan::kPgDn, pc::scan::kCtrlPgDn},
    Navigation{KeyName::insert, KeyName::keypad_0, pc::scan::kIns, 0x92},
    Navigation{KeyName::del, KeyName::keypad_period, pc::scan::kDel, 0x93},
};

// The control characters that Ctrl gives with keys other than letters.
struct ControlCharacter {
  KeyName key;
  pc::Key pc;
};

constexpr std::array kControlCharacters{
    ControlCharacter{KeyName::left_bracket, {27, 0x1A}},
    ControlCharacter{KeyName::backslash, {28, 0x2B}},
    ControlCharacter{KeyName::right_bracket, {29, 0x1B}},
    ControlCharacter{KeyName::digit_6, {30, 0x07}},
    ControlCharacter{KeyName::minus, {31, 0x0C}},
    ControlCharacter{KeyName::digit_2, {0, 0x03}},
};

KeyAction typed(pc::Key key) {
  return {Kind::key, key, true};
}

std::optional<std::uint8_t> function_key_scan(KeyName key, bool shift, bool ctrl, bool alt) {
  if (!in_range(key, KeyName::f1, KeyName::f12)) return std::nullopt;
  const int index = offset(key, KeyName::f1);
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
std::optional<std::uint8_t> alt_scan(KeyName position) {
  if (in_range(position, KeyName::a, KeyName::z)) {
    return kLetterScan[static_cast<std::size_t>(offset(position, KeyName::a))];
  }
  if (position == KeyName::digit_0) return 0x81;
  if (in_range(position, KeyName::digit_1, KeyName::digit_9)) {
    return static_cast<std::uint8_t>(0x78 + offset(position, KeyName::digit_1));
  }
  if (position == KeyName::minus) return 0x82;
  if (position == KeyName::equals) return 0x83;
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
  const bool alt = (press.modifiers & modifier::kLeftAlt) != 0 && !ctrl;
  const bool num_lock = (press.modifiers & modifier::kNumLock) != 0;
  const bool repeat = press.repeat == Repeat::yes;
  const bool enter = key == KeyName::enter || key == KeyName::keypad_enter;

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
  // By where they lie, so that the pair sits together in every layout; held, they turn on.
  if (ctrl && any_alt && (press.position == KeyName::minus || press.position == KeyName::equals)) {
    return {press.position == KeyName::minus ? Kind::knob_down : Kind::knob_up, {}, true};
  }
  const bool pause = key == KeyName::pause || press.position == KeyName::pause;
  const bool scroll_lock = key == KeyName::scroll_lock || press.position == KeyName::scroll_lock;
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
  if (enter) return typed(ctrl ? pc::Key{10, 0x1C} : pc::Key{13, 0x1C});
  if (key == KeyName::escape) return typed({27, 0x01});
  if (key == KeyName::backspace) return typed(ctrl ? pc::Key{127, 0x0E} : pc::Key{8, 0x0E});
  if (key == KeyName::tab) return typed(shift ? pc::Key{0, 0x0F} : pc::Key{9, 0x0F});

  if (ctrl && !any_alt) {
    if (in_range(key, KeyName::a, KeyName::z)) {
      const auto letter = static_cast<std::size_t>(offset(key, KeyName::a));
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
    const std::size_t length = pc::decode_utf8(utf8, character);
    if (length == 0) {
      utf8.remove_prefix(1);
      continue;
    }
    utf8.remove_prefix(length);
    if (character < 0x20 || character == 0x7F) continue;
    if (const auto code = pc::unicode_to_cp437(character)) codes.push_back(*code);
  }
  return codes;
}

}  // namespace host
