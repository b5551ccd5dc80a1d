/*
 * Checks how a key script, text with braced tokens such as {Enter} or {Wait 1500}, is turned into
 * a list of events, and how typed characters are turned back into such text. Most tests parse a
 * script and hand the result with the expected events to a comparison helper, whose partner prints
 * both lists when they differ. The rest feed in scripts that must be refused and look in the
 * error's text for the offending piece. No state is shared between the tests.
 */
#include "host/key_script.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using host::BreakEvent;
using host::ScriptEvent;
using host::WaitEvent;
using pc::Key;

// The scan code is left at 0, as the comparison ignores it unless the character code is 0 too.
Key code(int c) {
  return Key{static_cast<std::uint8_t>(c), 0};
}
// Character code 0 marks a key that types no character, so here the scan code is what gets
// compared.
Key scan(int s) {
  return Key{0, static_cast<std::uint8_t>(s)};
}

struct ScriptCase {
  std::string script;
  std::vector<ScriptEvent> events;
};

// Compares what the tool can see of a key: its character code, and for code 0 its scan
// code (the scan code of a key that types a character is the host's own affair).
bool same_events(const std::vector<ScriptEvent>& a, const std::vector<ScriptEvent>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Equal indexes mean both events hold the same alternative, so the std::get below cannot
    // throw.
    if (a[i].index() != b[i].index()) return false;
    if (const auto* key = std::get_if<Key>(&a[i])) {
      const Key& other = std::get<Key>(b[i]);
      if (key->code != other.code || (key->code == 0 && key->scan_code != other.scan_code)) {
        return false;
      }
    } else if (a[i] != b[i]) {
      return false;
    }
  }
  return true;
}

std::string describe(const std::vector<ScriptEvent>& events) {
  std::string text;
  for (const ScriptEvent& event : events) {
    if (const auto* key = std::get_if<Key>(&event)) {
      text += "key(" + std::to_string(key->code) + "," + std::to_string(key->scan_code) + ") ";
    } else if (const auto* wait = std::get_if<WaitEvent>(&event)) {
      text += "wait(" + std::to_string(wait->ms) + ") ";
    } else {
      text += "break ";
    }
  }
  return text;
}

TEST(KeyScript, NamedKeys) {
  // {Char} takes a decimal number and {Scan} a hexadecimal one in either case: {Char 65} is code
  // 65, {Scan 4b} is 0x4B.
  const std::vector<ScriptCase> cases = {
      {"{Enter}{Esc}{Backspace}{Tab}", {code(13), code(27), code(8), code(9)}},
      {"{Left}{Right}{Up}{Down}{Home}{End}{PgUp}{PgDn}{Ins}{Del}",
       {scan(0x4B), scan(0x4D), scan(0x48), scan(0x50), scan(0x47), scan(0x4F), scan(0x49),
        scan(0x51), scan(0x52), scan(0x53)}},
      {"{Ctrl-Left}{Ctrl-Right}{Ctrl-Home}{Ctrl-End}{Ctrl-PgDn}",
       {scan(0x73), scan(0x74), scan(0x77), scan(0x75), scan(0x76)}},
      {"{F1}{F2}{F9}{F10}", {scan(0x3B), scan(0x3C), scan(0x43), scan(0x44)}},
      {"{Ctrl-A}{Ctrl-C}{Ctrl-Z}", {code(1), code(3), code(26)}},
      {"{Char 0}{Char 65}{Char 255}", {code(0), code(65), code(255)}},
      {"{Scan 4B}{Scan 4b}{Scan 0}{Scan FF}", {scan(0x4B), scan(0x4B), scan(0), scan(0xFF)}},
      {"{Break}{Wait 0}{Wait 1500}", {BreakEvent{}, WaitEvent{0}, WaitEvent{1500}}},
      // Letters in the case written; names of keys in any case.
      {"aA", {code('a'), code('A')}},
      {"{enter}{ESC}{ctrl-a}{CTRL-Z}{f1}{char 66}{break}",
       {code(13), code(27), code(1), code(26), scan(0x3B), code(66), BreakEvent{}}},
      // Characters above ASCII in code page 437, from UTF-8.
      {"é░☺ß", {code(0x82), code(0xB0), code(0x01), code(0xE1)}},
      // Line breaks are layout only.
      {"a\nb\r\n{Enter}\n", {code('a'), code('b'), code(13)}},
      {"}", {code('}')}},
      {"", {}},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.script);
    const auto events = host::parse_key_script(c.script);
    EXPECT_TRUE(same_events(events, c.events))
        << "got " << describe(events) << "expected " << describe(c.events);
  }

  // Control codes run from 1 for A to 26 for Z, so {Ctrl-H} gives 8, the same code as {Backspace},
  // and {Ctrl-M} gives 13, as {Enter} does.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const auto events = host::parse_key_script(std::string("{Ctrl-") + letter + "}");
    EXPECT_TRUE(same_events(events, {code(letter - 'A' + 1)})) << letter;
  }
}

