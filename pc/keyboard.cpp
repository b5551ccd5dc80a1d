/*
 * Queues keys in a fixed ring that push fills and read drains.
 */
#include "pc/keyboard.hpp"

#include <utility>

namespace pc {

bool Keyboard::push(Key key) {
  if (full()) return false;
  // Wraps past the end: with first_ 13 and waiting_ 4, the key lands in slot 2.
  buffer_[(first_ + waiting_) % kCapacity] = key;
  ++waiting_;
  return true;
}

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
  if (break_handler_) break_handler_();
}

}  // namespace pc
