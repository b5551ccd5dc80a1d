// The settings panel's value entry and the command prompt, driven by typed keys.

#include <gtest/gtest.h>

#include <array>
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
using app::testing::tone_count;

constexpr int kBeepHz = 800;
constexpr int kPromptRow = 11;

// Where the run waits: at a field (its row, with the "?" marker at column 36 and the
// typing position at column 34) or at the command prompt.
int waiting_row(const Json& dump) {
  const auto [row, column] = cursor(dump);
  const ScreenView screen(dump);
  if (column == 34 && row >= 3 && row <= 5 && screen.char_at(row, 36) == '?') return row;
  if (std::pair(row, column) == std::pair(kPromptRow, 6) && screen.char_at(kPromptRow, 5) == '?')
    return kPromptRow;
  return 0;
}

// What the panel shows at columns 33 to 35 of the three field rows.
std::array<std::string, 3> shown_values(const Json& dump) {
  const ScreenView screen(dump);
  return {screen.row_text(3, 33, 3), screen.row_text(4, 33, 3), screen.row_text(5, 33, 3)};
}

TEST(Entry, WalksTheFieldsWithTheEnterMarker) {
  struct Case {
    const char* keys;
    int asked_row;
  };
  for (const Case& c : {Case{"R", 3}, Case{"R{Enter}", 4}, Case{"R{Enter}{Enter}", 5}}) {
    SCOPED_TRACE(c.keys);
    const Json dump = run_keys(c.keys);
    const ScreenView screen(dump);
    EXPECT_EQ(waiting_row(dump), c.asked_row);
    EXPECT_EQ(screen.row_text(2, 2, 16), std::string(16, ' '));  // the title is blanked
    for (int row = 3; row <= 5; ++row)
      EXPECT_EQ(screen.row_text(row, 2, 5), row == c.asked_row ? "Enter" : "     ");
    EXPECT_EQ(screen.char_at(kPromptRow, 5), ' ');
    EXPECT_EQ(shown_values(dump), (std::array<std::string, 3>{" 8 ", " 1 ", " 3 "}));
  }
}

TEST(Entry, ThreeEmptyLinesChangeNothing) {
  const Json dump = run_keys("R{Enter}{Enter}{Enter}");
  const ScreenView screen(dump);
  // Title back, markers gone, values written again, the board and the prompt as at start.
  EXPECT_EQ(first_difference(board_picture(screen.font(), 3), screen.picture()), std::nullopt);
  EXPECT_EQ(waiting_row(dump), kPromptRow);
  EXPECT_TRUE(dump["tones"].empty());
}

