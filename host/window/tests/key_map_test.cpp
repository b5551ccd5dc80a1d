#include "host/window/key_map.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace host::window {
namespace {

using Kind = KeyAction::Kind;

// Builds the expected action for a press that gives the PC a key, from the character code and then
// the scan code. A code of 0 means that the key has no character, and the scan code alone tells
// it: Left is typed(0, 0x4B). The scan code also parts keys that share a character: Enter is 13
// with 0x1C, Ctrl+M is 13 with 0x32.
KeyAction typed(std::uint8_t code, std::uint8_t scan_code) {
  // The final true is owns_text, so each row built here also expects the press to claim its text.
  return {Kind::key, {code, scan_code}, true};
}

TEST(KeyMap, MapsKeyDownEventsToThePcKeys) {
  const struct {
    const char* what;
    KeyPress press;
    KeyAction expected;
  } cases[] = {
      // Keys that type characters come as text input: nothing here.
      {"a", {SDLK_a, SDL_SCANCODE_A, KMOD_NONE}, {}},
      {"Shift+a", {SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT}, {}},
      {"AltGr+q", {SDLK_q, SDL_SCANCODE_Q, KMOD_RALT}, {}},
      {"keypad 4 with Num Lock", {SDLK_KP_4, SDL_SCANCODE_KP_4, KMOD_NUM}, {}},
      {"Shift alone", {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT}, {}},
      {"Pause alone", {SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_NONE}, {}},
      // The four keys with codes of their own.
      {"Enter", {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE}, typed(13, 0x1C)},
      {"keypad Enter", {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NONE}, typed(13, 0x1C)},
      {"Esc", {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE}, typed(27, 0x01)},
      {"Backspace", {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE}, typed(8, 0x0E)},
      {"Tab", {SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE}, typed(9, 0x0F)},
      {"Shift+Tab", {SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT}, typed(0, 0x0F)},
      {"Ctrl+Enter", {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LCTRL}, typed(10, 0x1C)},
      {"Ctrl+Backspace", {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_RCTRL}, typed(127, 0x0E)},
      // Ctrl with a letter, by the letter of the layout, and the other control characters.
      {"Ctrl+A", {SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL}, typed(1, 0x1E)},
      {"Ctrl+Shift+Z", {SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL | KMOD_LSHIFT}, typed(26, 0x2C)},
      {"Ctrl+C", {SDLK_c, SDL_SCANCODE_C, KMOD_RCTRL}, typed(3, 0x2E)},
      {"Ctrl+Q on an AZERTY A key", {SDLK_q, SDL_SCANCODE_A, KMOD_LCTRL}, typed(17, 0x10)},
      {"Ctrl+[", {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, KMOD_LCTRL}, typed(27, 0x1A)},
      {"Ctrl+]", {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, KMOD_LCTRL}, typed(29, 0x1B)},
      {"Ctrl+2", {SDLK_2, SDL_SCANCODE_2, KMOD_LCTRL}, typed(0, 0x03)},
      {"Ctrl+1 types nothing", {SDLK_1, SDL_SCANCODE_1, KMOD_LCTRL}, {Kind::none, {}, true}},
      // Alt with a letter or digit: code 0 and the key's place.
      {"Alt+A", {SDLK_a, SDL_SCANCODE_A, KMOD_LALT}, typed(0, 0x1E)},
      {"Alt+1", {SDLK_1, SDL_SCANCODE_1, KMOD_LALT}, typed(0, 0x78)},
      {"Alt+0", {SDLK_0, SDL_SCANCODE_0, KMOD_LALT}, typed(0, 0x81)},
      {"Alt+comma types nothing",
       {SDLK_COMMA, SDL_SCANCODE_COMMA, KMOD_LALT},
       {Kind::none, {}, true}},
      // Keys that type nothing.
      {"Left", {SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE}, typed(0, 0x4B)},
      {"Right", {SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE}, typed(0, 0x4D)},
      {"Up", {SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE}, typed(0, 0x48)},
      {"Down", {SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NONE}, typed(0, 0x50)},
      {"Home", {SDLK_HOME, SDL_SCANCODE_HOME, KMOD_NONE}, typed(0, 0x47)},
      {"End", {SDLK_END, SDL_SCANCODE_END, KMOD_NONE}, typed(0, 0x4F)},
      {"PgUp", {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_NONE}, typed(0, 0x49)},
      {"PgDn", {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_NONE}, typed(0, 0x51)},
      {"Ins", {SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_NONE}, typed(0, 0x52)},
      {"Del", {SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_NONE}, typed(0, 0x53)},
      {"Ctrl+Left", {SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LCTRL}, typed(0, 0x73)},
      {"Ctrl+Right", {SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_LCTRL}, typed(0, 0x74)},
      {"Ctrl+Home", {SDLK_HOME, SDL_SCANCODE_HOME, KMOD_LCTRL}, typed(0, 0x77)},
      {"Ctrl+End", {SDLK_END, SDL_SCANCODE_END, KMOD_LCTRL}, typed(0, 0x75)},
      {"Ctrl+PgDn", {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_LCTRL}, typed(0, 0x76)},
      {"keypad 7 without Num Lock", {SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NONE}, typed(0, 0x47)},
      {"keypad . without Num Lock",
       {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NONE},
       typed(0, 0x53)},
      {"Ctrl+keypad 4", {SDLK_KP_4, SDL_SCANCODE_KP_4, KMOD_LCTRL}, typed(0, 0x73)},
      {"F1", {SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE}, typed(0, 0x3B)},
      {"F10", {SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE}, typed(0, 0x44)},
      {"Shift+F1", {SDLK_F1, SDL_SCANCODE_F1, KMOD_LSHIFT}, typed(0, 0x54)},
      {"Ctrl+F10", {SDLK_F10, SDL_SCANCODE_F10, KMOD_LCTRL}, typed(0, 0x67)},
      {"Alt+F2", {SDLK_F2, SDL_SCANCODE_F2, KMOD_LALT}, typed(0, 0x69)},
      {"F12", {SDLK_F12, SDL_SCANCODE_F12, KMOD_NONE}, typed(0, 0x86)},
      // Ctrl-Break, also where the keyboard has no Pause key; the host's own key.
      {"Ctrl+Pause", {SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LCTRL}, {Kind::break_call, {}, true}},
      {"Ctrl+ScrollLock",
       {SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, KMOD_RCTRL},
       {Kind::break_call, {}, true}},
      {"Ctrl+Pause held down",
       {SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LCTRL, Repeat::yes},
       {Kind::none, {}, true}},
      {"Alt+Enter",
       {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT},
       {Kind::toggle_fullscreen, {}, true}},
      {"right Alt+Enter",
       {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_RALT},
       {Kind::toggle_fullscreen, {}, true}},
      {"Alt+Enter held down",
       {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, Repeat::yes},
       {Kind::none, {}, true}},
      // PrintScreen is the host's, with any modifiers, and only once when held.
      {"PrintScreen",
       {SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, KMOD_NONE},
       {Kind::print_screen, {}, true}},
      {"Shift+PrintScreen",
       {SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, KMOD_LSHIFT},
       {Kind::print_screen, {}, true}},
      {"PrintScreen held down",
       {SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, Repeat::yes},
       {Kind::none, {}, true}},
      // Ctrl+Alt+M and Ctrl+Alt+C, which the PC gives no code for, step the monitor and
      // the card; Ctrl or Alt alone with them stay the PC's keys.
      {"Ctrl+Alt+M",
       {SDLK_m, SDL_SCANCODE_M, KMOD_LCTRL | KMOD_LALT},
       {Kind::next_monitor, {}, true}},
      {"Ctrl+Alt+Shift+M",
       {SDLK_m, SDL_SCANCODE_M, KMOD_LCTRL | KMOD_LALT | KMOD_LSHIFT},
       {Kind::next_monitor, {}, true}},
      {"Ctrl+Alt+C",
       {SDLK_c, SDL_SCANCODE_C, KMOD_RCTRL | KMOD_LALT},
       {Kind::next_card, {}, true}},
      {"Ctrl+Alt+M held down",
       {SDLK_m, SDL_SCANCODE_M, KMOD_LCTRL | KMOD_LALT, Repeat::yes},
       {Kind::none, {}, true}},
      // Ctrl+Alt+K chooses the knob, once when held; Ctrl+Alt with the keys where minus and
      // equals lie turn it, and go on turning when held.
      {"Ctrl+Alt+K", {SDLK_k, SDL_SCANCODE_K, KMOD_LCTRL | KMOD_LALT}, {Kind::next_knob, {}, true}},
      {"Ctrl+Alt+K held down",
       {SDLK_k, SDL_SCANCODE_K, KMOD_LCTRL | KMOD_LALT, Repeat::yes},
       {Kind::none, {}, true}},
      {"Ctrl+Alt+minus",
       {SDLK_MINUS, SDL_SCANCODE_MINUS, KMOD_LCTRL | KMOD_LALT},
       {Kind::knob_down, {}, true}},
      {"Ctrl+Alt+equals held down",
       {SDLK_EQUALS, SDL_SCANCODE_EQUALS, KMOD_RCTRL | KMOD_LALT, Repeat::yes},
       {Kind::knob_up, {}, true}},
      {"Ctrl+Alt+Shift+equals (plus)",
       {SDLK_PLUS, SDL_SCANCODE_EQUALS, KMOD_LCTRL | KMOD_LALT | KMOD_LSHIFT},
       {Kind::knob_up, {}, true}},
      // Ctrl+Alt+B, P and D step the background, the palette and the domino colour, up or
      // with Shift down, by the letter of the layout, and go on stepping when held.
      {"Ctrl+Alt+B",
       {SDLK_b, SDL_SCANCODE_B, KMOD_LCTRL | KMOD_LALT},
       {Kind::step_setting, {}, true, SettingField::background, 1}},
      {"Ctrl+Alt+Shift+B",
       {SDLK_b, SDL_SCANCODE_B, KMOD_LCTRL | KMOD_LALT | KMOD_RSHIFT},
       {Kind::step_setting, {}, true, SettingField::background, -1}},
      {"Ctrl+Alt+P held down",
       {SDLK_p, SDL_SCANCODE_P, KMOD_RCTRL | KMOD_LALT, Repeat::yes},
       {Kind::step_setting, {}, true, SettingField::palette, 1}},
      {"Ctrl+AltGr+D",
       {SDLK_d, SDL_SCANCODE_D, KMOD_LCTRL | KMOD_RALT},
       {Kind::step_setting, {}, true, SettingField::domino_color, 1}},
      {"Ctrl+Alt+Shift+D",
       {SDLK_d, SDL_SCANCODE_D, KMOD_LCTRL | KMOD_LALT | KMOD_LSHIFT},
       {Kind::step_setting, {}, true, SettingField::domino_color, -1}},
      {"Ctrl+B", {SDLK_b, SDL_SCANCODE_B, KMOD_LCTRL}, typed(2, 0x30)},
      {"Alt+D", {SDLK_d, SDL_SCANCODE_D, KMOD_LALT}, typed(0, 0x20)},
      {"Alt+minus", {SDLK_MINUS, SDL_SCANCODE_MINUS, KMOD_LALT}, typed(0, 0x82)},
      {"Ctrl+K", {SDLK_k, SDL_SCANCODE_K, KMOD_LCTRL}, typed(11, 0x25)},
      {"Ctrl+M", {SDLK_m, SDL_SCANCODE_M, KMOD_LCTRL}, typed(13, 0x32)},
      {"Alt+C", {SDLK_c, SDL_SCANCODE_C, KMOD_LALT}, typed(0, 0x2E)},
      // A key held down repeats, as the PC's typematic keyboard does.
      {"Left held down", {SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, Repeat::yes}, typed(0, 0x4B)},
  };
  for (const auto& c : cases) {
    const KeyAction action = map_key_press(c.press);
    EXPECT_EQ(action.kind, c.expected.kind) << c.what;
    EXPECT_EQ(action.key, c.expected.key) << c.what;
    EXPECT_EQ(action.owns_text, c.expected.owns_text) << c.what;
  }
}

// A character of several UTF-8 bytes becomes one code: the bytes C3 A9 give 0x82. What has no code
// is dropped without spoiling its neighbours, so a, the euro sign and b give just a and b. The
// byte 0x7F and input that is not UTF-8 give nothing.
TEST(KeyMap, TypedTextIsInCodePage437) {
  const struct {
    // A hex escape takes in all the hex digits that follow it. That is why the b after the euro
    // sign stands in a literal of its own: \xACb would be read as a single escape.
    const char* text;
    // An empty list means that the text reaches the PC as no key at all.
    std::vector<std::uint8_t> codes;
  } cases[] = {
      {"R", {'R'}},
      {"12", {'1', '2'}},
      {"\xC3\xA9", {0x82}},  // é from a dead key
      {"\xC3\x9F", {0xE1}},  // ß
      {"\xC2\xA3", {0x9C}},  // £
      {"\xE2\x82\xAC", {}},  // € is not in the code page
      {"a\xE2\x82\xAC"
       "b",
       {'a', 'b'}},
      {"\x7F", {}},
      {"\xFF", {}},  // not UTF-8
  };
  for (const auto& c : cases) {
    // Whole vectors are compared, so a missing, extra or reordered code fails too.
    EXPECT_EQ(map_text_input(c.text), c.codes) << c.text;
  }
}

}  // namespace
}  // namespace host::window
