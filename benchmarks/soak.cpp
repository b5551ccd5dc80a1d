// A long run of the tool: a cycle of commands and values (entries, refusals, V, H, a
// help page left by a function key, a line typed again after "?Redo from start") typed
// over and over up to a number of keys. Prints the keys typed, the deepest stack seen at
// a key wait, the peak resident memory and where the run stood at the end.
//
//   domino_soak KEYS               run the tool for KEYS keys
//   domino_soak --key-script KEYS  print the same keys as a key script, for the tool itself

#include <sys/resource.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "host/key_script.hpp"
#include "pc/machine.hpp"
#include "preview/program.hpp"
#include "screen/screen.hpp"

namespace {

// One round of keys; it starts and ends at the command prompt with the start-up settings.
constexpr std::string_view kCycle =
    "R5{Enter}0{Enter}2{Enter}"          // new colours
    "V"                                  // visibility reset
    "Hx"                                 // the help page and back
    "R16{Enter}7{Enter}{Enter}{Enter}"   // a refused value, then one taken
    "Z"                                  // no command: a beep
    "R8{Enter}h{Enter}{F1}"              // help from the palette field
    "R1,2{Enter}{Enter}{Enter}3{Enter}"  // a line typed again below the field
    "R8{Enter}1{Enter}3{Enter}"          // back to the start-up settings
    "v";

// Types the cycle's keys at each key wait, stops the run after `key_limit` keys, and
// notes how deep the stack is at every wait.
class CyclingFrontend final : public pc::Frontend {
 public:
  CyclingFrontend(pc::Machine& machine, std::vector<pc::Key> cycle, std::int64_t key_limit,
                  const char* stack_top)
      : machine_(machine), cycle_(std::move(cycle)), key_limit_(key_limit), stack_top_(stack_top) {}

  pc::MachineTime now() const override { return clock_; }

  void wait(pc::WaitKind kind, pc::MachineTime deadline) override {
    if (kind == pc::WaitKind::timer) {
      if (deadline != pc::kNever && deadline > clock_) clock_ = deadline;
      return;
    }
    const char probe = 0;
    const auto depth = static_cast<std::int64_t>(stack_top_ - &probe);
    if (depth > deepest_stack_bytes) deepest_stack_bytes = depth;
    if (keys_typed == key_limit_) throw pc::Halt{pc::Halt::Cause::stopped_waiting};
    machine_.keyboard().push(cycle_[static_cast<std::size_t>(keys_typed) % cycle_.size()]);
    ++keys_typed;
  }

  std::int64_t keys_typed = 0;
  std::int64_t deepest_stack_bytes = 0;

 private:
  pc::Machine& machine_;
  std::vector<pc::Key> cycle_;
  std::int64_t key_limit_;
  const char* stack_top_;
  pc::MachineTime clock_ = 0;
};

// The cycle's keys one token at a time: a named key in braces or a single character.
std::vector<std::string_view> cycle_tokens() {
  std::vector<std::string_view> tokens;
  for (std::size_t at = 0; at < kCycle.size();) {
    const std::size_t length = kCycle[at] == '{' ? kCycle.find('}', at) - at + 1 : 1;
    tokens.push_back(kCycle.substr(at, length));
    at += length;
  }
  return tokens;
}

std::vector<pc::Key> cycle_keys() {
  std::vector<pc::Key> keys;
  for (const host::ScriptEvent& event : host::parse_key_script(kCycle))
    keys.push_back(std::get<pc::Key>(event));
  return keys;
}

}  // namespace

int main(int argc, char** argv) {
  const bool print_script = argc == 3 && std::string_view(argv[1]) == "--key-script";
  std::int64_t key_limit = 0;
  const std::string_view argument = argc == 2 || print_script ? argv[argc - 1] : "";
  const auto [end, error] =
      std::from_chars(argument.data(), argument.data() + argument.size(), key_limit);
  if (argument.empty() || error != std::errc{} || end != argument.data() + argument.size() ||
      key_limit < 0) {
    std::fprintf(stderr, "usage: domino_soak [--key-script] KEYS\n");
    return 2;
  }
  if (print_script) {
    const std::vector<std::string_view> tokens = cycle_tokens();
    for (std::int64_t i = 0; i < key_limit; ++i) {
      const std::string_view token = tokens[static_cast<std::size_t>(i) % tokens.size()];
      std::fwrite(token.data(), 1, token.size(), stdout);
    }
    return 0;
  }

  const char stack_top = 0;
  pc::Machine machine(3);
  CyclingFrontend frontend(machine, cycle_keys(), key_limit, &stack_top);
  machine.attach(frontend);
  screen::Screen screen(machine);
  preview::Program program(screen);
  pc::Halt::Cause cause = pc::Halt::Cause::returned_to_system;
  try {
    program.start_program();
  } catch (const pc::Halt& halt) {  // the top of the run
    cause = halt.cause;
  }

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("keys %lld  deepest stack at a key wait %lld bytes  peak RSS %ld KiB  %s\n",
              static_cast<long long>(frontend.keys_typed),
              static_cast<long long>(frontend.deepest_stack_bytes), usage.ru_maxrss,
              cause == pc::Halt::Cause::stopped_waiting ? "still running" : "ended");
  return cause == pc::Halt::Cause::stopped_waiting ? 0 : 1;
}