// Every character code, written as a script and read back, types itself and nothing else.
TEST(KeyScript, TheScriptOfTypedCharactersTypesThem) {
  std::string all;
  std::vector<ScriptEvent> typed;
  // The counter is an int because a byte would wrap from 255 to 0 and never reach 256.
  for (int c = 0; c < 256; ++c) {
    all += static_cast<char>(c);
    typed.push_back(code(c));
  }
  // Bytes 10 and 13 must come out as tokens, since a raw line break in a script types nothing.
  const auto events = host::parse_key_script(host::script_text(all));
  EXPECT_TRUE(same_events(events, typed)) << describe(events);
  EXPECT_EQ(host::script_text("R12\r0\r3\r"), "R12{Enter}0{Enter}3{Enter}");
  // Only the opening brace needs a token: a closing one outside a token types itself.
  EXPECT_EQ(host::script_text("{x}"), "{Char 123}x}");
}

TEST(KeyScript, BadTokensAreNamed) {
  // Numbers must be plain digits in range: {Char -0} is refused for its sign though 0 is allowed,
  // and {Scan 100} is hexadecimal, so 256, one past a byte.
  const std::vector<std::string> bad = {
      "{Foo}",      "{}",
      "{Enter",     "ab{Ctrl-1}",
      "{Ctrl-}",    "{Ctrl-AB}",
      "{F0}",       "{F11}",
      "{Char}",     "{Char 256}",
      "{Char -1}",  "{Char -0}",
      "{Char x}",   "{Char 6 5}",
      "{Char +5}",  "{Scan 100}",
      "{Scan G}",   "{Scan -1}",
      "{Wait}",     "{Wait -5}",
      "{Wait 1.5}", "{Wait 99999999999999999999}",
  };
  for (const std::string& script : bad) {
    SCOPED_TRACE(script);
    try {
      host::parse_key_script(script);
      ADD_FAILURE() << "accepted";
    } catch (const host::KeyScriptError& error) {
      // Takes everything from the first brace to the end, so the bad token has to come last in its
      // script: "ab{Ctrl-1}" gives "{Ctrl-1}".
      const std::string token = script.substr(script.find('{'));
      EXPECT_NE(std::string(error.what()).find(token), std::string::npos) << error.what();
    }
  }
}

TEST(KeyScript, CharactersOutsideTheCodePageAreNamed) {
  // The euro sign is sound UTF-8 but has no place in code page 437; 0xFF never occurs in UTF-8,
  // and 0xC3 lacks its second byte.
  for (const std::string script : {"a€", "\xFF", "\xC3"}) {
    SCOPED_TRACE(script);
    EXPECT_THROW(host::parse_key_script(script), host::KeyScriptError);
  }
  try {
    host::parse_key_script("x€y");
    ADD_FAILURE() << "accepted";
  } catch (const host::KeyScriptError& error) {
    EXPECT_NE(std::string(error.what()).find("€"), std::string::npos) << error.what();
  }
}

TEST(KeyScript, BytesThatAreNotUtf8AreRefusedAndShownEscaped) {
  const struct {
    std::string script;
    // The quotes belong to the expected text, so the message must quote the whole bad sequence and
    // nothing before it: the "ab" of the second case stays out.
    std::string shown;
  } cases[] = {
      {"\xC0\xAF", "'\\xC0\\xAF'"},                   // an overlong '/'
      {"ab\xE0\x80\x80", "'\\xE0\\x80\\x80'"},        // an overlong NUL
      {"\xF0\x80\x80\xAF", "'\\xF0\\x80\\x80\\xAF'"}, // an overlong '/', four bytes long
      {"\xED\xA0\x80", "'\\xED\\xA0\\x80'"},          // a surrogate
      {"\xF4\x90\x80\x80", "'\\xF4\\x90\\x80\\x80'"}, // past U+10FFFF
      {"\x80", "'\\x80'"},
      {"\xFF", "'\\xFF'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    try {
      host::parse_key_script(c.script);
      ADD_FAILURE() << "accepted";
    } catch (const host::KeyScriptError& error) {
      EXPECT_NE(std::string(error.what()).find(c.shown), std::string::npos) << error.what();
    }
  }
  // Shortest forms of two and three bytes are characters: U+00A0 and U+20A7 (Pts).
  EXPECT_TRUE(same_events(host::parse_key_script("~\xC2\xA0\xE2\x82\xA7"),
                          {code('~'), code(0xFF), code(0x9E)}));
}

// 86,400,000 ms is one day, so the sum reaches 86,400,000,000 ms, beyond 32 bits. Exactly that
// much is accepted and one millisecond more is refused, though each wait alone is allowed.
TEST(KeyScript, WaitsMayAddUpTo1000Days) {
  std::string days;
  for (int day = 0; day < 1000; ++day)
    days += "{Wait 86400000}";
  EXPECT_NO_THROW(host::KeyScript{days});
  EXPECT_THROW(host::KeyScript{days + "{Wait 1}"}, host::KeyScriptError);
}

}  // namespace
