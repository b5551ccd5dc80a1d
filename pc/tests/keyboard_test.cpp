#include "pc/keyboard.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace pc {
namespace {

Key nth_key(int n) {
  return Key{static_cast<std::uint8_t>('a' + n), 0};
}

// The buffer holds 15 keys, as the PC's: those typed while it is full are dropped, the
// ones kept come out in typing order, and a key read makes room for one more.
TEST(Keyboard, TheBufferHoldsFifteenKeysAndDropsTheRest) {
  const struct {
    int typed, read_between, typed_after;
    std::vector<int> kept;  // the numbers of the keys that come out, those read between first
  } cases[] = {
      {3, 0, 0, {0, 1, 2}},
      {15, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
      {20, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
      // Two read while full: room for two of the five typed after.
      {20, 2, 5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20, 21}},
      // Round the ring more than once.
      {10, 10, 14, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                    22, 23}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.typed << ", " << c.read_between << ", " << c.typed_after);
    Keyboard keyboard;
    int n = 0;
    for (int i = 0; i < c.typed; ++i, ++n)
      EXPECT_EQ(keyboard.push(nth_key(n)), i < static_cast<int>(Keyboard::kCapacity));
    std::vector<Key> out;
    for (int i = 0; i < c.read_between; ++i)
      out.push_back(keyboard.read());
    for (int i = 0; i < c.typed_after; ++i, ++n)
      keyboard.push(nth_key(n));
    while (keyboard.key_waiting())
      out.push_back(keyboard.read());
    std::vector<Key> expected;
    for (const int k : c.kept)
      expected.push_back(nth_key(k));
    EXPECT_EQ(out, expected);
  }
}

TEST(Keyboard, CtrlBreakIsNeverHeldBackByAFullBuffer) {
  Keyboard keyboard;
  int breaks = 0;
  keyboard.set_break_handler([&] { ++breaks; });
  for (int n = 0; n < 40; ++n)
    keyboard.push(nth_key(n));
  ASSERT_TRUE(keyboard.full());
  keyboard.break_call();
  EXPECT_EQ(breaks, 1);
}

}  // namespace
}  // namespace pc
