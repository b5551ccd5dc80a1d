#include "host/web/browser_keys.hpp"

#include <array>
#include <utility>

#include "pc/cp437.hpp"

namespace host::web {
namespace {

KeyName after(KeyName first, int steps) {
  return static_cast<KeyName>(static_cast<int>(first) + steps);
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The browser's names of the keys that type nothing, and of Enter, Esc, Backspace, Tab.
constexpr std::array kNamedKeys{
    std::pair{std::string_view("Enter"), KeyName::enter},
    std::pair{std::string_view("Escape"), KeyName::escape},
    std::pair{std::string_view("Backspace"), KeyName::backspace},
    std::pair{std::string_view("Tab"), KeyName::tab},
    std::pair{std::string_view("ArrowLeft"), KeyName::left},
    std::pair{std::string_view("ArrowRight"), KeyName::right},
    std::pair{std::string_view("ArrowUp"), KeyName::up},
    std::pair{std::string_view("ArrowDown"), KeyName::down},
    std::pair{std::string_view("Home"), KeyName::home},
    std::pair{std::string_view("End"), KeyName::end},
    std::pair{std::string_view("PageUp"), KeyName::page_up},
    std::pair{std::string_view("PageDown"), KeyName::page_down},
    std::pair{std::string_view("Insert"), KeyName::insert},
    std::pair{std::string_view("Delete"), KeyName::del},
    std::pair{std::string_view("Pause"), KeyName::pause},
    std::pair{std::string_view("ScrollLock"), KeyName::scroll_lock},
    std::pair{std::string_view("PrintScreen"), KeyName::print_screen},
    std::pair{std::string_view("-"), KeyName::minus},
    std::pair{std::string_view("="), KeyName::equals},
    std::pair{std::string_view("["), KeyName::left_bracket},
    std::pair{std::string_view("]"), KeyName::right_bracket},
    std::pair{std::string_view("\\"), KeyName::backslash},
};

// The keypad's keys by their place, which is what they are whether Num Lock is on or not.
constexpr std::array kKeypad{
    std::pair{std::string_view("NumpadDecimal"), KeyName::keypad_period},
    std::pair{std::string_view("NumpadEnter"), KeyName::keypad_enter},
};

// The key's meaning: the keypad by its place, everything else by the layout's name.
KeyName key_name(std::string_view key, std::string_view code) {
  constexpr std::string_view numpad = "Numpad";
  if (code.size() == numpad.size() + 1 && code.starts_with(numpad) && is_digit(code.back())) {
    return after(KeyName::keypad_0, code.back() - '0');
  }
  for (const auto& [name, key_name] : kKeypad) {
    if (code == name) return key_name;
  }
  if (key.size() == 1) {
    const char c = key[0];
    if (c >= 'a' && c <= 'z') return after(KeyName::a, c - 'a');
    if (c >= 'A' && c <= 'Z') return after(KeyName::a, c - 'A');
    if (is_digit(c)) return after(KeyName::digit_0, c - '0');
  }
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F' && is_digit(key[1])) {
    const int number = key.size() == 2 ? key[1] - '0' : (key[1] - '0') * 10 + (key[2] - '0');
    if (number >= 1 && number <= 12 && (key.size() == 2 || is_digit(key[2]))) {
      return after(KeyName::f1, number - 1);
    }
  }
  for (const auto& [name, key_name] : kNamedKeys) {
    if (key == name) return key_name;
  }
  return KeyName::unknown;
}

// The key's place: only the places that the mapping asks for.
KeyName position_name(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
    return after(KeyName::a, code[3] - 'A');
  }
  if (code.size() == 6 && code.starts_with("Digit") && is_digit(code[5])) {
    return after(KeyName::digit_0, code[5] - '0');
  }
  if (code == "Minus") return KeyName::minus;
  if (code == "Equal") return KeyName::equals;
  if (code == "Pause") return KeyName::pause;
  if (code == "ScrollLock") return KeyName::scroll_lock;
  return KeyName::unknown;
}

// Whether `key` is one character rather than the name of a key: a browser names keys in
// ASCII words ("Shift", "Dead", "Unidentified"), and gives a typed character as itself.
bool is_one_character(std::string_view key) {
  if (key.empty()) return false;
  char32_t character = 0;
  return pc::decode_utf8(key, character) == key.size();
}

}  // namespace

KeyPress browser_key_press(const BrowserKeyDown& event) {
  return {key_name(event.key, event.code), position_name(event.code), event.modifiers,
          event.repeat};
}

BrowserKeyResult map_browser_key(const BrowserKeyDown& event) {
  BrowserKeyResult result{map_key_press(browser_key_press(event)), {}};
  if (result.action.kind == KeyAction::Kind::none && !result.action.owns_text &&
      is_one_character(event.key)) {
    result.characters = map_text_input(event.key);
  }
  return result;
}

}  // namespace host::web
