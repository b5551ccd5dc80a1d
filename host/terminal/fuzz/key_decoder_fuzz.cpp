// Feeds arbitrary bytes to the terminal key decoder, as one read and as two, and checks
// what every decoding must be.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/key_decoder.hpp"

namespace {

using host::terminal::decode_terminal_input;
using host::terminal::DecodedInput;
using host::terminal::InputEnd;
using host::terminal::TerminalInput;

void check(bool condition) {
  if (!condition) std::abort();
}

void append(std::vector<TerminalInput>& to, const std::vector<TerminalInput>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// A key is a character code, or code 0 with a scan code; a break and a step carry no key.
void check_inputs(const std::vector<TerminalInput>& inputs, std::size_t bytes) {
  check(inputs.size() <= bytes);
  for (const TerminalInput& input : inputs) {
    if (input.kind == TerminalInput::Kind::break_key) {
      check(input.key == pc::Key{});
    } else if (input.kind == TerminalInput::Kind::step_setting) {
      check(input.key == pc::Key{} && (input.steps == 1 || input.steps == -1));
    } else {
      check(input.key.code != 0 || input.key.scan_code != 0);
      check(input.key.code == 0 || input.key.scan_code == 0 || input.key.code < 32);
    }
  }
}

}  // namespace

// The first byte chooses where the rest is split into two reads.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = data[0] % (bytes.size() + 1);

  // Quiet: everything given is decoded.
  const DecodedInput whole = decode_terminal_input(bytes, InputEnd::quiet);
  check(whole.consumed_bytes == bytes.size());
  check_inputs(whole.inputs, bytes.size());

  // More may follow: a prefix is decoded as it would be alone, the rest held back.
  const DecodedInput waiting = decode_terminal_input(bytes, InputEnd::more_may_follow);
  check(waiting.consumed_bytes <= bytes.size());
  std::vector<TerminalInput> inputs = waiting.inputs;
  append(inputs, decode_terminal_input(bytes.substr(waiting.consumed_bytes), InputEnd::quiet).inputs);
  check(inputs == whole.inputs);

  // Two reads: the bytes held back from the first come again with the second, and the
  // keys are those of one read.
  const DecodedInput first = decode_terminal_input(bytes.substr(0, split), InputEnd::more_may_follow);
  check(first.consumed_bytes <= split);
  const std::string rest(bytes.substr(first.consumed_bytes));
  inputs = first.inputs;
  append(inputs, decode_terminal_input(rest, InputEnd::quiet).inputs);
  check(inputs == whole.inputs);
  return 0;
}
