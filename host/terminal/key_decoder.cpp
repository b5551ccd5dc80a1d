#include "host/terminal/key_decoder.hpp"

#include <array>
#include <optional>
#include <string>

#include "pc/cp437.hpp"

namespace host::terminal {
namespace {

constexpr char kEsc = '\x1b';
constexpr pc::Key kEscKey{27, 0x01};
constexpr pc::Key kEnterKey{13, 0x1C};
constexpr pc::Key kBackspaceKey{8, 0x0E};
constexpr pc::Key kTabKey{9, 0x0F};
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
enum class Modifier { none, shift, alt, ctrl };

Modifier modifier_of(int parameter) {
  if (parameter < 2) return Modifier::none;
  const int bits = parameter - 1;
  if (bits & 4) return Modifier::ctrl;
  if (bits & 2) return Modifier::alt;
  if (bits & 1) return Modifier::shift;
  return Modifier::none;
}

// The keys that type nothing, with the PC scan codes of their plain, Shift, Ctrl and Alt
// forms (0 where the PC keyboard gives the plain key's code for that form).
enum class NamedKey { up, down, right, left, home, end, ins, del, pgup, pgdn, f1 };

struct ScanForms {
  std::uint8_t plain, shift, ctrl, alt;
};

ScanForms scan_forms(NamedKey key) {
  switch (key) {
    case NamedKey::up:
      return {pc::scan::kUp, 0, 0x8D, 0x98};
    case NamedKey::down:
      return {pc::scan::kDown, 0, 0x91, 0xA0};
    case NamedKey::right:
      return {pc::scan::kRight, 0, pc::scan::kCtrlRight, 0x9D};
    case NamedKey::left:
      return {pc::scan::kLeft, 0, pc::scan::kCtrlLeft, 0x9B};
    case NamedKey::home:
      return {pc::scan::kHome, 0, pc::scan::kCtrlHome, 0x97};
    case NamedKey::end:
      return {pc::scan::kEnd, 0, pc::scan::kCtrlEnd, 0x9F};
    case NamedKey::ins:
      return {pc::scan::kIns, 0, 0x92, 0xA2};
    case NamedKey::del:
      return {pc::scan::kDel, 0, 0x93, 0xA3};
    case NamedKey::pgup:
      return {pc::scan::kPgUp, 0, 0x84, 0x99};
    case NamedKey::pgdn:
      return {pc::scan::kPgDn, 0, pc::scan::kCtrlPgDn, 0xA1};
    case NamedKey::f1:
      break;
  }
  return {};
}

pc::Key named_key(NamedKey key, Modifier modifier) {
  const ScanForms forms = scan_forms(key);
  std::uint8_t scan_code = forms.plain;
  if (modifier == Modifier::shift && forms.shift) scan_code = forms.shift;
  if (modifier == Modifier::ctrl && forms.ctrl) scan_code = forms.ctrl;
  if (modifier == Modifier::alt && forms.alt) scan_code = forms.alt;
  return scan_key(scan_code);
}

// F1 to F10: 3Bh-44h; Shift 54h-5Dh, Ctrl 5Eh-67h, Alt 68h-71h.
pc::Key function_key(int number, Modifier modifier) {
  const int index = number - 1;
  switch (modifier) {
    case Modifier::shift:
      return scan_key(static_cast<std::uint8_t>(0x54 + index));
    case Modifier::ctrl:
      return scan_key(static_cast<std::uint8_t>(0x5E + index));
    case Modifier::alt:
      return scan_key(static_cast<std::uint8_t>(0x68 + index));
    case Modifier::none:
      break;
  }
  return scan_key(static_cast<std::uint8_t>(pc::scan::kF1 + index));
}

// Alt with a letter or a digit: code 0 with the scan code of the key.
std::optional<pc::Key> alt_key(char c) {
  static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr std::uint8_t kRowStarts[] = {0x10, 0x1E, 0x2C};
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (std::size_t row = 0; row < 3; ++row) {
    const auto at = kRows[row].find(c);
    if (at != std::string_view::npos)
      return scan_key(static_cast<std::uint8_t>(kRowStarts[row] + at));
  }
  if (c >= '1' && c <= '9') return scan_key(static_cast<std::uint8_t>(0x78 + (c - '1')));
  if (c == '0') return scan_key(0x81);
  return std::nullopt;
}

// The keys of "ESC [ N ~" (VT220, xterm, the Linux console) and rxvt's "ESC [ N ^" (Ctrl)
// and "ESC [ N $" (Shift).
std::optional<pc::Key> tilde_key(int number, Modifier modifier) {
  switch (number) {
    case 1:
    case 7:
      return named_key(NamedKey::home, modifier);
    case 2:
      return named_key(NamedKey::ins, modifier);
    case 3:
      return named_key(NamedKey::del, modifier);
    case 4:
    case 8:
      return named_key(NamedKey::end, modifier);
    case 5:
      return named_key(NamedKey::pgup, modifier);
    case 6:
      return named_key(NamedKey::pgdn, modifier);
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
std::optional<pc::Key> letter_key(char final_byte, Modifier modifier) {
  switch (final_byte) {
    case 'A':
      return named_key(NamedKey::up, modifier);
    case 'B':
      return named_key(NamedKey::down, modifier);
    case 'C':
      return named_key(NamedKey::right, modifier);
    case 'D':
      return named_key(NamedKey::left, modifier);
    case 'H':
      return named_key(NamedKey::home, modifier);
    case 'F':
      return named_key(NamedKey::end, modifier);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return function_key(final_byte - 'P' + 1, modifier);
    case 'M':
      return kEnterKey;
    // rxvt: "ESC O a" to "ESC O d" are the Ctrl arrows, "ESC [ a" to "ESC [ d" the Shift ones.
    case 'a':
      return named_key(NamedKey::up, Modifier::ctrl);
    case 'b':
      return named_key(NamedKey::down, Modifier::ctrl);
    case 'c':
      return named_key(NamedKey::right, Modifier::ctrl);
    case 'd':
      return named_key(NamedKey::left, Modifier::ctrl);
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
};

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
    if (letter >= 'A' && letter <= 'E') key = function_key(letter - 'A' + 1, Modifier::none);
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
  const Modifier modifier = parameters.size() > 1 ? modifier_of(parameters[1]) : Modifier::none;
  std::optional<pc::Key> key;
  switch (final_byte) {
    case '~':
      key = tilde_key(parameters[0], modifier);
      break;
    case '^':
      key = tilde_key(parameters[0], Modifier::ctrl);
      break;
    case '$':
      key = tilde_key(parameters[0], Modifier::shift);
      break;
    case '@':
      key = tilde_key(parameters[0], Modifier::ctrl);
      break;
    case 'Z':
      key = scan_key(0x0F);
      break;  // Shift-Tab
    case 'a':
    case 'b':
    case 'c':
    case 'd':
      key = letter_key(static_cast<char>(final_byte - 'a' + 'A'), Modifier::shift);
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
      emit(scan_key(0x03));  // Ctrl-@, the PC's Ctrl-2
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
