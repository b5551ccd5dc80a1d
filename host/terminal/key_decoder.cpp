#include "host/terminal/key_decoder.hpp"

#include <array>
#include <optional>
#include <string>

#include "pc/cp437.hpp"

namespace host::terminal {
namespace {

constexpr char kEsc = '\x1b';
constexpr pc::Key kEscKey{27, pc::scan::kEsc};
constexpr pc::Key kEnterKey{13, pc::scan::kEnter};
constexpr pc::Key kBackspaceKey{8, pc::scan::kBackspace};
constexpr pc::Key kTabKey{9, pc::scan::kTab};
// Escape sequences longer than this are not keys; they are dropped.
constexpr std::size_t kLongestSequence = 64;
// Terminal replies (device control, operating system and application strings) can be long.
constexpr std::size_t kLongestString = 4096;
// A mouse report "ESC [ M" is followed by this many bytes.
constexpr std::size_t kMouseReportBytes = 3;

constexpr pc::Key scan_key(std::uint8_t scan_code) {
  return pc::Key{0, scan_code};
}

// xterm's modifier parameter is 1 + the sum of Shift 1, Alt 2, Ctrl 4.
pc::Shifted modifier_of(int parameter) {
  if (parameter < 2) return pc::Shifted::no;
  const int bits = parameter - 1;
  if (bits & 4) return pc::Shifted::ctrl;
  if (bits & 2) return pc::Shifted::alt;
  if (bits & 1) return pc::Shifted::shift;
  return pc::Shifted::no;
}

pc::Key named_key(pc::EditingKey key, pc::Shifted modifier) {
  return scan_key(pc::editing_key_scan(key, modifier));
}

// F1 to F10, alone or shifted.
pc::Key function_key(int number, pc::Shifted modifier) {
  return scan_key(pc::function_key_scan(number, modifier));
}

// Alt with a letter or a digit: code 0 with the scan code of the key.
std::optional<pc::Key> alt_key(char c) {
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (!letter && !(c >= '0' && c <= '9')) return std::nullopt;
  return scan_key(*pc::alt_scan(c));
}

// The keys of "ESC [ N ~" (VT220, xterm, the Linux console) and rxvt's "ESC [ N ^" (Ctrl)
// and "ESC [ N $" (Shift).
std::optional<pc::Key> tilde_key(int number, pc::Shifted modifier) {
  switch (number) {
    case 1:
    case 7:
      return named_key(pc::EditingKey::home, modifier);
    case 2:
      return named_key(pc::EditingKey::insert, modifier);
    case 3:
      return named_key(pc::EditingKey::del, modifier);
    case 4:
    case 8:
      return named_key(pc::EditingKey::end, modifier);
    case 5:
      return named_key(pc::EditingKey::page_up, modifier);
    case 6:
      return named_key(pc::EditingKey::page_down, modifier);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return function_key(number - 10, modifier);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return function_key(number - 11, modifier);
    default:
      return std::nullopt;
  }
}

// The final letter of "ESC [ 1 ; m X" and "ESC O X": arrows, Home, End, F1-F4, keypad Enter.
std::optional<pc::Key> letter_key(char final_byte, pc::Shifted modifier) {
  switch (final_byte) {
    case 'A':
      return named_key(pc::EditingKey::up, modifier);
    case 'B':
      return named_key(pc::EditingKey::down, modifier);
    case 'C':
      return named_key(pc::EditingKey::right, modifier);
    case 'D':
      return named_key(pc::EditingKey::left, modifier);
    case 'H':
      return named_key(pc::EditingKey::home, modifier);
    case 'F':
      return named_key(pc::EditingKey::end, modifier);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return function_key(final_byte - 'P' + 1, modifier);
    case 'M':
      return kEnterKey;
    // rxvt: "ESC O a" to "ESC O d" are the Ctrl arrows, "ESC [ a" to "ESC [ d" the Shift ones.
    case 'a':
      return named_key(pc::EditingKey::up, pc::Shifted::ctrl);
    case 'b':
      return named_key(pc::EditingKey::down, pc::Shifted::ctrl);
    case 'c':
      return named_key(pc::EditingKey::right, pc::Shifted::ctrl);
    case 'd':
      return named_key(pc::EditingKey::left, pc::Shifted::ctrl);
    default:
      return std::nullopt;
  }
}

std::vector<int> parse_parameters(std::string_view text) {
  std::vector<int> parameters{0};
  for (const char c : text) {
    if (c == ';') {
      parameters.push_back(0);
    } else if (c >= '0' && c <= '9' && parameters.back() < 10000) {
      parameters.back() = parameters.back() * 10 + (c - '0');
    }
  }
  return parameters;
}

// One step of the decoder at an escape character.
struct Step {
  enum class Kind { done, unfinished } kind = Kind::done;
  std::size_t length = 0;
  std::optional<pc::Key> key;
  std::optional<TerminalInput> host_key = std::nullopt;  // one of the host's own, which the PC never sees
};

// Esc and the byte after it, where they are one of the host's step keys.
std::optional<TerminalInput> step_key(char next) {
  const auto step = [](SettingField field, int steps) {
    return TerminalInput{TerminalInput::Kind::step_setting, {}, field, steps};
  };
  switch (next) {
    case '\x02':  // Ctrl+Alt+B
      return step(SettingField::background, 1);
    case 'B':  // Alt+Shift+B
      return step(SettingField::background, -1);
    case '\x10':  // Ctrl+Alt+P
      return step(SettingField::palette, 1);
    case '\x04':  // Ctrl+Alt+D
      return step(SettingField::domino_color, 1);
    case 'D':  // Alt+Shift+D
      return step(SettingField::domino_color, -1);
    default:
      return std::nullopt;
  }
}

Step unfinished() {
  return {Step::Kind::unfinished, 0, std::nullopt};
}

// "ESC [" params final. `at` is the index just after the '['.
Step control_sequence(std::string_view bytes, std::size_t start, std::size_t at) {
  // The Linux console's F1 to F5: "ESC [ [ A" to "ESC [ [ E".
  if (at < bytes.size() && bytes[at] == '[') {
    if (at + 1 >= bytes.size()) return unfinished();
    const char letter = bytes[at + 1];
    std::optional<pc::Key> key;
    if (letter >= 'A' && letter <= 'E') key = function_key(letter - 'A' + 1, pc::Shifted::no);
    return {Step::Kind::done, at + 2 - start, key};
  }
  const std::size_t parameters_start = at;
  const bool private_marker = at < bytes.size() && (bytes[at] == '?' || bytes[at] == '>' ||
                                                    bytes[at] == '<' || bytes[at] == '=');
  while (at < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[at]);
    if (at - start > kLongestSequence) return {Step::Kind::done, at - start, std::nullopt};
    if (c == '$' && !private_marker) break;  // rxvt's Shift forms end in '$'
    if (c >= 0x40 && c <= 0x7E) break;
    if (c < 0x20 || c > 0x7E) {
      // Not a sequence after all: drop what was read, keep the stray byte.
      return {Step::Kind::done, at - start, std::nullopt};
    }
    ++at;
  }
  if (at >= bytes.size()) return unfinished();
  const char final_byte = bytes[at];
  const std::size_t length = at + 1 - start;
  // Private sequences are replies and the SGR mouse report ("ESC [ < b ; x ; y M"); no
  // key ends in 'M' either: "ESC [ b ; x ; y M" is the urxvt mouse report.
  if (private_marker) return {Step::Kind::done, length, std::nullopt};
  if (final_byte == 'M') {
    // The mouse report without parameters has three bytes more, of any value: the
    // buttons and the column and row, each plus 32.
    if (at != parameters_start) return {Step::Kind::done, length, std::nullopt};
    if (at + kMouseReportBytes >= bytes.size()) return unfinished();
    return {Step::Kind::done, length + kMouseReportBytes, std::nullopt};
  }
  const std::string_view text = bytes.substr(parameters_start, at - parameters_start);
  const std::vector<int> parameters = parse_parameters(text);
  const pc::Shifted modifier = parameters.size() > 1 ? modifier_of(parameters[1]) : pc::Shifted::no;
  std::optional<pc::Key> key;
  switch (final_byte) {
    case '~':
      key = tilde_key(parameters[0], modifier);
      break;
    case '^':
      key = tilde_key(parameters[0], pc::Shifted::ctrl);
      break;
    case '$':
      key = tilde_key(parameters[0], pc::Shifted::shift);
      break;
    case '@':
      key = tilde_key(parameters[0], pc::Shifted::ctrl);
      break;
    case 'Z':
      key = scan_key(pc::scan::kTab);
      break;  // Shift-Tab
    case 'a':
    case 'b':
    case 'c':
    case 'd':
      key = letter_key(static_cast<char>(final_byte - 'a' + 'A'), pc::Shifted::shift);
      break;
    default:
      if (text.find_first_not_of("0123456789;") == std::string_view::npos)
        key = letter_key(final_byte, modifier);
      break;
  }
  return {Step::Kind::done, length, key};
}

// "ESC O" [modifier] final, from keypads in application mode and old xterms.
Step single_shift(std::string_view bytes, std::size_t start, std::size_t at) {
  int modifier_parameter = 0;
  while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') {
    modifier_parameter = modifier_parameter * 10 + (bytes[at] - '0');
    if (at - start > 8) return {Step::Kind::done, at - start, std::nullopt};
    ++at;
  }
  if (at >= bytes.size()) return unfinished();
  const auto final_byte = static_cast<unsigned char>(bytes[at]);
  if (final_byte < 0x40 || final_byte > 0x7E) return {Step::Kind::done, at - start, std::nullopt};
  return {Step::Kind::done, at + 1 - start,
          letter_key(static_cast<char>(final_byte), modifier_of(modifier_parameter))};
}