// Each typed line is judged at its field: refused with a beep and asked again, or taken.
TEST(Entry, AcceptsOrRefusesEachFieldsValues) {
  struct Case {
    const char* keys;
    int beeps;
    int asked_row;  // where the run waits afterwards
    std::array<std::string, 3> shown;
  };
  const Case cases[] = {
      {"R16{Enter}", 1, 3, {" 8 ", " 1 ", " 3 "}},
      {"R15{Enter}", 0, 4, {" 15", " 1 ", " 3 "}},
      {"R{Enter}2{Enter}", 1, 4, {" 8 ", " 1 ", " 3 "}},
      {"R{Enter}0{Enter}", 0, 5, {" 8 ", " 0 ", " 3 "}},
      {"R{Enter}{Enter}0{Enter}", 1, 5, {" 8 ", " 1 ", " 3 "}},
      {"R{Enter}{Enter}4{Enter}", 1, 5, {" 8 ", " 1 ", " 3 "}},
      {"R{Enter}{Enter}1{Enter}", 0, kPromptRow, {" 8 ", " 1 ", " 1 "}},
      // Real values round to the nearest integer, halves away from zero.
      {"R7.5{Enter}", 0, 4, {" 8 ", " 1 ", " 3 "}},
      {"R6.5{Enter}", 0, 4, {" 7 ", " 1 ", " 3 "}},
      {"R-0.4{Enter}", 0, 4, {" 0 ", " 1 ", " 3 "}},
      {"R-0.5{Enter}", 1, 3, {" 8 ", " 1 ", " 3 "}},
      // Too large for an integer: refused like any value out of range, and the run goes on.
      {"R32768{Enter}", 1, 3, {" 8 ", " 1 ", " 3 "}},
      {"R1e39{Enter}", 1, 3, {" 8 ", " 1 ", " 3 "}},
      {"R1e39{Enter}32768{Enter}5{Enter}", 2, 4, {" 5 ", " 1 ", " 3 "}},
      // Blanks around a number are dropped; text that is no number reads as 0.
      {"R  12  {Enter}", 0, 4, {" 12", " 1 ", " 3 "}},
      {"Rabc{Enter}", 0, 4, {" 0 ", " 1 ", " 3 "}},
      {"R{Enter}{Enter}abc{Enter}", 1, 5, {" 8 ", " 1 ", " 3 "}},
      // A line the line editor refuses is typed again below; the panel takes the new one.
      {"R1,2{Enter}2{Enter}", 0, 4, {" 2 ", " 1 ", " 3 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const Json dump = run_keys(c.keys);
    EXPECT_EQ(dump["end"], "waiting");
    EXPECT_EQ(tone_count(dump, kBeepHz), c.beeps);
    EXPECT_EQ(dump["tones"].size(), static_cast<std::size_t>(c.beeps));
    EXPECT_EQ(waiting_row(dump), c.asked_row);
    EXPECT_EQ(shown_values(dump), c.shown);
  }
}

TEST(Entry, AWholeEntrySetsTheColors) {
  const Json dump = run_keys("R15{Enter}0{Enter}1{Enter}");
  EXPECT_EQ(dump["screen_background"], 15);
  EXPECT_EQ(dump["screen_palette"], 0);
  EXPECT_EQ(dump["bright_colors"], true);
  EXPECT_EQ(shown_values(dump), (std::array<std::string, 3>{" 15", " 0 ", " 1 "}));
  const ScreenView screen(dump);
  EXPECT_EQ(screen.row_text(2, 2, 15), "Current values:");
  EXPECT_EQ(waiting_row(dump), kPromptRow);
}

TEST(Entry, AShorterValueOverAnOldOneLeavesNoStrayDigit) {
  const Json dump = run_keys("R12{Enter}{Enter}{Enter}R7{Enter}{Enter}{Enter}");
  const ScreenView screen(dump);
  EXPECT_EQ(screen.row_text(3, 33, 7), " 7     ");
  EXPECT_EQ(dump["screen_background"], 7);
  EXPECT_EQ(dump["bright_colors"], false);
}

TEST(Entry, ALineWithTwoItemsIsTypedAgainBelowTheField) {
  const Json dump = run_keys("R1,2{Enter}");
  const ScreenView screen(dump);
  EXPECT_EQ(screen.row_text(4, 1, 16), "?Redo from start");
  EXPECT_EQ(cursor(dump), std::pair(5, 1));
  EXPECT_TRUE(dump["tones"].empty());
  EXPECT_EQ(dump["end"], "waiting");
}

// A command key typed as a field's whole line acts as at the command prompt; blanks
// around it are dropped, but a quoted "Q " or qq is a number, 0.
TEST(Entry, ACommandKeyTypedAsALineActsAsTheKey) {
  enum class Then { quits, shows_help, resets_colors, reads_zero };
  struct Case {
    const char* keys;
    Then then;
  };
  const Case cases[] = {
      {"R q {Enter}", Then::quits},
      {"R{Enter}  Q{Enter}", Then::quits},
      {"R{Enter}{Enter}q  {Enter}", Then::quits},
      {"R h {Enter}", Then::shows_help},
      {"R{Enter}H {Enter}", Then::shows_help},
      {"R{Enter}{Enter} h{Enter}", Then::shows_help},
      {"R v {Enter}", Then::resets_colors},
      {"R{Enter} V{Enter}", Then::resets_colors},
      {"R{Enter}{Enter}v {Enter}", Then::resets_colors},
      {"R\"Q \"{Enter}", Then::reads_zero},
      {"Rqq{Enter}", Then::reads_zero},
      {"R \"q\"{Enter}", Then::quits},  // quotes alone keep no blank: the text is q
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const Json dump = run_keys(c.keys);
    switch (c.then) {
      case Then::quits:
        EXPECT_EQ(dump["end"], "normal");
        EXPECT_EQ(dump["bios_mode"], 3);
        break;
      case Then::shows_help: {
        EXPECT_EQ(dump["display_mode"], "text80");
        const ScreenView screen(dump);
        EXPECT_EQ(screen.row_text(25, 1, 25), "Press any key to continue");
        break;
      }
      case Then::resets_colors:
        EXPECT_EQ(dump["screen_background"], 0);
        EXPECT_EQ(dump["bright_colors"], false);
        EXPECT_EQ(waiting_row(dump), kPromptRow);
        break;
      case Then::reads_zero:
        EXPECT_EQ(waiting_row(dump), 4);
        EXPECT_EQ(shown_values(dump)[0], " 0 ");
        break;
    }
    EXPECT_TRUE(dump["tones"].empty());
  }
}

// H typed at the palette field: the background typed a moment before is kept, and the
// palette is not asked again after the help page.
TEST(Entry, HelpFromTheSecondFieldKeepsTheFirst) {
  const Json dump = run_keys("R5{Enter}h{Enter}x");
  const ScreenView screen(dump);
  EXPECT_EQ(dump["screen_background"], 5);
  EXPECT_EQ(dump["screen_palette"], 1);
  EXPECT_EQ(waiting_row(dump), kPromptRow);
  EXPECT_EQ(shown_values(dump), (std::array<std::string, 3>{" 5 ", " 1 ", " 3 "}));
  EXPECT_EQ(screen.char_at(4, 36), ' ');
  const Picture expected =
      board_picture(screen.font(), 3, {5, 1, 3, PanelShows::Title::blanked_after_entry});
  EXPECT_EQ(first_difference(expected, screen.picture()), std::nullopt);
}

TEST(CommandPrompt, BeepsAtAnyOtherKey) {
  // A break at the prompt arrives as the key with code 3, like Ctrl-C.
  for (const char* key :
       {"x", "1", " ", "{Enter}", "{Esc}", "{F1}", "{Left}", "{Del}", "{Ctrl-C}", "{Break}"}) {
    SCOPED_TRACE(key);
    const Json dump = run_keys(key);
    const ScreenView screen(dump);
    EXPECT_EQ(tone_count(dump, kBeepHz), 1);
    EXPECT_EQ(dump["end"], "waiting");
    EXPECT_EQ(first_difference(board_picture(screen.font(), 3), screen.picture()), std::nullopt);
    EXPECT_EQ(waiting_row(dump), kPromptRow);
  }
}

TEST(CommandPrompt, StartsAnEntryWithEitherCaseOfR) {
  for (const char* key : {"R", "r"}) {
    SCOPED_TRACE(key);
    const Json dump = run_keys(key);
    EXPECT_EQ(waiting_row(dump), 3);
    EXPECT_TRUE(dump["tones"].empty());
  }
}

}  // namespace
}  // namespace preview::testing
