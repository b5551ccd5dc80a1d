// The command keys V, H and Q: the visibility reset, the help page and the way out.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/testing/help_page.hpp"
#include "app/testing/screen_view.hpp"
#include "pc/colors.hpp"
#include "preview/tests/board_picture.hpp"

namespace preview::testing {
namespace {

using app::testing::cursor;
using app::testing::first_difference;
using app::testing::Json;
using app::testing::run_keys;
using app::testing::ScreenView;

constexpr auto kAfterEntry = PanelShows::Title::blanked_after_entry;

std::array<std::string, 3> shown_values(const ScreenView& screen) {
  return {screen.row_text(3, 33, 3), screen.row_text(4, 33, 3), screen.row_text(5, 33, 3)};
}

TEST(VisibilityReset, BlackensTheBackgroundAndKeepsThePicture) {
  const std::string entry = "R5{Enter}0{Enter}2{Enter}";
  const Json before = run_keys(entry);
  const auto session = app::run_headless_session(host::KeyScript(std::string(entry + "V")), 3);
  const Json& after = session.dump;

  EXPECT_EQ(after["pixels"], before["pixels"]);
  EXPECT_EQ(after["screen_background"], 0);
  EXPECT_EQ(after["bright_colors"], false);
  EXPECT_EQ(after["screen_palette"], 0);  // V leaves the palette in force alone
  EXPECT_EQ(shown_values(ScreenView(after)), (std::array<std::string, 3>{" 5 ", " 0 ", " 2 "}));
  EXPECT_EQ(cursor(after), std::pair(11, 6));

  // On the screen: black, with the frame green, the dominoes red and the text brown.
  EXPECT_EQ(session.picture.at(100, 50), pc::kColors[0]);
  EXPECT_EQ(session.picture.at(0, 0), pc::kColors[2]);
  EXPECT_EQ(session.picture.at(56, 119), pc::kColors[4]);
  const ScreenView screen(after);
  for (int y = 120; y < 128; ++y) {  // the cell of the S of "SCORE"
    for (int x = 200; x < 208; ++x) {
      if (screen.pixel(x, y) == 3) {
        EXPECT_EQ(session.picture.at(x, y), pc::kColors[6]);
      }
    }
  }
}

// The reset sets palette 1 and domino colour 3 without showing them; the next entry
// shows them at its fields.
TEST(VisibilityReset, TheNextEntryShowsPalette1AndDominoColor3) {
  const std::string keys = "R5{Enter}0{Enter}2{Enter}VR";
  struct Case {
    std::string more;
    std::string shown_at_field;
    int row;
  };
  for (const Case& c :
       {Case{"", " 5 ", 3}, Case{"{Enter}", " 1 ", 4}, Case{"{Enter}{Enter}", " 3 ", 5}}) {
    SCOPED_TRACE(c.more);
    const Json dump = run_keys(keys + c.more);
    EXPECT_EQ(cursor(dump), std::pair(c.row, 34));
    EXPECT_EQ(ScreenView(dump).row_text(c.row, 33, 3), c.shown_at_field);
  }
  const Json done = run_keys(keys + "{Enter}{Enter}{Enter}");
  EXPECT_EQ(done["screen_background"], 5);
  EXPECT_EQ(done["screen_palette"], 1);
  EXPECT_EQ(shown_values(ScreenView(done)), (std::array<std::string, 3>{" 5 ", " 1 ", " 3 "}));
}

// With the background at 8 the reset still gives a black background, and no error.
TEST(VisibilityReset, WorksFromAGrayBackground) {
  const Json dump = run_keys("V");
  EXPECT_EQ(dump["end"], "waiting");
  EXPECT_EQ(dump["screen_background"], 0);
  EXPECT_EQ(dump["bright_colors"], false);
  EXPECT_EQ(dump["screen_palette"], 1);
  EXPECT_TRUE(dump["tones"].empty());
  const ScreenView screen(dump);
  EXPECT_EQ(first_difference(board_picture(screen.font(), 3), screen.picture()), std::nullopt);

  const Json redrawn = run_keys("vR{Enter}{Enter}{Enter}");
  EXPECT_EQ(redrawn["screen_background"], 8);
  EXPECT_EQ(redrawn["bright_colors"], true);
}

void expect_help_page(const Json& dump) {
  EXPECT_EQ(dump["display_mode"], "text80");
  EXPECT_EQ(dump["bios_mode"], 2);
  EXPECT_EQ(dump["text_width"], 80);
  EXPECT_EQ(dump["border_color"], 1);
  EXPECT_EQ(cursor(dump), std::pair(25, 26));
  const ScreenView screen(dump);
  for (int row = 1; row <= 25; ++row) {
    std::string line(app::testing::kHelpPage[row - 1]);
    line.resize(80, ' ');
    EXPECT_EQ(screen.row_text(row), line) << "row " << row;
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(screen.attribute_at(row, column), 0x1F) << row << ", " << column;
  }
}

TEST(HelpPage, ShowsItsLinesInWhiteOnBlue) {
  for (const char* keys : {"H", "h", "R{Enter}{Enter}{Enter}H"}) {
    SCOPED_TRACE(keys);
    const Json dump = run_keys(keys);
    expect_help_page(dump);
    EXPECT_EQ(dump["end"], "waiting");
  }
}

// Any key ends the help page, also a key that types nothing or a command key (the key is
// not looked at), and the board and panel come back drawn afresh.
TEST(HelpPage, AnyKeyBringsBackTheBoard) {
  for (const char* key :
       {"x", " ", "{Enter}", "{Esc}", "{F1}", "{Left}", "{Del}", "{Break}", "Q", "V", "H", "R"}) {
    SCOPED_TRACE(key);
    const Json dump = run_keys(std::string("H") + key);
    ASSERT_EQ(dump["display_mode"], "graphics");
    const ScreenView screen(dump);
    EXPECT_EQ(first_difference(board_picture(screen.font(), 3), screen.picture()), std::nullopt);
    EXPECT_EQ(dump["screen_background"], 8);
    EXPECT_EQ(dump["bright_colors"], true);
    EXPECT_EQ(cursor(dump), std::pair(11, 6));
    EXPECT_TRUE(dump["tones"].empty());
  }
}

// Once R has been used the panel after the help page has no title and "Enter" before the
// domino colour.
TEST(HelpPage, AfterAnEntryThePanelComesBackWithoutItsTitle) {
  const Json dump = run_keys("R3{Enter}{Enter}{Enter}Hx");
  const ScreenView screen(dump);
  const Picture expected = board_picture(screen.font(), 3, {3, 1, 3, kAfterEntry});
  EXPECT_EQ(first_difference(expected, screen.picture()), std::nullopt);
  EXPECT_EQ(screen.row_text(2, 2, 16), std::string(16, ' '));
  EXPECT_EQ(screen.row_text(5, 2, 5), "Enter");
}

// Q leaves an empty white-on-black text screen and, when the tool was launched in
// another mode than its own 80-column one, that mode again.
TEST(Quit, LeavesAnEmptyTextScreenInTheLaunchMode) {
  struct Case {
    const char* keys;
    int launch_mode;
    int bios_mode;
    const char* display_mode;
    int columns;
    std::pair<int, int> cursor;
  };
  const Case cases[] = {
      {"Q", 3, 3, "launch", 80, {1, 1}},
      {"q", 3, 3, "launch", 80, {1, 1}},
      {"Q", 2, 2, "text80", 80, {2, 1}},
      {"Q", 4, 0, "launch", 40, {1, 1}},
      {"R5{Enter}0{Enter}2{Enter}VHxQ", 3, 3, "launch", 80, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " launched in mode " + std::to_string(c.launch_mode));
    const Json dump = run_keys(c.keys, static_cast<std::uint8_t>(c.launch_mode));
    EXPECT_EQ(dump["end"], "normal");
    EXPECT_EQ(dump["completion_code"], 0);
    EXPECT_EQ(dump["bios_mode"], c.bios_mode);
    EXPECT_EQ(dump["display_mode"], c.display_mode);
    EXPECT_EQ(dump["text_width"], c.columns);
    EXPECT_EQ(cursor(dump), c.cursor);
    EXPECT_EQ(dump["cursor_visible"], true);
    EXPECT_EQ(dump["border_color"], 0);
    const ScreenView screen(dump);
    ASSERT_FALSE(screen.graphics());
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(screen.row_text(row), std::string(static_cast<std::size_t>(c.columns), ' '));
      for (int column = 1; column <= c.columns; ++column)
        ASSERT_EQ(screen.attribute_at(row, column), 0x07) << row << ", " << column;
    }
  }
}

}  // namespace
}  // namespace preview::testing