// A terminal's reply string ("ESC P", "ESC ]", "ESC _", "ESC ^", "ESC X" up to ST or BEL).
Step reply_string(std::string_view bytes, std::size_t start, std::size_t at) {
  for (; at < bytes.size(); ++at) {
    if (bytes[at] == '\x07') return {Step::Kind::done, at + 1 - start, std::nullopt};
    if (bytes[at] == kEsc) {
      if (at + 1 >= bytes.size()) return unfinished();
      if (bytes[at + 1] == '\\') return {Step::Kind::done, at + 2 - start, std::nullopt};
    }
    if (at - start > kLongestString) return {Step::Kind::done, at - start, std::nullopt};
  }
  return unfinished();
}

Step escape(std::string_view bytes, std::size_t start) {
  const std::size_t at = start + 1;
  if (at >= bytes.size()) return unfinished();
  const char next = bytes[at];
  switch (next) {
    case '[':
      return control_sequence(bytes, start, at + 1);
    case 'O':
      return single_shift(bytes, start, at + 1);
    case 'P':
    case ']':
    case '_':
    case '^':
    case 'X':
      return reply_string(bytes, start, at + 1);
    default:
      break;
  }
  if (const auto host_key = step_key(next)) return {Step::Kind::done, 2, std::nullopt, host_key};
  if (const auto key = alt_key(next)) return {Step::Kind::done, 2, key};
  // Esc followed by anything else is the Esc key; the next byte is a key of its own.
  return {Step::Kind::done, 1, kEscKey};
}

}  // namespace

