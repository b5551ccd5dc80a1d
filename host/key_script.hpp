#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pc/keyboard.hpp"

namespace host {

// Keys that the host types for the user: ordinary characters as themselves (UTF-8, in
// code page 437), named keys in braces such as {Enter}, {F1}, {Ctrl-A}, {Char 200},
// {Scan 4B}, and the two events {Break} (Ctrl-Break) and {Wait MS}. Line breaks in a
// script are layout only; {Enter} types Enter.
struct BreakEvent {
  friend bool operator==(const BreakEvent&, const BreakEvent&) = default;
};
struct WaitEvent {
  std::int64_t ms = 0;
  friend bool operator==(const WaitEvent&, const WaitEvent&) = default;
};
using ScriptEvent = std::variant<pc::Key, BreakEvent, WaitEvent>;

class KeyScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A script's longest text: room for about 20 million keys at three bytes a key.
inline constexpr std::size_t kKeyScriptMaxBytes = std::size_t{64} << 20;
// The longest the waits of one script may add up to: 1,000 days. The machine's clock, which
// counts far finer than a millisecond, then holds any run of a script exactly.
inline constexpr std::int64_t kKeyScriptMaxWaitMs = std::int64_t{1000} * 86'400'000;

// The next event of a script from `at`, which moves past it; nothing at the end. Throws
// KeyScriptError naming a bad token.
std::optional<ScriptEvent> next_script_event(std::string_view script, std::size_t& at);
// Every event of a script. Throws KeyScriptError naming the first bad token.
std::vector<ScriptEvent> parse_key_script(std::string_view script);

// The script that types `characters` (codes 0-255): Enter (13) as {Enter}, printable ASCII
// other than the brace as itself, any other code as {Char N}.
std::string script_text(std::string_view characters);

// Hands the events of a script out one at a time.
class KeyScript {
 public:
  KeyScript() = default;
  // Throws KeyScriptError naming the first bad token, or saying that the script is longer
  // than kKeyScriptMaxBytes or waits longer than kKeyScriptMaxWaitMs.
  explicit KeyScript(std::string text);

  bool done() const { return next_ == text_.size(); }
  // The next event; only called when not done.
  ScriptEvent take();

 private:
  void skip_layout();

  std::string text_;
  std::size_t next_ = 0;
};

// Reads a key script's file into `text`, at most kKeyScriptMaxBytes of it, "-" being
// standard input (a file named so is "./-"); returns nothing, or one line saying why it
// cannot be read (the path quoted) or that it is too long.
std::optional<std::string> read_key_script_file(const std::string& path, std::string& text);

// What a key wait met in the script.
struct ScriptFeed {
  enum class Step {
    delivered,  // a key was typed, or the Ctrl-Break call made: the wait has its answer
    wait,       // a {Wait}: the front-end lets `wait_ms` pass and the same key wait goes on
    used_up,    // nothing is left of the script
  };
  Step step = Step::used_up;
  std::int64_t wait_ms = 0;
};

// Works through the script at a key wait, one event: every front-end that types a script
// types it the same way, each key at the key wait that would take it.
ScriptFeed feed_key_wait(KeyScript& script, pc::Keyboard& keyboard);

}  // namespace host
