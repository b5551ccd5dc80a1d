/*
 * Plays a key script into the keyboard, one key wait at a time, and holds back real keys until the
 * script is used up.
 */
#include "host/script_typing.hpp"

namespace host {

// running_ reads the member, as the parameter is moved from by then; script_ must stay declared
// before it.
ScriptTyping::ScriptTyping(KeyScript script)
    : script_(std::move(script)), running_(!script_.done()) {}

bool ScriptTyping::feed(pc::Keyboard& keyboard, pc::MachineTime now) {
  while (running_) {
    if (resume_at_) {
      if (now < *resume_at_) return false;
      resume_at_.reset();
    }
    const ScriptFeed fed = feed_key_wait(script_, keyboard);
    switch (fed.step) {
      case ScriptFeed::Step::delivered:
        return true;
      case ScriptFeed::Step::wait:
        // Counted from this call's `now`; the next pass returns false until that time is reached.
        resume_at_ = now + pc::time_from_ms(fed.wait_ms);
        break;
      case ScriptFeed::Step::used_up:
        // The real keyboard takes over, with what was typed on it meanwhile.
        running_ = false;
        for (const pc::Key key : held_)
          keyboard.push(key);
        held_.clear();
        held_.shrink_to_fit();
        break;
    }
  }
  // Held keys may just have been pushed, so false does not mean an empty keyboard.
  return false;
}

void ScriptTyping::type_real(pc::Keyboard& keyboard, pc::Key key) {
  if (!running_) {
    keyboard.push(key);  // dropped while the buffer is full
  } else if (held_.size() < pc::Keyboard::kCapacity) {
    held_.push_back(key);
  }
}

}  // namespace host