DecodedInput decode_terminal_input(std::string_view bytes, InputEnd end) {
  DecodedInput result;
  const auto emit = [&](pc::Key key) { result.inputs.push_back({TerminalInput::Kind::key, key}); };
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte == 0x1b) {
      Step step = escape(bytes, at);
      if (step.kind == Step::Kind::unfinished) {
        if (end == InputEnd::more_may_follow) break;
        // Quiet after an unfinished sequence: the Esc key was typed on its own, and what
        // follows it are keys of their own.
        step = {Step::Kind::done, 1, kEscKey};
      }
      if (step.key) emit(*step.key);
      if (step.host_key) result.inputs.push_back(*step.host_key);
      at += step.length;
      continue;
    }
    if (byte == 3) {
      result.inputs.push_back({TerminalInput::Kind::break_key, {}});
    } else if (byte == 127 || byte == 8) {
      emit(kBackspaceKey);
    } else if (byte == 13) {
      emit(kEnterKey);
    } else if (byte == 9) {
      emit(kTabKey);
    } else if (byte == 0) {
      emit(scan_key(pc::scan::kTwo));  // Ctrl-@, the PC's Ctrl-2
    } else if (byte < 0x80) {
      emit(pc::Key{byte, 0});
    } else {
      const pc::Utf8Read read = pc::read_utf8(bytes.substr(at));
      const bool unfinished = read.kind == pc::Utf8Read::Kind::unfinished;
      if (unfinished && end == InputEnd::more_may_follow) break;
      if (read.kind == pc::Utf8Read::Kind::character) {
        if (const auto code = pc::unicode_to_cp437(read.character)) emit(pc::Key{*code, 0});
      }
      // Quiet after an unfinished character: its first byte goes, the rest are read anew.
      at += unfinished ? 1 : read.length;
      continue;
    }
    ++at;
  }
  result.consumed_bytes = at;
  return result;
}

}  // namespace host::terminal
