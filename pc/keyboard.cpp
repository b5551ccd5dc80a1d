/*
 * Maps keys that type nothing, and keys typed with Alt, to PC scan codes, and queues typed keys in
 * a fixed ring buffer. The look-ups depend only on their arguments; the queue and the break
 * handler live in Keyboard. Keys leave in the order they were pushed, while a break call bypasses
 * the queue and runs the handler at once.
 */
#include "pc/keyboard.hpp"

#include <utility>

namespace pc {

std::uint8_t editing_key_scan(EditingKey key, Shifted shifted) {
  struct Forms {
    std::uint8_t plain, ctrl, alt;
  };
  Forms forms{};
  switch (key) {
    case EditingKey::up:
      forms = {scan::kUp, 0x8D, 0x98};
      break;
    case EditingKey::down:
      forms = {scan::kDown, 0x91, 0xA0};
      break;
    case EditingKey::left:
      forms = {scan::kLeft, scan::kCtrlLeft, 0x9B};
      break;
    case EditingKey::right:
      forms = {scan::kRight, scan::kCtrlRight, 0x9D};
      break;
    case EditingKey::home:
      forms = {scan::kHome, scan::kCtrlHome, 0x97};
      break;
    case EditingKey::end:
      forms = {scan::kEnd, scan::kCtrlEnd, 0x9F};
      break;
    case EditingKey::page_up:
      forms = {scan::kPgUp, 0x84, 0x99};
      break;
    case EditingKey::page_down:
      forms = {scan::kPgDn, scan::kCtrlPgDn, 0xA1};
      break;
    case EditingKey::insert:
      forms = {scan::kIns, 0x92, 0xA2};
      break;
    case EditingKey::del:
      forms = {scan::kDel, 0x93, 0xA3};
      break;
  }
  if (shifted == Shifted::ctrl) return forms.ctrl;
  if (shifted == Shifted::alt) return forms.alt;
  return forms.plain;
}

std::uint8_t function_key_scan(int number, Shifted shifted) {
  const int index = number - 1;
  if (index < 10) {
    const int base = shifted == Shifted::alt    ? 0x68
                     : shifted == Shifted::ctrl  ? 0x5E
                     : shifted == Shifted::shift ? 0x54
                                                 : scan::kF1;
    return static_cast<std::uint8_t>(base + index);
  }
  // F11 and F12 have a pair of codes per shift state, apart from the runs of ten above: Ctrl-F12
  // has index 11, so 89h + 11 - 10 = 8Ah.
  const int base = shifted == Shifted::alt    ? 0x8B
                   : shifted == Shifted::ctrl  ? 0x89
                   : shifted == Shifted::shift ? 0x87
                                               : 0x85;
  return static_cast<std::uint8_t>(base + index - 10);
}

std::optional<std::uint8_t> alt_scan(char key) {
  // Folding capitals first lets one table serve both cases: 'C' becomes 'c', entry 2, 2Eh.
  if (key >= 'A' && key <= 'Z') key = static_cast<char>(key - 'A' + 'a');
  if (key >= 'a' && key <= 'z') return scan::kLetters[static_cast<std::size_t>(key - 'a')];
  if (key >= '1' && key <= '9') return static_cast<std::uint8_t>(0x78 + (key - '1'));
  if (key == '0') return 0x81;
  if (key == '-') return 0x82;
  if (key == '=') return 0x83;
  return std::nullopt;
}

bool Keyboard::push(Key key) {
  if (full()) return false;
  // The free slot lies waiting_ places past the oldest key, wrapping at the end: with first_ 13
  // and 4 waiting, (13 + 4) % 15 = 2.
  buffer_[(first_ + waiting_) % kCapacity] = key;
  ++waiting_;
  return true;
}

// With nothing waiting, the unsigned waiting_ would wrap below 0, so key_waiting must be checked
// first.
Key Keyboard::read() {
  const Key key = buffer_[first_];
  first_ = (first_ + 1) % kCapacity;
  --waiting_;
  return key;
}

Keyboard::BreakHandler Keyboard::set_break_handler(BreakHandler handler) {
  return std::exchange(break_handler_, std::move(handler));
}

void Keyboard::break_call() const {
  // Calling an empty std::function throws, so a break without a handler is ignored.
  if (break_handler_) break_handler_();
}

}  // namespace pc
