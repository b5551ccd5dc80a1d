#pragma once

#include <optional>
#include <vector>

#include "host/key_script.hpp"
#include "pc/keyboard.hpp"
#include "pc/time.hpp"

namespace host {

// A key script typed in real time, before the real keyboard takes over: each of its keys
// at the key wait that would take it, each {Wait} as real time passing. The keys typed on
// the real keyboard meanwhile wait for the script to end, and are typed after it in their
// order, so that a script runs the same whatever is typed during it; Ctrl-Break is not
// held.
class ScriptTyping {
 public:
  ScriptTyping() = default;
  explicit ScriptTyping(KeyScript script);

  bool running() const { return running_; }

  // At a key wait, at machine time `now`: types the script's next key, or makes its
  // break call, once a {Wait} under way has passed; true when the wait has its answer.
  // Once the script is used up, the keys held meanwhile go into the keyboard, for the
  // wait to find there.
  bool feed(pc::Keyboard& keyboard, pc::MachineTime now);
  // The end of the {Wait} under way, which the key wait is to wake for; kNever if none.
  pc::MachineTime resume_at() const { return resume_at_ ? *resume_at_ : pc::kNever; }

  // A key typed on the real keyboard: into the keyboard once the script is done (dropped
  // while its buffer is full), held until then, as many as the buffer holds.
  void type_real(pc::Keyboard& keyboard, pc::Key key);

 private:
  KeyScript script_;
  bool running_ = false;
  std::optional<pc::MachineTime> resume_at_;  // the end of a {Wait}
  std::vector<pc::Key> held_;                 // real keys typed while the script runs
};

}  // namespace host
