/*
 * Checks map_browser_key from end to end against a table of key-down events, each paired with the
 * whole result it must give. The helpers before the test build the two common outcomes, a PC key
 * with its codes or typed characters; the rarer ones are spelled out in the table. One loop then
 * maps the events and compares the action, the characters and whether the tool reads the press.
 */
#include "host/web/browser_keys.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace host::web {
namespace {

using Kind = KeyAction::Kind;
namespace mod = modifier;

// The character code comes first and the scan code second. A character code of 0 leaves the scan
// code to tell the key: Left is (0, 0x4B), Enter (13, 0x1C).
BrowserKeyResult typed(std::uint8_t code, std::uint8_t scan_code) {
  return {{Kind::key, {code, scan_code}, true}, {}};
}
// The action stays at its default, of kind none, since characters are looked up only when the
// mapping found no action.
BrowserKeyResult characters(std::vector<std::uint8_t> codes) {
  return {{}, std::move(codes)};
}

// Two cases traced: "é" matches no key name but decodes as one character of two bytes, so it goes
// on to the text mapping and comes out as 0x82. "Cancel" is no known name either, but its code
// "Pause" still gives the position, and with Ctrl that makes the break call.
TEST(BrowserKeys, MapsKeyDownEventsToThePcKeysAndCharacters) {
  const struct {
    const char* what;
    // Members left out keep their defaults: no modifiers, and not a repeat.
    BrowserKeyDown event;
    // An empty {} means no action and no characters. {Kind::none, {}, true} differs in owns_text,
    // which stops the text lookup: without it Ctrl+1 would type '1'.
    BrowserKeyResult expected;
  } cases[] = {
      // Characters from the layout, in code page 437.
      {"r", {"r", "KeyR"}, characters({'r'})},
      {"Shift+R", {"R", "KeyR", mod::kShift}, characters({'R'})},
      {"1", {"1", "Digit1"}, characters({'1'})},
      {"space", {" ", "Space"}, characters({' '})},
      {"é", {"\xC3\xA9", "Digit2"}, characters({0x82})},
      {"AltGr+q on a German layout", {"@", "KeyQ", mod::kRightAlt}, characters({'@'})},
      {"€ is not in the code page", {"\xE2\x82\xAC", "KeyE", mod::kRightAlt}, {}},
      {"keypad 4 with Num Lock", {"4", "Numpad4", mod::kNumLock}, characters({'4'})},
      {"keypad +", {"+", "NumpadAdd", mod::kNumLock}, characters({'+'})},
      // Names of keys that type nothing the tool reads.
      {"Shift alone", {"Shift", "ShiftLeft", mod::kShift}, {}},
      {"a dead key", {"Dead", "BracketLeft"}, {}},
      {"Unidentified", {"Unidentified", ""}, {}},
      {"Pause alone", {"Pause", "Pause"}, {}},
      {"Ctrl+1 types nothing", {"1", "Digit1", mod::kCtrl}, {{Kind::none, {}, true}, {}}},
      // The keys with codes of their own, and Ctrl with a letter or another key.
      {"Enter", {"Enter", "Enter"}, typed(13, 0x1C)},
      {"keypad Enter", {"Enter", "NumpadEnter", mod::kNumLock}, typed(13, 0x1C)},
      {"Esc", {"Escape", "Escape"}, typed(27, 0x01)},
      {"Backspace", {"Backspace", "Backspace"}, typed(8, 0x0E)},
      {"Tab", {"Tab", "Tab"}, typed(9, 0x0F)},
      {"Shift+Tab", {"Tab", "Tab", mod::kShift}, typed(0, 0x0F)},
      {"Ctrl+A", {"a", "KeyA", mod::kCtrl}, typed(1, 0x1E)},
      {"Ctrl+Shift+Z", {"Z", "KeyZ", mod::kCtrl | mod::kShift}, typed(26, 0x2C)},
      {"Ctrl+Q on an AZERTY A key", {"q", "KeyA", mod::kCtrl}, typed(17, 0x10)},
      {"Ctrl+[", {"[", "BracketLeft", mod::kCtrl}, typed(27, 0x1A)},
      {"Ctrl+2", {"2", "Digit2", mod::kCtrl}, typed(0, 0x03)},
      // Alt with a letter or digit, by the key's place.
      {"Alt+A", {"a", "KeyA", mod::kLeftAlt}, typed(0, 0x1E)},
      {"Alt+0", {"0", "Digit0", mod::kLeftAlt}, typed(0, 0x81)},
      {"Alt+= ", {"=", "Equal", mod::kLeftAlt}, typed(0, 0x83)},
      // Keys that type nothing, by the layout's names; the keypad by its place.
      {"Left", {"ArrowLeft", "ArrowLeft"}, typed(0, 0x4B)},
      {"Down", {"ArrowDown", "ArrowDown"}, typed(0, 0x50)},
      {"Home", {"Home", "Home"}, typed(0, 0x47)},
      {"PgDn", {"PageDown", "PageDown"}, typed(0, 0x51)},
      {"Ins", {"Insert", "Insert"}, typed(0, 0x52)},
      {"Del", {"Delete", "Delete"}, typed(0, 0x53)},
      {"Ctrl+Right", {"ArrowRight", "ArrowRight", mod::kCtrl}, typed(0, 0x74)},
      {"Ctrl+End", {"End", "End", mod::kCtrl}, typed(0, 0x75)},
      {"keypad 7 without Num Lock", {"Home", "Numpad7"}, typed(0, 0x47)},
      {"keypad . without Num Lock", {"Delete", "NumpadDecimal"}, typed(0, 0x53)},
      {"F1", {"F1", "F1"}, typed(0, 0x3B)},
      {"F10", {"F10", "F10"}, typed(0, 0x44)},
      {"Shift+F1", {"F1", "F1", mod::kShift}, typed(0, 0x54)},
      {"Alt+F2", {"F2", "F2", mod::kLeftAlt}, typed(0, 0x69)},
      {"F12", {"F12", "F12"}, typed(0, 0x86)},
      {"F13 is no PC key", {"F13", "F13"}, {}},
      // Ctrl-Break: browsers name Ctrl+Pause "Cancel"; the key's place still says Pause.
      {"Ctrl+Pause", {"Pause", "Pause", mod::kCtrl}, {{Kind::break_call, {}, true}, {}}},
      {"Ctrl+Pause as Cancel", {"Cancel", "Pause", mod::kCtrl}, {{Kind::break_call, {}, true}, {}}},
      {"Ctrl+ScrollLock",
       {"ScrollLock", "ScrollLock", mod::kCtrl},
       {{Kind::break_call, {}, true}, {}}},
      {"Ctrl+Pause held down",
       {"Pause", "Pause", mod::kCtrl, Repeat::yes},
       {{Kind::none, {}, true}, {}}},
      {"Alt+Enter", {"Enter", "Enter", mod::kLeftAlt}, {{Kind::toggle_fullscreen, {}, true}, {}}},
      {"PrintScreen", {"PrintScreen", "PrintScreen"}, {{Kind::print_screen, {}, true}, {}}},
  };
  for (const auto& c : cases) {
    const BrowserKeyResult result = map_browser_key(c.event);
    // The expectations are non-fatal, so a failing case doesn't hide those after it; `what` tells
    // which one failed.
    EXPECT_EQ(result.action, c.expected.action) << c.what;
    EXPECT_EQ(result.characters, c.expected.characters) << c.what;
    // Worked out on both sides from the kind and the characters, not written in the table.
    EXPECT_EQ(result.read_by_tool(), c.expected.read_by_tool()) << c.what;
  }
}

}  // namespace
}  // namespace host::web
