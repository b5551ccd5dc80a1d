// Keys and tones through whole runs of the tool on the headless front-end.

#include <string>

#include <gtest/gtest.h>

#include "app/headless_session.hpp"
#include "host/key_script.hpp"
#include "pc/font.hpp"

namespace {

app::HeadlessSession run(const std::string& script) {
  return app::run_headless_session(host::KeyScript(std::string(script)), 3);
}

constexpr double kBeepMs = 128 * 2048.0 * 1000.0 / 1193180.0;

TEST(SessionInput, EndOfTheRunCutsASoundingBeep) {
  // x is no command: the prompt beeps and asks again; Q ends the run while the beep sounds.
  const auto session = run("xQ");
  ASSERT_EQ(session.dump["end"], "normal");
  const auto& tones = session.dump["tones"];
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_EQ(tones[0]["hz"], 800);
  EXPECT_EQ(tones[0]["units"], 128);
  const double start_ms = tones[0]["start_ms"];
  const double end_ms = tones[0]["end_ms"];
  EXPECT_LT(end_ms, start_ms + kBeepMs);
  EXPECT_DOUBLE_EQ(end_ms, session.dump["time_ms"].get<double>());

  // Stopped at the prompt instead, the beep keeps its full length.
  const auto waiting = run("x");
  ASSERT_EQ(waiting.dump["end"], "waiting");
  EXPECT_DOUBLE_EQ(waiting.dump["tones"][0]["end_ms"].get<double>(),
                   waiting.dump["tones"][0]["start_ms"].get<double>() + kBeepMs);
}

// Script keys are typed one at a time at key waits, so a script of any length types every
// key, though the keyboard's buffer holds only 15.
TEST(SessionInput, AScriptLongerThanTheKeyboardBufferTypesEveryKey) {
  const auto session = run(std::string(40, 'x') + "H");
  ASSERT_EQ(session.dump["end"], "waiting");
  EXPECT_EQ(session.dump["tones"].size(), 40u);  // a beep for each x
  EXPECT_EQ(session.dump["display_mode"], "text80");  // the help page
}

TEST(SessionInput, DumpAtAWaitingLineShowsNoCursorMark) {
  // R starts the entry: the background field's line waits at (3, 34), over the 8 of the
  // current value.
  const auto session = run("R");
  ASSERT_EQ(session.dump["end"], "waiting");
  EXPECT_EQ(session.dump["cursor"], nlohmann::json::array({3, 34}));
  const auto& pixels = session.dump["pixels"];
  const pc::Glyph& eight = pc::character_font()['8'];
  for (int dy = 0; dy < 8; ++dy) {
    const std::string row = pixels[16 + dy];
    for (int dx = 0; dx < 8; ++dx) {
      const bool lit = (eight[static_cast<std::size_t>(dy)] & (0x80 >> dx)) != 0;
      EXPECT_EQ(row[static_cast<std::size_t>(264 + dx)], lit ? '3' : '0')
          << "x " << 264 + dx << " y " << 16 + dy;
    }
  }
}

}  // namespace
