#include "app/soak/random_script.hpp"

#include <array>
#include <string_view>

namespace soak {
namespace {

constexpr std::array<std::string_view, 18> kEditingKeys = {
    "{Esc}",  "{Backspace}", "{Tab}",        "{Left}",      "{Right}",    "{Up}",
    "{Down}", "{Home}",      "{End}",        "{PgUp}",      "{PgDn}",     "{Ins}",
    "{Del}",  "{Ctrl-Left}", "{Ctrl-Right}", "{Ctrl-Home}", "{Ctrl-End}", "{Ctrl-PgDn}",
};
// Characters that numbers and typed items are made of, beyond the digits.
constexpr std::string_view kNumberCharacters = "-+.&EeDdHhOo%#!, \"";
// A few characters of code page 437 beyond ASCII, in UTF-8.
constexpr std::array<std::string_view, 6> kWideCharacters = {"é", "░", "Ç", "ñ", "£", "α"};
// Keys whose bursts walk a typed line to its limits.
constexpr std::array<std::string_view, 8> kBurstKeys = {
    "7", "x", " ", "{Tab}", "{Right}", "{Left}", "{Backspace}", "{Ins}"};

// How often each kind of event comes, out of their sum.
enum class Kind {
  command,
  digit,
  number_character,
  letter,
  enter,
  editing,
  control_letter,
  function_key,
  char_code,
  scan_code,
  wide,
  burst,
  breaks,
  wait
};
struct Weighted {
  Kind kind;
  int weight;
};
constexpr std::array<Weighted, 14> kKinds = {{
    {Kind::command, 9},
    {Kind::digit, 20},
    {Kind::number_character, 8},
    {Kind::letter, 8},
    {Kind::enter, 14},
    {Kind::editing, 14},
    {Kind::control_letter, 3},
    {Kind::function_key, 3},
    {Kind::char_code, 2},
    {Kind::scan_code, 2},
    {Kind::wide, 1},
    {Kind::burst, 1},
    {Kind::breaks, 2},
    {Kind::wait, 3},
}};

Kind pick_kind(Random& random) {
  int total = 0;
  for (const Weighted& w : kKinds)
    total += w.weight;
  auto at = static_cast<int>(random.below(static_cast<std::uint64_t>(total)));
  for (const Weighted& w : kKinds) {
    if (at < w.weight) return w.kind;
    at -= w.weight;
  }
  return Kind::digit;
}

template <typename Items>
auto pick(Random& random, const Items& items) {
  return items[random.below(items.size())];
}

// Q, typed at the command prompt, ends the run.
char letter(Random& random, Ending ending) {
  const char first = random.one_in(2) ? 'a' : 'A';
  const auto c = static_cast<char>(first + random.below(26));
  return ending == Ending::never && (c == 'q' || c == 'Q') ? static_cast<char>(c + 1) : c;
}

// Appends one event (or, for a burst, several) and returns how many.
std::int64_t append_event(std::string& script, Random& random, Ending ending, std::int64_t room) {
  const bool may_end = ending == Ending::allowed;
  switch (pick_kind(random)) {
    case Kind::command: {
      // R most often, since it leads into the fields; Q, which ends the run, least.
      static constexpr std::string_view kCommands = "RRRRRrrVvHh";
      if (may_end && random.one_in(12)) {
        script += random.one_in(2) ? 'Q' : 'q';
      } else {
        script += pick(random, kCommands);
      }
      return 1;
    }
    case Kind::digit:
      script += static_cast<char>('0' + random.below(10));
      return 1;
    case Kind::number_character:
      script += pick(random, kNumberCharacters);
      return 1;
    case Kind::letter:
      script += letter(random, ending);
      return 1;
    case Kind::enter:
      script += "{Enter}";
      return 1;
    case Kind::editing:
      script += pick(random, kEditingKeys);
      return 1;
    case Kind::control_letter: {
      char c = static_cast<char>('A' + random.below(26));
      if (c == 'C' && !may_end) c = 'D';
      script += "{Ctrl-";
      script += c;
      script += '}';
      return 1;
    }
    case Kind::function_key:
      script += "{F" + std::to_string(random.between(1, 10)) + "}";
      return 1;
    case Kind::char_code: {
      std::int64_t code = random.between(0, 255);
      // Code 3 at a typed line is the break key; Q and q at the prompt quit.
      if (!may_end && (code == 3 || code == 'Q' || code == 'q')) ++code;
      script += "{Char " + std::to_string(code) + "}";
      return 1;
    }
    case Kind::scan_code: {
      static constexpr std::string_view kHex = "0123456789ABCDEF";
      const auto code = random.below(256);
      script += "{Scan ";
      script += kHex[code / 16];
      script += kHex[code % 16];
      script += '}';
      return 1;
    }
    case Kind::wide:
      script += pick(random, kWideCharacters);
      return 1;
    case Kind::burst: {
      const std::string_view key = pick(random, kBurstKeys);
      const std::int64_t count = std::min(room, random.between(20, 300));
      for (std::int64_t i = 0; i < count; ++i)
        script += key;
      return count;
    }
    case Kind::breaks:
      script += may_end ? "{Break}" : "{Wait 0}";
      return 1;
    case Kind::wait:
      // Mostly shorter than a beep, now and then long enough for any tone to end.
      script +=
          "{Wait " +
          std::to_string(random.one_in(8) ? random.between(300, 5000) : random.between(0, 300)) +
          "}";
      return 1;
  }
  return 0;
}

}  // namespace

std::string random_script(Random& random, std::int64_t events, Ending ending) {
  std::string script;
  for (std::int64_t made = 0; made < events;)
    made += append_event(script, random, ending, events - made);
  return script;
}

}  // namespace soak
