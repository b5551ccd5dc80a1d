// Speaker tones on the virtual clock of the headless front-end.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen/tests/input_fixture.hpp"

namespace {

using input_test::InputRig;
using input_test::Read;
using input_test::tone_ms;

struct ToneSeen {
  int hz;
  int units;
  double start_ms;
  double end_ms;
};

void expect_tones(const InputRig& rig, const std::vector<ToneSeen>& expected) {
  ASSERT_EQ(rig.tones().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "tone " << i);
    const pc::Tone tone = rig.tones()[i];
    EXPECT_EQ(tone.frequency_hz, expected[i].hz);
    EXPECT_EQ(tone.duration_units, expected[i].units);
    EXPECT_DOUBLE_EQ(pc::time_to_ms(tone.start), expected[i].start_ms);
    EXPECT_DOUBLE_EQ(pc::time_to_ms(tone.end), expected[i].end_ms);
  }
}

TEST(Tones, BeepSoundsOnWhileTheProgramGoesOn) {
  const double beep_ms = tone_ms(128);
  EXPECT_NEAR(beep_ms, 219.7, 0.05);

  InputRig one("");
  one.screen.beep();
  EXPECT_EQ(one.now_ms(), 0);  // returns at once
  expect_tones(one, {{800, 128, 0, beep_ms}});

  // The second waits for the first to end, then sounds its own full length.
  InputRig two("");
  two.screen.beep();
  two.screen.beep();
  EXPECT_DOUBLE_EQ(two.now_ms(), beep_ms);
  expect_tones(two, {{800, 128, 0, beep_ms}, {800, 128, beep_ms, 2 * beep_ms}});
}

TEST(Tones, RefusalSoundIsTwoTonesBackToBack) {
  InputRig rig("{Up}{Enter}");
  EXPECT_EQ(rig.read_line(), Read{""});
  // The editing goes on once the second tone has started.
  EXPECT_DOUBLE_EQ(rig.now_ms(), tone_ms(32));
  expect_tones(rig, {{1000, 32, 0, tone_ms(32)}, {500, 32, tone_ms(32), 2 * tone_ms(32)}});
}

TEST(Tones, BreakCutsASoundingTone) {
  struct Case {
    std::string script;
    double end_ms;
  };
  const std::vector<Case> cases = {
      {"{Break}", 0},
      {"{Wait 100}{Break}", 100},
      {"{Wait 300}{Break}", tone_ms(128)},  // the tone had ended by itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    InputRig rig(c.script);
    rig.screen.beep();
    EXPECT_EQ(rig.read_key(), Read{"\x03"});
    expect_tones(rig, {{800, 128, 0, c.end_ms}});
  }
}

TEST(Tones, BreakPendingAtAToneStartEndsTheRun) {
  InputRig rig("");
  rig.screen.beep();
  rig.screen.on_break();  // cuts the first beep, and is found when the next one starts
  EXPECT_EQ(rig.read([&] {
    rig.screen.beep();
    return screen::Text("not reached");
  }),
            Read{pc::Halt::Cause::returned_to_system});
  EXPECT_EQ(rig.screen.run_state().end, screen::EndKind::break_key);
  EXPECT_EQ(rig.machine.status_byte(), 3);
  EXPECT_EQ(rig.text_at(4, 1, 7), "*Break*");
  expect_tones(rig, {{800, 128, 0, 0}});
}

TEST(Tones, ToneSoundingWhenAWaitingRunStopsKeepsItsLength) {
  InputRig rig("");
  rig.screen.beep();
  EXPECT_EQ(rig.read_key(), Read{pc::Halt::Cause::stopped_waiting});
  EXPECT_EQ(rig.now_ms(), 0);
  expect_tones(rig, {{800, 128, 0, tone_ms(128)}});
}

}  // namespace
