#include "pc/speaker.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace pc {
namespace {

// The record keeps the first and the last tones of a session of any length, in order, and
// counts those in between; a cut reaches the tone it cuts, wherever the record keeps it.
TEST(Speaker, TheRecordKeepsTheFirstAndLastTonesAndCountsTheRest) {
  constexpr std::size_t kFirst = Speaker::kFirstTonesKept;
  constexpr std::size_t kLast = Speaker::kLastTonesKept;
  const struct {
    std::size_t started;
  } cases[] = {{0}, {1}, {kFirst}, {kFirst + 1}, {kFirst + kLast}, {kFirst + kLast + 1},
               {kFirst + 3 * kLast + 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.started);
    Speaker speaker;
    speaker.keep_record(true);
    // Each tone numbered by its frequency, and cut half-way through by the next one's start.
    const MachineTime step = tone_length(10) / 2;
    for (std::size_t i = 0; i < c.started; ++i)
      speaker.start_tone(static_cast<int>(100 + i), 10, static_cast<MachineTime>(i) * step);
    const MachineTime end = static_cast<MachineTime>(c.started) * step;
    speaker.silence(end);

    const std::vector<Tone> kept = speaker.record();
    const std::size_t left_out = c.started > kFirst + kLast ? c.started - kFirst - kLast : 0;
    ASSERT_EQ(kept.size(), c.started - left_out);
    EXPECT_EQ(speaker.tones_left_out(), left_out);
    for (std::size_t k = 0; k < kept.size(); ++k) {
      const std::size_t i = k < kFirst ? k : k + left_out;
      ASSERT_EQ(kept[k].frequency_hz, static_cast<int>(100 + i)) << "kept tone " << k;
      ASSERT_EQ(kept[k].start, static_cast<MachineTime>(i) * step);
      ASSERT_EQ(kept[k].end, static_cast<MachineTime>(i + 1) * step);
    }
    if (!kept.empty()) {
      EXPECT_EQ(kept.back().end, end);
    }
  }
}

TEST(Speaker, NoRecordIsKeptUnlessAskedFor) {
  Speaker speaker;
  for (int i = 0; i < 100; ++i)
    speaker.start_tone(800, 10, i * tone_length(10));
  EXPECT_TRUE(speaker.record().empty());
  EXPECT_EQ(speaker.tones_left_out(), 0u);
}

}  // namespace
}  // namespace pc
