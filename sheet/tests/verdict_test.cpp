// The verdict in words, and the live one for a setting the tool holds: the sheet's own
// record for it, on the monitor that shows it.

#include "sheet/verdict.hpp"

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace sheet {
namespace {

using pc::CardRevision;
using pc::MonitorKind;

TEST(Verdict, TheLiveRecordIsTheSheetsForEverySettingOnEveryMonitor) {
  const ContactSheet made = make_contact_sheet(3);
  LiveVerdict live;
  for (const pc::Monitor& monitor :
       {pc::Monitor(), pc::Monitor(MonitorKind::composite, CardRevision::old_card),
        pc::Monitor(MonitorKind::amber, CardRevision::new_card)}) {
    const std::vector<SheetRecord> records = records_on(made, monitor);
    for (const SheetRecord& expected : records) {
      SCOPED_TRACE(entry_keys(expected.setting) + " on " + monitor_label(monitor));
      const SheetRecord* got = live.record(expected.setting, monitor);
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(got->grade, expected.grade);
      EXPECT_EQ(got->text_contrast, expected.text_contrast);
      EXPECT_EQ(got->strokes.domino.shown, expected.strokes.domino.shown);
      EXPECT_EQ(got->strokes.text.lost, expected.strokes.text.lost);
      EXPECT_EQ(got->strokes.text.apca, expected.strokes.text.apca);
      EXPECT_EQ(verdict_line(*got), verdict_line(expected));
    }
  }
  // Before start-up has set a setting there is none.
  EXPECT_EQ(live.record({0, 0, 0}, pc::Monitor()), nullptr);
  EXPECT_EQ(live.line({16, 0, 1}, pc::Monitor()), "");
}

TEST(Verdict, LinesSayTheGradeTheRatiosTheirLcAndTheLinesLost) {
  LiveVerdict live;
  const struct {
    Setting setting;
    pc::Monitor monitor;
    std::string line, colors;
  } cases[] = {
      {{8, 1, 3},
       {},
       "8,1,3 on RGBI: readable (text 7.5 Lc 91, dominoes 7.5 Lc 91)",
       "#555555 #55FFFF #FF55FF #FFFFFF"},
      {{1, 0, 3},
       pc::Monitor(MonitorKind::composite, CardRevision::old_card),
       "1,0,3 on composite, old card: illegible (text 1.1 Lc 0, dominoes 1.1 Lc 0); lines "
       "lost: text 44%, dominoes 74%",
       "#583CDC #209000 #9E2D57 #586A00"},
      // The knobs turned are named beside the monitor; the colours are those they give
      // (half the contrast: 55 to 2B, FF to 80).
      {{8, 1, 3},
       pc::Monitor(MonitorKind::rgbi, CardRevision::new_card, pc::Knobs{0, 100, 50, 0}),
       "8,1,3 on RGBI (contrast 50): poor (text 3.6 Lc 31, dominoes 3.6 Lc 31)",
       "#2B2B2B #2B8080 #802B80 #808080"},
      {{12, 0, 2},
       {},
       "12,0,2 on RGBI: illegible (text 2.9 Lc 58, dominoes 1.0 Lc 0); lines lost: dominoes "
       "100%",
       "#FF5555 #55FF55 #FF5555 #FFFF55"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const SheetRecord* record = live.record(c.setting, c.monitor);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(verdict_line(*record), c.line);
    EXPECT_EQ(live.line(c.setting, c.monitor), c.line);
    EXPECT_EQ(colors_text(*record), c.colors);
  }
}

TEST(Verdict, NumbersAreWrittenAsPrintfWritesThemToAFewDecimals) {
  std::vector<double> values = {0.0,    -0.0,  0.5,   1.5,    2.5,    -2.5,   0.25,  0.35,
                                0.05,   0.45,  -0.4,  -0.04,  7.45,   7.55,   20.95, 99.5,
                                100.5,  1e-30, 5e-324, 1e15,  123456789.125, 9007199254740993.0,
                                1e20,   1e300, -1e300, 0.0005, 0.0015};
  std::mt19937_64 random(7);
  for (int i = 0; i < 5000; ++i) {
    // Halves, quarters and eighths, where the rounding ties, and values of every kind.
    values.push_back(static_cast<double>(random() % 4000) / 8 - 250);
    values.push_back(std::ldexp(static_cast<double>(random() % (1u << 30)), -static_cast<int>(random() % 40)));
  }
  for (const double value : values) {
    for (int places = 0; places <= 3; ++places) {
      char expected[400];
      std::snprintf(expected, sizeof expected, "%.*f", places, value);
      ASSERT_EQ(fixed_text(value, places), expected) << value << " to " << places;
    }
  }
}

}  // namespace
}  // namespace sheet
