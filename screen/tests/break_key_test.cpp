// Single keys and the break key on a virtual PC, with keys typed by a key script.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "screen/tests/input_fixture.hpp"

namespace {

using input_test::InputRig;
using input_test::Read;
using screen::Text;

TEST(ReadKey, ReturnsTheCharacterCodeAndNothingElse) {
  const std::vector<std::pair<std::string, Text>> cases = {
      {"q", "q"},
      {"Q", "Q"},
      {"{Enter}", "\r"},
      {"{Esc}", "\x1b"},
      {"{Backspace}", "\b"},
      {"{Ctrl-C}", "\x03"},
      {"{Break}", "\x03"},  // a break at a single key is the key with code 3
      {"{F1}", Text(1, '\0')},
      {"{Left}", Text(1, '\0')},
      {"{Del}", Text(1, '\0')},
      {"{Char 200}", "\xC8"},
  };
  for (const auto& [script, result] : cases) {
    SCOPED_TRACE(script);
    InputRig rig(script);
    rig.write_at(3, 34, "8");
    const input_test::Picture before = rig.picture();
    const auto shape = rig.machine.adapter().cursor_shape();
    EXPECT_EQ(rig.read_key(), Read{result});
    // No echo, no mark, the cursor where it was and its visibility untouched.
    EXPECT_TRUE(rig.picture() == before);
    EXPECT_EQ(rig.screen.display_state().cursor_row, 3);
    EXPECT_EQ(rig.screen.display_state().cursor_column, 34);
    EXPECT_EQ(rig.machine.adapter().cursor_shape().hidden, shape.hidden);
    EXPECT_FALSE(rig.screen.run_state().end.has_value());
  }
}

TEST(BreakKey, AtATypedLineEndsTheRun) {
  for (const std::string key : {"{Break}", "{Ctrl-C}"}) {
    SCOPED_TRACE(key);
    InputRig rig("ab" + key);
    EXPECT_EQ(rig.read_line(), Read{pc::Halt::Cause::returned_to_system});
    EXPECT_EQ(rig.screen.run_state().end, screen::EndKind::break_key);
    EXPECT_EQ(rig.screen.run_state().completion_code, 3);
    EXPECT_EQ(rig.machine.status_byte(), 3);
    // "*Break*" at column 1 of the row below, and the display still in graphics mode with
    // what was typed.
    EXPECT_EQ(rig.screen.display_state().display_mode, screen::DisplayMode::graphics);
    EXPECT_EQ(rig.machine.adapter().mode(), 4);
    EXPECT_EQ(rig.text_at(3, 34, 3), "ab ");
    EXPECT_EQ(rig.text_at(4, 1, 8), "*Break* ");
  }
}

TEST(BreakKey, EachBreakIsTakenByOneKeyWait) {
  InputRig rig("{Break}{Break}");
  EXPECT_EQ(rig.read_key(), Read{"\x03"});
  EXPECT_EQ(rig.read_key(), Read{"\x03"});
  EXPECT_EQ(rig.read_key(), Read{pc::Halt::Cause::stopped_waiting});
  EXPECT_EQ(rig.watch.key_waits, 3);
}

TEST(BreakKey, BreaksBeforeATakeCountAsOne) {
  InputRig rig("b");
  rig.machine.keyboard().push({'a', 0x1E});  // typed ahead
  rig.machine.keyboard().break_call();
  rig.machine.keyboard().break_call();
  rig.screen.on_break();
  EXPECT_TRUE(rig.screen.break_pending());
  // The break comes first, then the key typed before it, then the script's key.
  EXPECT_EQ(rig.read_key(), Read{"\x03"});
  EXPECT_FALSE(rig.screen.break_pending());
  EXPECT_EQ(rig.read_key(), Read{"a"});
  EXPECT_EQ(rig.read_key(), Read{"b"});
  EXPECT_EQ(rig.watch.key_waits, 1);
}

TEST(BreakKey, PendingAtATypedLineEndsItBeforeAnyKey) {
  InputRig rig("ab{Enter}");
  rig.screen.on_break();
  EXPECT_EQ(rig.read_line(), Read{pc::Halt::Cause::returned_to_system});
  EXPECT_EQ(rig.screen.run_state().end, screen::EndKind::break_key);
  EXPECT_EQ(rig.watch.key_waits, 0);
  EXPECT_EQ(rig.text_at(3, 34, 1), " ");  // the cell under the mark is as it was
  EXPECT_EQ(rig.text_at(4, 1, 7), "*Break*");
}

}  // namespace
