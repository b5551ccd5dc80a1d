// The strokes as a monitor shows them, and APCA's lightness contrast beside WCAG 2's ratio.

#include "sheet/strokes.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "sheet/contact_sheet.hpp"
#include "sheet/legibility.hpp"

namespace sheet {
namespace {

using pc::CardRevision;
using pc::MonitorKind;

const ContactSheet& sheet() {
  static const ContactSheet made = make_contact_sheet(3);
  return made;
}

TEST(Apca, MatchesThePublishedReferenceValues) {
  const struct {
    pc::Rgb text, background;
    double lc;
  } cases[] = {
      {{0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}, 106.04},
      {{0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0x00}, -107.88},
      {{0x88, 0x88, 0x88}, {0xFF, 0xFF, 0xFF}, 63.06},
      {{0xAA, 0xAA, 0xAA}, {0x00, 0x00, 0x00}, -56.24},
      {{0x55, 0xFF, 0xFF}, {0x55, 0x55, 0x55}, -76.23},
      {{0xFF, 0xFF, 0x55}, {0x00, 0x00, 0xAA}, -95.53},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(apca_contrast(c.text, c.background), c.lc, 0.005)
        << int(c.text.r) << " on " << int(c.background.r);
  }
  // Too close to tell, and below the low clip either way: no contrast at all.
  EXPECT_EQ(apca_contrast(pc::Rgb{0x55, 0x55, 0x55}, pc::Rgb{0x55, 0x55, 0x55}), 0.0);
  EXPECT_EQ(apca_contrast(pc::Rgb{0x50, 0x50, 0x50}, pc::Rgb{0x55, 0x55, 0x55}), 0.0);
  // Light grey on black passes WCAG 2 at 9:1, and is below APCA's 60 for body text.
  EXPECT_GT(contrast_ratio(pc::Rgb{0xAA, 0xAA, 0xAA}, pc::Rgb{0, 0, 0}), 9.0);
}

// On an RGBI monitor every pixel of an element shows one colour: as shown its contrast is
// the solid area's, and its lines are all lost or none.
TEST(Strokes, OnRgbiMonitorsAreTheSolidFiguresAndLostWhollyOrNotAtAll) {
  for (const MonitorKind kind : {MonitorKind::rgbi, MonitorKind::ibm_5153, MonitorKind::no_brown}) {
    SCOPED_TRACE(std::string(pc::monitor_name(kind)));
    const std::vector<SheetRecord> records = records_on(sheet(), pc::Monitor(kind));
    ASSERT_EQ(records.size(), 96u);
    for (const SheetRecord& r : records) {
      SCOPED_TRACE(entry_keys(r.setting));
      const struct {
        const char* what;
        const StrokeContrast& shown;
        double solid;
        pc::Rgb color;
      } elements[] = {{"frame", r.strokes.frame, r.frame_contrast, r.frame},
                      {"dominoes", r.strokes.domino, r.domino_contrast, r.domino},
                      {"text", r.strokes.text, r.text_contrast, r.text}};
      for (const auto& e : elements) {
        SCOPED_TRACE(e.what);
        EXPECT_NEAR(e.shown.shown, e.solid, 1e-12);
        EXPECT_EQ(e.shown.lost, e.solid < 1.5 ? 100.0 : 0.0);
        EXPECT_NEAR(e.shown.apca, std::abs(apca_contrast(e.color, r.background)), 1e-9);
      }
    }
  }
}

// A screen of pixel values drawn from rectangles, corners inclusive.
struct Board {
  PixelValues values = PixelValues(kBoardWidth * kBoardHeight, 0);
  Board& box(int x0, int y0, int x1, int y1, std::uint8_t value) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        values[static_cast<std::size_t>(y * kBoardWidth + x)] = value;
    return *this;
  }
};

// A composite monitor spreads each dot over its neighbours: a one-pixel line at a phase
// where both its dots fall in the carrier's low half vanishes, while the same colour in a
// wide area keeps its solid contrast. Light cyan on gray (the start-up's frame on the old
// card) at an even column is such a line.
TEST(Strokes, AOnePixelLineOnACompositeMonitorVanishesWhereAWideOneStays) {
  const pc::ColorSelect start_up{0x08 | 0x10 | 0x20};  // gray, bright set of palette 1
  const pc::Monitor composite(MonitorKind::composite, CardRevision::old_card);
  const pc::Rgb gray = composite.solid(8), cyan = composite.solid(11);
  const double solid = contrast_ratio(cyan, gray);
  ASSERT_GT(solid, 3.0);

  const Board thin = Board().box(20, 20, 20, 60, 1);
  const Board wide = Board().box(20, 20, 60, 60, 1);
  const BoardStrokes on_thin =
      measure_strokes(thin.values, shown_picture(thin.values, start_up, composite));
  const BoardStrokes on_wide =
      measure_strokes(wide.values, shown_picture(wide.values, start_up, composite));
  EXPECT_LT(on_thin.frame.shown, 1.5);
  EXPECT_EQ(on_thin.frame.lost, 100.0);
  // The wide one loses only its edges.
  EXPECT_GT(on_wide.frame.shown, 2.0);
  EXPECT_LT(on_wide.frame.lost, 10.0);
  // On an RGBI monitor both are the solid figure.
  const BoardStrokes rgbi =
      measure_strokes(thin.values, shown_picture(thin.values, start_up, pc::Monitor()));
  EXPECT_NEAR(rgbi.frame.shown, contrast_ratio(pc::kColors[11], pc::kColors[8]), 1e-12);
  // Nothing of the other elements is on the screen: they measure 1, nothing lost.
  EXPECT_EQ(on_thin.text.shown, 1.0);
  EXPECT_EQ(on_thin.domino.lost, 0.0);
}

// Which pixels belong to which element, and which ground each is measured against: inside
// the domino box every pixel not the background is a domino's, whatever its value; outside
// it value 1 is the frame and value 3 the text. A ground pixel is a background pixel
// beside an element's pixel, across a side or a corner.
TEST(Strokes, EachElementIsItsPixelsAgainstTheBackgroundAroundThem) {
  // Background 0 black, palette 1's normal set: 1 cyan, 2 magenta, 3 white (#AAAAAA).
  const pc::ColorSelect colors{0x20};
  const Board board = Board()
                          .box(100, 150, 100, 150, 3)    // a domino's pixel
                          .box(10, 10, 12, 12, 2)        // value 2 outside: no element
                          .box(11, 11, 11, 11, 3)        // text inside it: no ground
                          .box(200, 20, 200, 20, 1);     // a frame pixel
  const BoardStrokes strokes =
      measure_strokes(board.values, shown_picture(board.values, colors, pc::Monitor()));
  EXPECT_NEAR(strokes.domino.shown, contrast_ratio(pc::kColors[7], pc::kColors[0]), 1e-12);
  EXPECT_EQ(strokes.text.shown, 1.0);              // no ground: nothing measured
  EXPECT_NEAR(strokes.frame.shown, contrast_ratio(pc::kColors[3], pc::kColors[0]), 1e-12);
  EXPECT_NEAR(strokes.domino.apca, 56.24, 0.005);  // APCA's light grey on black
  EXPECT_THROW(measure_strokes(PixelValues(10), pc::Image{}), std::invalid_argument);
}

// The start-up setting on the old card's composite screen: readable by its solid colours,
// yet its frame's vertical lines vanish and the dominoes' lines lose much of their contrast.
TEST(Strokes, TheStartUpOnTheOldCardsCompositeScreenLosesItsFramesLines) {
  const std::vector<SheetRecord> records =
      records_on(sheet(), pc::Monitor(MonitorKind::composite, CardRevision::old_card));
  const SheetRecord& start = records[8 * 6 + 3 + 2];
  ASSERT_EQ(start.setting, (Setting{8, 1, 3}));
  EXPECT_EQ(start.grade, Grade::readable);
  EXPECT_GT(start.domino_contrast, 9.0);
  EXPECT_LT(start.strokes.domino.shown, start.domino_contrast / 2);
  EXPECT_LT(start.strokes.text.shown, start.text_contrast / 1.5);
  EXPECT_GT(start.strokes.frame.lost, 20.0);
  EXPECT_LT(start.strokes.text.apca, std::abs(apca_contrast(start.text, start.background)));
}

}  // namespace
}  // namespace sheet
