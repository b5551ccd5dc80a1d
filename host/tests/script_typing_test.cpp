#include "host/script_typing.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct RealKey {
  int at_ms;
  char key;
};

// A program that reads keys for `for_ms`, a key wait at each millisecond, while `real`
// keys are typed on the keyboard: the characters it reads, in order.
std::string keys_read(const char* script, const std::vector<RealKey>& real, int for_ms = 5000) {
  pc::Keyboard keyboard;
  host::ScriptTyping typing{host::KeyScript(script)};
  std::string read;
  auto next = real.begin();
  for (int ms = 0; ms <= for_ms; ++ms) {
    for (; next != real.end() && next->at_ms <= ms; ++next)
      typing.type_real(keyboard, pc::Key{static_cast<std::uint8_t>(next->key), 0});
    typing.feed(keyboard, pc::time_from_ms(ms));
    while (keyboard.key_waiting())
      read += static_cast<char>(keyboard.read().code);
  }
  return read;
}

// Keys typed on the real keyboard while the script types wait for its end, in their order.
TEST(ScriptTyping, RealKeysWaitForTheScriptToEnd) {
  const struct {
    const char* what;
    const char* script;
    std::vector<RealKey> real;
    std::string read;
  } cases[] = {
      {"a key during a wait", "{Wait 2000}H", {{1000, 'Q'}}, "HQ"},
      {"keys before the script's first", "AB", {{0, 'X'}, {0, 'Y'}}, "ABXY"},
      {"keys between waits", "{Wait 100}A{Wait 100}B", {{50, '1'}, {150, '2'}}, "AB12"},
      {"no script", "", {{0, 'X'}, {10, 'Y'}}, "XY"},
      {"after the script", "{Wait 10}A", {{20, 'X'}}, "AX"},
      {"a script of layout only", "\n\n", {{0, 'X'}}, "X"},
      {"more than the keyboard holds: the first 15", "{Wait 500}A",
       [] {
         std::vector<RealKey> many;
         for (int i = 0; i < 20; ++i)
           many.push_back({10 + i, static_cast<char>('a' + i)});
         return many;
       }(),
       "Aabcdefghijklmno"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(keys_read(c.script, c.real), c.read) << c.what;
}

// A {Wait} lasts its time on the clock given at each key wait, and the key wait is told
// when to wake for it.
TEST(ScriptTyping, AWaitLastsItsTimeAndSaysWhenItEnds) {
  pc::Keyboard keyboard;
  host::ScriptTyping typing{host::KeyScript("{Wait 2000}H{Wait 5}")};
  EXPECT_TRUE(typing.running());
  EXPECT_EQ(typing.resume_at(), pc::kNever);
  const pc::MachineTime start = pc::time_from_ms(7);
  EXPECT_FALSE(typing.feed(keyboard, start));
  EXPECT_EQ(typing.resume_at(), start + pc::time_from_ms(2000));
  EXPECT_FALSE(typing.feed(keyboard, start + pc::time_from_ms(2000) - 1));
  EXPECT_FALSE(keyboard.key_waiting());
  EXPECT_TRUE(typing.feed(keyboard, start + pc::time_from_ms(2000)));
  EXPECT_EQ(keyboard.read().code, 'H');
  EXPECT_EQ(typing.resume_at(), pc::kNever);
  // The last wait, then the end of the script.
  EXPECT_FALSE(typing.feed(keyboard, start + pc::time_from_ms(2001)));
  EXPECT_TRUE(typing.running());
  EXPECT_FALSE(typing.feed(keyboard, start + pc::time_from_ms(2006)));
  EXPECT_FALSE(typing.running());
  EXPECT_EQ(typing.resume_at(), pc::kNever);
}

// The script's {Break} makes the break call at its key wait.
TEST(ScriptTyping, TheScriptsBreakIsTheBreakCall) {
  pc::Keyboard keyboard;
  int breaks = 0;
  keyboard.set_break_handler([&] { ++breaks; });
  host::ScriptTyping typing{host::KeyScript("{Break}")};
  EXPECT_TRUE(typing.feed(keyboard, 0));
  EXPECT_EQ(breaks, 1);
  EXPECT_FALSE(keyboard.key_waiting());
}

}  // namespace
