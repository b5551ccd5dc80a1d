/*
 * Takes keys from the queue's front and calls a replaceable break handler.
 */
#include "host/keyboard.hpp"

#include <utility>

namespace host {

Key Keyboard::read() {
  // The queue must not be empty here.
  const Key key = queue_.front();
  queue_.pop_front();
  return key;
}

// Returns the previous handler, so a caller can put it back.
Keyboard::BreakHandler Keyboard::set_break_handler(BreakHandler handler) {
  return std::exchange(break_handler_, std::move(handler));
}

void Keyboard::break_call() const {
  if (break_handler_) break_handler_();
}

}  // namespace host
