/*
 * Turns the text of a key script into key, break and wait events and hands them to a keyboard one
 * by one. All reading goes through next_script_event, which takes either one UTF-8 character or
 * one braced token, the latter looked up by named_event. KeyScript runs that parser over its whole
 * text when constructed, then again from its own position at each take, so a bad token is reported
 * before the first key is typed. feed_key_wait takes one event per call and leaves waiting to its
 * caller. script_text goes the other way, from character codes to script text.
 */
#include "host/key_script.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/quoted.hpp"
#include "pc/cp437.hpp"

namespace host {
namespace {

struct NamedKey {
  std::string_view name;
  pc::Key key;
};

// Each pair is a character code, then a scan code; keys that type no character have 0 as the
// first.
constexpr std::array kNamedKeys{
    NamedKey{"Enter", {13, 0x1C}},
    NamedKey{"Esc", {27, 0x01}},
    NamedKey{"Backspace", {8, 0x0E}},
    NamedKey{"Tab", {9, 0x0F}},
    NamedKey{"Left", {0, pc::scan::kLeft}},
    NamedKey{"Right", {0, pc::scan::kRight}},
    NamedKey{"Up", {0, pc::scan::kUp}},
    NamedKey{"Down", {0, pc::scan::kDown}},
    NamedKey{"Home", {0, pc::scan::kHome}},
    NamedKey{"End", {0, pc::scan::kEnd}},
    NamedKey{"PgUp", {0, pc::scan::kPgUp}},
    NamedKey{"PgDn", {0, pc::scan::kPgDn}},
    NamedKey{"Ins", {0, pc::scan::kIns}},
    NamedKey{"Del", {0, pc::scan::kDel}},
    NamedKey{"Ctrl-Left", {0, pc::scan::kCtrlLeft}},
    NamedKey{"Ctrl-Right", {0, pc::scan::kCtrlRight}},
    NamedKey{"Ctrl-Home", {0, pc::scan::kCtrlHome}},
    NamedKey{"Ctrl-End", {0, pc::scan::kCtrlEnd}},
    NamedKey{"Ctrl-PgDn", {0, pc::scan::kCtrlPgDn}},
};

// Names of different lengths never match. The casts matter because tolower is undefined for a
// negative char.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// A whole decimal (or hexadecimal) number in [0, max], digits only, or nothing. A sign is
// refused, so "-0" is as bad a number as "-1".
std::optional<std::int64_t> whole_number(std::string_view text, int base, std::int64_t max) {
  // from_chars itself takes a minus sign for a signed type, hence the test here; it already
  // refuses a plus sign and leading spaces.
  if (text.empty() || text[0] == '-') return std::nullopt;
  std::int64_t value = 0;
  const auto* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  // A number too large for the type sets error, and trailing characters leave stop short of end,
  // so "12x" is refused rather than read as 12.
  if (error != std::errc{} || stop != end || value > max) {
    return std::nullopt;
  }
  return value;
}

// Returns nothing for any name it cannot read, a known word with a bad number included;
// next_script_event turns that into an exception naming the token.
std::optional<ScriptEvent> named_event(std::string_view name) {
  for (const NamedKey& named : kNamedKeys) {
    if (equal_ignoring_case(name, named.name)) return named.key;
  }
  if (equal_ignoring_case(name, "Break")) return BreakEvent{};
  // Exactly one letter may follow the dash; longer names such as Ctrl-Left were matched in the
  // table above.
  if (name.size() == 6 && equal_ignoring_case(name.substr(0, 5), "Ctrl-") &&
      std::isalpha(static_cast<unsigned char>(name[5]))) {
    // Control codes count from A as 1: for "Ctrl-c", 'C' - 'A' + 1 gives 3, and Z gives 26.
    const int letter = std::toupper(static_cast<unsigned char>(name[5]));
    return pc::Key{static_cast<std::uint8_t>(letter - 'A' + 1), 0};
  }
  if ((name.size() == 2 || name.size() == 3) && (name[0] == 'F' || name[0] == 'f')) {
    // F10 becomes kF1 + 9, which relies on the ten scan codes being consecutive; F0 and F11 are
    // refused.
    if (const auto n = whole_number(name.substr(1), 10, 10); n && *n >= 1) {
      return pc::Key{0, static_cast<std::uint8_t>(pc::scan::kF1 + *n - 1)};
    }
    return std::nullopt;
  }
  // Only the first space splits the name, so a second one stays in the number and makes it
  // invalid.
  const auto space = name.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view word = name.substr(0, space);
  const std::string_view number = name.substr(space + 1);
  if (equal_ignoring_case(word, "Char")) {
    if (const auto n = whole_number(number, 10, 255)) {
      return pc::Key{static_cast<std::uint8_t>(*n), 0};
    }
  } else if (equal_ignoring_case(word, "Scan")) {
    // At most two hexadecimal digits, without a prefix: "4B" gives 75, while "04B" is refused.
    if (number.size() <= 2) {
      if (const auto n = whole_number(number, 16, 255)) {
        return pc::Key{0, static_cast<std::uint8_t>(*n)};
      }
    }
  } else if (equal_ignoring_case(word, "Wait")) {
    // A day of waiting at the most: more is surely a typing error.
    if (const auto n = whole_number(number, 10, 86'400'000)) return WaitEvent{*n};
  }
  return std::nullopt;
}

}  // namespace

std::string script_text(std::string_view characters) {
  std::string script;
  for (const char c : characters) {
    const auto code = static_cast<unsigned char>(c);
    // {Enter} carries Enter's scan code as well, which {Char 13} would leave at 0.
    if (code == 13) {
      script += "{Enter}";
    } else if (code >= 0x20 && code <= 0x7E && c != '{') {
      script += c;
    } else {
      // Line feed must be spelled out, since a raw one would be skipped as layout, and so must
      // codes above 0x7E, since a raw byte there would not be read as UTF-8. A closing brace needs
      // no escape: it has a meaning only after an opening one.
      script += "{Char " + std::to_string(code) + "}";
    }
  }
  return script;
}

// The position must not be beyond the script's end. When this throws, the position is still at the
// bad token or character, with only line breaks skipped.
std::optional<ScriptEvent> next_script_event(std::string_view script, std::size_t& at) {
  while (at < script.size() && (script[at] == '\n' || script[at] == '\r'))
    ++at;
  if (at == script.size()) return std::nullopt;
  if (script[at] == '{') {
    const auto close = script.find('}', at);
    if (close == std::string_view::npos) {
      throw KeyScriptError("unclosed key-script token " + quoted(script.substr(at)));
    }
    // The token keeps its braces for the error message; "{F1}" is four characters, of which the
    // middle two are looked up. An empty "{}" is an unknown token.
    const std::string_view token = script.substr(at, close - at + 1);
    const auto event = named_event(token.substr(1, token.size() - 2));
    if (!event) throw KeyScriptError("unknown key-script token " + quoted(token));
    at = close + 1;
    return event;
  }
  char32_t character = 0;
  const std::size_t length = pc::decode_utf8(script.substr(at), character);
  if (length == 0) {
    // The byte that starts no character, and what would have continued it.
    std::size_t bad = 1;
    // Continuation bytes have 10 as their top two bits, and at most three are gathered: E2 82 41
    // is reported as the two bytes E2 82.
    while (bad < 4 && at + bad < script.size() &&
           (static_cast<unsigned char>(script[at + bad]) & 0xC0) == 0x80)
      ++bad;
    throw KeyScriptError("key-script bytes " + quoted(script.substr(at, bad)) +
                         " are not UTF-8");
  }
  const auto code = pc::unicode_to_cp437(character);
  if (!code) {
    throw KeyScriptError("key-script character " + quoted(script.substr(at, length)) +
                         " is not in code page 437");
  }
  at += length;
  return pc::Key{*code, 0};
}

// The size and wait limits of KeyScript are not applied here.
std::vector<ScriptEvent> parse_key_script(std::string_view script) {
  std::vector<ScriptEvent> events;
  std::size_t at = 0;
  while (const auto event = next_script_event(script, at))
    events.push_back(*event);
  return events;
}

KeyScript::KeyScript(std::string text) : text_(std::move(text)) {
  if (text_.size() > kKeyScriptMaxBytes) {
    throw KeyScriptError("a key script is longer than " +
                         std::to_string(kKeyScriptMaxBytes >> 20) + " MiB");
  }
  // Every token is checked before anything runs; the events are read again one at a time
  // as the keys are typed, so a long script costs only its text.
  std::int64_t wait_ms = 0;
  // A local position is used, so next_ is still 0 after the check.
  for (std::size_t at = 0;;) {
    const auto event = next_script_event(text_, at);
    if (!event) break;
    if (const auto* wait = std::get_if<WaitEvent>(&*event)) {
      // Each wait is at most a day, so the sum stays far from overflowing.
      wait_ms += wait->ms;
      if (wait_ms > kKeyScriptMaxWaitMs) {
        throw KeyScriptError("the key script's waits add up to more than " +
                             std::to_string(kKeyScriptMaxWaitMs / 86'400'000) + " days");
      }
    }
  }
  // Leading line breaks are skipped now, so that a script of nothing but layout is done at once.
  skip_layout();
}

ScriptEvent KeyScript::take() {
  // The dereference below relies on the constructor having parsed this same text, and on done()
  // being false.
  auto event = next_script_event(text_, next_);
  // Without this, trailing line breaks would keep done() false with no event left to take.
  skip_layout();
  return *event;
}

// Must skip the same characters as next_script_event does, or done() and the parser would disagree
// about the end.
void KeyScript::skip_layout() {
  while (next_ < text_.size() && (text_[next_] == '\n' || text_[next_] == '\r'))
    ++next_;
}

std::optional<std::string> read_key_script_file(const std::string& path, std::string& text) {
  // "-" is standard input, read to its end and left open.
  const bool standard_input = path == "-";
  const std::string named = standard_input ? "standard input" : quoted(path);
  const auto cannot_read = [&](int error) {
    return "cannot read " + named + ": " + std::strerror(error);
  };
  const int descriptor =
      standard_input ? 0 : ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return cannot_read(errno);
  const auto done = [&] {
    if (!standard_input) ::close(descriptor);
  };
  const auto too_long = [&] {
    done();
    return named + " is longer than a key script may be (" +
           std::to_string(kKeyScriptMaxBytes >> 20) + " MiB)";
  };
  struct stat status {};
  // A regular file's size allows an early refusal and a single allocation; the loop still checks
  // the limit, as the file may grow meanwhile.
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
    if (static_cast<std::uint64_t>(status.st_size) > kKeyScriptMaxBytes) return too_long();
    text.reserve(static_cast<std::size_t>(status.st_size));
  }
  // Read in pieces up to one byte past the limit, so that an endless file (a device, a
  // pipe) is found too long rather than read without end.
  text.clear();
  // On the heap: the whole run fits in a small stack.
  std::vector<char> piece(std::size_t{1} << 16);
  for (;;) {
    const ssize_t got = ::read(descriptor, piece.data(), piece.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // A descriptor left non-blocking (standard input shared with another program).
        pollfd ready{descriptor, POLLIN, 0};
        // Waits without a time limit, then reads again. If poll itself fails, its errno is the one
        // reported below.
        if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
      }
      // Saved first, because close may change errno.
      const int error = errno;
      done();
      return cannot_read(error);
    }
    if (got == 0) break;
    // Checked before appending, so the text never exceeds the limit; exactly the limit is
    // accepted.
    if (text.size() + static_cast<std::size_t>(got) > kKeyScriptMaxBytes) return too_long();
    text.append(piece.data(), static_cast<std::size_t>(got));
  }
  done();
  return std::nullopt;
}

ScriptFeed feed_key_wait(KeyScript& script, pc::Keyboard& keyboard) {
  if (script.done()) return {ScriptFeed::Step::used_up};
  // The event is consumed before it is acted on, so the call after a wait goes on with the event
  // behind it.
  const ScriptEvent event = script.take();
  if (const auto* key = std::get_if<pc::Key>(&event)) {
    keyboard.push(*key);
    return {ScriptFeed::Step::delivered};
  }
  if (std::holds_alternative<BreakEvent>(event)) {
    keyboard.break_call();
    return {ScriptFeed::Step::delivered};
  }
  return {ScriptFeed::Step::wait, std::get<WaitEvent>(event).ms};
}

}  // namespace host
