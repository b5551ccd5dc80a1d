/*
 * Runs the tool headless on scripted keys until it returns, then compares the text recovered from
 * the display adapter with what the screen should say. text_after does the whole run and hands
 * back one string per row. Those strings are indexed from 0, while rows_with_text numbers rows
 * from 1 and drops the empty ones.
 */
#include "host/web/screen_text.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/testing/help_page.hpp"
#include "host/headless/headless_frontend.hpp"
#include "preview/run_tool.hpp"

namespace host::web {
namespace {

std::vector<std::string> text_after(const char* keys) {
  pc::Machine machine(3);
  HeadlessFrontend frontend(machine, KeyScript(keys));
  machine.attach(frontend);
  screen::Screen screen(machine);
  preview::run_tool(screen);
  return screen_text(machine.adapter());
}

// The rows that hold text, counted from 1.
std::map<int, std::string> rows_with_text(const std::vector<std::string>& rows) {
  std::map<int, std::string> shown;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].empty()) shown[static_cast<int>(i) + 1] = rows[i];
  }
  return shown;
}

TEST(ScreenText, ReadsThePanelAndScoresOfTheGraphicsScreenAndNothingOfTheDrawings) {
  const std::map<int, std::string> panel{
      {2, " Current values:"},
      {3, "       Background color (0-15) : 8"},
      {4, "       Palette number (0,1)    : 1"},
      {5, "       Domino color  (1,2,3)   : 3"},
      {6, " Press:"},
      {8, "      Q to quit"},
      {9, "      R to enter new values"},
      {10, "      H for help"},
      {11, "    ?"},
  };
  std::map<int, std::string> board = rows_with_text(text_after(""));
  std::map<int, std::string> scores;
  // Row 11 is the last of the panel, so stray text below it fails the comparison of the scores and
  // not that of the panel.
  for (const auto& [row, text] : board) {
    if (row > 11) scores[row] = text;
  }
  // Erased in a pass of its own, since erasing a row while the loop above stands on it would
  // invalidate that loop's iterator.
  for (const auto& [row, text] : scores) board.erase(row);
  EXPECT_EQ(board, panel);
  // The score box's words and scores, beside the box of dominoes, which reads as blanks.
  EXPECT_EQ(scores, (std::map<int, std::string>{{16, "                         SCORE"},
                                                {17, "                        Me    0"},
                                                {18, "                        You   0"}}));
}

TEST(ScreenText, ReadsATypedValueAndTheFieldsMarker) {
  const auto rows = text_after("R12{Enter}1");
  // The background taken, the "Enter" marker moved on to the palette, its value being typed.
  EXPECT_EQ(rows[2], "       Background color (0-15) : 12");
  EXPECT_EQ(rows[3], " Enter Palette number (0,1)    : 1 ?");
}

TEST(ScreenText, ReadsTheHelpPageInTextMode) {
  const auto rows = text_after("H");
  // A mismatch must end the test here, because the loop indexes kHelpPage by the screen's rows.
  ASSERT_EQ(rows.size(), app::testing::kHelpPage.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::string want(app::testing::kHelpPage[i]);
    // Cuts the padding after the last non-blank. In a row of blanks only, find_last_not_of gives
    // npos, and npos + 1 wraps to 0, so the whole string goes.
    want.erase(want.find_last_not_of(' ') + 1);
    EXPECT_EQ(rows[i], want) << "row " << i + 1;
  }
}

}  // namespace
}  // namespace host::web
