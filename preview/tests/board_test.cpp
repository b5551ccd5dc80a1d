// The board and the panel as the whole tool draws them, read back from the dump.

#include <gtest/gtest.h>

#include <string>

#include "app/testing/screen_view.hpp"
#include "preview/tests/board_picture.hpp"

namespace preview::testing {
namespace {

using app::testing::cursor;
using app::testing::first_difference;
using app::testing::Json;
using app::testing::run_keys;
using app::testing::ScreenView;

constexpr int kDominoValue = 3;

TEST(StartUp, DrawsTheBoardPixelForPixel) {
  const Json dump = run_keys("");
  const ScreenView screen(dump);
  ASSERT_TRUE(screen.graphics());

  const Picture expected = board_picture(screen.font(), kDominoValue);
  EXPECT_EQ(first_difference(expected, screen.picture()), std::nullopt);

  EXPECT_EQ(dump["screen_background"], 8);
  EXPECT_EQ(dump["screen_palette"], 1);
  EXPECT_EQ(dump["bright_colors"], true);
}

TEST(StartUp, LeavesTheUnusedPlacesOfThePositionTableEmpty) {
  const ScreenView screen(run_keys(""));
  for (const auto& [x, y] : kEmptyPlaces)
    EXPECT_EQ(screen.picture().count(x, y, x + 22, y + 11, kDominoValue), 0) << x << ", " << y;
}

TEST(StartUp, ShowsThePanelAndWaitsAtTheCommandPrompt) {
  const Json dump = run_keys("");
  const ScreenView screen(dump);
  EXPECT_EQ(screen.row_text(2, 2, 15), "Current values:");
  // The labels end in a blank at column 33, where the values start: 8, 1 and 3 at 34.
  EXPECT_EQ(screen.row_text(3, 8, 28), "Background color (0-15) : 8 ");
  EXPECT_EQ(screen.row_text(4, 8, 28), "Palette number (0,1)    : 1 ");
  EXPECT_EQ(screen.row_text(5, 8, 28), "Domino color  (1,2,3)   : 3 ");
  for (int row = 3; row <= 5; ++row)
    EXPECT_EQ(screen.row_text(row, 2, 6), "      ") << "row " << row;
  EXPECT_EQ(screen.row_text(6, 2, 7), "Press: ");
  EXPECT_EQ(screen.row_text(8, 2, 14), "     Q to quit");
  EXPECT_EQ(screen.row_text(9, 2, 26), "     R to enter new values");
  EXPECT_EQ(screen.row_text(10, 2, 15), "     H for help");
  EXPECT_EQ(screen.row_text(11, 2, 5), "   ? ");
  EXPECT_EQ(screen.row_text(16, 26, 5), "SCORE");
  EXPECT_EQ(screen.row_text(17, 25, 7), "Me    0");
  EXPECT_EQ(screen.row_text(18, 25, 7), "You   0");

  EXPECT_EQ(cursor(dump), std::pair(11, 6));
  EXPECT_EQ(dump["display_mode"], "graphics");
  EXPECT_EQ(dump["bios_mode"], 4);
  EXPECT_EQ(dump["text_width"], 40);
  EXPECT_EQ(dump["end"], "waiting");
  EXPECT_TRUE(dump["tones"].empty());
}

// An entry redraws the dominoes only when their colour on the screen changes. V puts the
// domino colour back to 3 without drawing, so the next entry draws them in 3 even when
// it keeps that colour.
TEST(Board, RedrawsTheDominoesOnlyWhenTheirColorChanged) {
  struct Case {
    const char* keys;
    int domino_value;  // in which value the dominoes stand on the screen
    PanelShows panel;
  };
  constexpr auto kAfterEntry = PanelShows::Title::blanked_after_entry;
  const Case cases[] = {
      {"R{Enter}{Enter}{Enter}", 3, {}},
      {"R{Enter}{Enter}2{Enter}", 2, {8, 1, 2}},
      {"R{Enter}{Enter}2{Enter}VR{Enter}{Enter}{Enter}", 3, {}},
      {"R{Enter}{Enter}2{Enter}VR{Enter}{Enter}3{Enter}", 3, {}},
      {"R{Enter}{Enter}2{Enter}VR{Enter}{Enter}1{Enter}", 1, {8, 1, 1}},
      // The help page clears the screen, and the board after it is drawn whole.
      {"R{Enter}{Enter}2{Enter}VHx", 3, {8, 1, 3, kAfterEntry}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const Json dump = run_keys(c.keys);
    const ScreenView screen(dump);
    ASSERT_TRUE(screen.graphics());
    const Picture expected = board_picture(screen.font(), c.domino_value, c.panel);
    EXPECT_EQ(first_difference(expected, screen.picture()), std::nullopt);
    // The board's colours were set again (after V they were black and the normal set).
    EXPECT_EQ(dump["screen_background"], 8);
    EXPECT_EQ(dump["bright_colors"], true);
    EXPECT_EQ(cursor(dump), std::pair(11, 6));
  }
}

// Rejected lines scroll the board up; an entry that keeps the domino colour then redraws
// frame, boxes and scores in place but leaves the dominoes as the scroll left them.
TEST(Board, AnEntryKeepingTheColorDoesNotRedrawTheDominoes) {
  std::string rejections;
  for (int i = 0; i < 12; ++i)
    rejections += "1,2{Enter}";
  const struct {
    std::string keys;
    int value;         // the pixel value of the dominoes' outlines
    int top_edge_lit;  // how many of the 12 pixels of domino 1's top left edge hold it
  } cases[] = {
      {"R" + rejections + "{Enter}{Enter}{Enter}", 3, 2},
      {"R" + rejections + "{Enter}{Enter}2{Enter}", 2, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const ScreenView screen(run_keys(c.keys));
    ASSERT_TRUE(screen.graphics());
    EXPECT_EQ(screen.picture().count(56, 119, 67, 119, c.value), c.top_edge_lit);
    // The frame and the domino box are whole again either way.
    EXPECT_EQ(screen.picture().count(52, 115, 138, 115, 1), 87);
    EXPECT_EQ(screen.picture().count(0, 199, 319, 199, 1), 320);
  }
}

// An entry of new colours draws the board in them: the background and palette at once,
// the dominoes in the new pixel value, and frame, boxes and text in the values they had.
TEST(Board, ShowsANewBackgroundPaletteAndDominoColor) {
  const Json dump = run_keys("R5{Enter}0{Enter}2{Enter}");
  const ScreenView screen(dump);
  const Picture expected = board_picture(screen.font(), 2, {5, 0, 2});
  EXPECT_EQ(first_difference(expected, screen.picture()), std::nullopt);
  EXPECT_EQ(dump["screen_background"], 5);
  EXPECT_EQ(dump["screen_palette"], 0);
  EXPECT_EQ(dump["bright_colors"], false);
}

}  // namespace
}  // namespace preview::testing
