// The start and end of a run, and the reports of run-time errors.

#include <cstdint>
#include <functional>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "screen/tests/layer_fixture.hpp"

namespace {

using screen::DisplayMode;
using screen::EndKind;
using screen::EndsLine;
using screen::Screen;
using screen::testing::Layer;

// The text cursor as the layer's state keeps it, counted from 1; the adapter counts from 0, so the
// tests add 1 to its values.
std::tuple<int, int> cursor_of(const Layer& layer) {
  return {layer.state().cursor_row, layer.state().cursor_column};
}

std::tuple<int, int, bool> cursor_shape_of(const Layer& layer) {
  const auto shape = layer.adapter().cursor_shape();
  return {shape.start_line, shape.end_line, shape.hidden};
}

// Reads the adapter's own cells, with indices from 0, not the layer's state. A space with an
// attribute other than 7 fails too.
bool all_blank(const Layer& layer) {
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < layer.adapter().text_columns(); ++column) {
      const auto cell = layer.adapter().cell(row, column);
      if (cell.code != ' ' || cell.attribute != 7) return false;
    }
  }
  return true;
}

// A graphics mode found at launch gives way to the text mode of the same width: 4 and 5 become 0
// with 40 columns, 6 becomes 2 with 80. Text modes stay as found, and the cursor starts hidden.
TEST(StartLayer, SetsTheTextModeOfTheModeFoundAtLaunch) {
  struct Case {
    std::uint8_t found, launch, width, cursor_start, cursor_end;
  };
  const std::vector<Case> cases = {
      {0, 0, 40, 6, 7}, {1, 1, 40, 6, 7}, {2, 2, 80, 6, 7}, {3, 3, 80, 6, 7},
      {4, 0, 40, 6, 7}, {5, 0, 40, 6, 7}, {6, 2, 80, 6, 7}, {7, 7, 80, 11, 12},
  };
  for (const auto& c : cases) {
    // A std::uint8_t would be streamed as a character, so the mode is widened to int to be
    // readable.
    SCOPED_TRACE(testing::Message() << "mode found " << int{c.found});
    const Layer layer(c.found);
    EXPECT_EQ(layer.adapter().mode(), c.launch);
    EXPECT_EQ(layer.screen.run_state().launch_mode, c.launch);
    EXPECT_EQ(layer.state().display_mode, DisplayMode::launch);
    EXPECT_EQ(layer.state().text_width, c.width);
    EXPECT_EQ(layer.adapter().text_columns(), c.width);
    EXPECT_EQ(std::tuple(layer.state().text_attribute, layer.state().clear_attribute),
              std::tuple(7, 7));
    EXPECT_EQ(cursor_shape_of(layer), std::tuple(c.cursor_start, c.cursor_end, true));
    EXPECT_EQ(cursor_of(layer), std::tuple(1, 1));
    EXPECT_TRUE(all_blank(layer));
  }
}

// The display changes that the tool makes at its quit.
void quit_screen(Screen& s) {
  s.set_screen_mode(1);
  s.clear_screen();
  s.set_screen_mode(0);
  s.set_width(80);
  s.set_colors(7, 0, 0);
  s.clear_screen();
}

// The cursor tells whether the end switched the mode: a switch clears the screen and leaves it at
// (1, 1), while staying in the mode only ends the line, which takes it from row 1 to (2, 1).
struct NormalEndCase {
  const char* name;
  std::uint8_t launch;
  std::function<void(Screen&)> before_end;
  std::uint8_t bios_mode;
  // After quit_screen with launch mode 2 this stays text80: the adapter is already in mode 2, so
  // nothing is switched back.
  DisplayMode display_mode;
  int width;
  std::tuple<int, int> cursor;
  std::tuple<int, int, bool> cursor_shape;
};

TEST(EndProgram, ComesBackToTheLaunchModeWhenTheToolLeftAnother) {
  const std::vector<NormalEndCase> cases = {
      {"launch mode 3 after quit",
       3,
       quit_screen,
       3,
       DisplayMode::launch,
       80,
       {1, 1},
       {6, 7, false}},
      {"launch mode 2 after quit",
       2,
       quit_screen,
       2,
       DisplayMode::text80,
       80,
       {2, 1},
       {6, 7, false}},
      {"launch mode 0 after quit",
       4,
       quit_screen,
       0,
       DisplayMode::launch,
       40,
       {1, 1},
       {6, 7, false}},
      {"launch mode 7 after quit",
       7,
       quit_screen,
       7,
       DisplayMode::launch,
       80,
       {1, 1},
       {11, 12, false}},
      {"from graphics",
       3,
       [](Screen& s) {
         s.set_screen_mode(1);
         s.set_colors(12, 1);
         s.draw_box(0, 0, 319, 199, 1);
       },
       3,
       DisplayMode::launch,
       80,
       {1, 1},
       {6, 7, false}},
      {"in the launch mode",
       1,
       [](Screen& s) { s.print_string("kept", EndsLine::no); },
       1,
       DisplayMode::launch,
       40,
       {2, 1},
       {6, 7, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Layer layer(c.launch);
    layer.run(c.before_end);
    layer.screen.beep();  // still sounding at the end
    const auto cause = layer.run([](Screen& s) { s.end_program(); });

    EXPECT_EQ(cause, pc::Halt::Cause::returned_to_system);
    EXPECT_EQ(layer.screen.run_state().end, EndKind::normal);
    EXPECT_EQ(layer.screen.run_state().completion_code, 0);
    EXPECT_EQ(layer.machine.status_byte(), 0);
    EXPECT_EQ(layer.adapter().mode(), c.bios_mode);
    EXPECT_EQ(layer.state().display_mode, c.display_mode);
    EXPECT_EQ(layer.state().text_width, c.width);
    EXPECT_EQ(cursor_of(layer), c.cursor);
    // The display's own cursor is shown at the text cursor.
    EXPECT_EQ(cursor_shape_of(layer), c.cursor_shape);
    EXPECT_EQ(std::tuple(layer.adapter().cursor_row() + 1, layer.adapter().cursor_column() + 1),
              c.cursor);
    // The mode switch leaves the colour select register at 0, and the state says so.
    EXPECT_EQ(layer.adapter().color_select().value, 0);
    const screen::DisplayState& d = layer.state();
    EXPECT_EQ(std::tuple(d.screen_background, d.screen_palette, d.bright_colors, d.border_color),
              std::tuple(0, 0, false, 0));
    EXPECT_EQ(std::tuple(d.text_attribute, d.clear_attribute), std::tuple(7, 7));
    // Launch mode 1 is the one case that ends without a switch and with text on the screen, so
    // what was printed must survive.
    if (c.launch == 1) {
      EXPECT_EQ(layer.text_at(1).substr(0, 5), "kept ");
    } else {
      EXPECT_TRUE(all_blank(layer));
    }
    EXPECT_FALSE(layer.machine.speaker().is_sounding(layer.machine.now()));
    // The beep was still sounding when the run ended; its record must end at this very moment,
    // neither running on nor cut off earlier.
    EXPECT_EQ(layer.machine.speaker().record().back().end, layer.machine.now());
    // The break call is given back: a Ctrl-Break now reaches no one.
    layer.machine.keyboard().break_call();
    EXPECT_FALSE(layer.screen.break_pending());
  }
}

// Unlike a normal end, an error or a break keeps the graphics mode, its colours and the drawing,
// and gives completion code 3. locate(0, 1) fails because rows count from 1.
TEST(ErrorEnd, KeepsTheDisplayInItsModeWithTheReportOnIt) {
  struct Case {
    const char* name;
    std::function<void(Screen&)> end;
  };
  const std::vector<Case> cases = {
      {"run-time error", [](Screen& s) { s.locate(0, 1); }},
      {"break", [](Screen& s) { s.stop_on_break(); }},
  };
  for (const auto& [name, end] : cases) {
    SCOPED_TRACE(name);
    Layer layer;
    layer.enter_graphics();
    layer.screen.set_colors(9, 1);
    layer.screen.draw_box(0, 0, 319, 199, 1);
    layer.screen.locate(10, 1);
    const screen::DisplayState before = layer.state();
    layer.screen.beep();
    layer.run(end);

    EXPECT_EQ(layer.screen.run_state().completion_code, 3);
    EXPECT_EQ(layer.machine.status_byte(), 3);
    EXPECT_EQ(layer.adapter().mode(), 4);
    const screen::DisplayState& d = layer.state();
    EXPECT_EQ(d.display_mode, DisplayMode::graphics);
    EXPECT_EQ(std::tuple(d.screen_background, d.screen_palette, d.bright_colors),
              std::tuple(before.screen_background, before.screen_palette, before.bright_colors));
    // The colour select register holds background 9 in its low four bits, 16 for the bright
    // colours and 32 for palette 1, 57 in all.
    EXPECT_EQ(layer.adapter().color_select().value, 9 + 16 + 32);
    // Both points lie clear of an error report, which starts below the cursor's row 10 and fills
    // rows 11 and 12: y = 100 is in row 13, y = 199 in row 25.
    EXPECT_EQ(layer.pixel(319, 199), 1);
    EXPECT_EQ(layer.pixel(0, 100), 1);
    EXPECT_EQ(cursor_shape_of(layer), std::tuple(6, 7, false));
    EXPECT_EQ(std::tuple(layer.adapter().cursor_row() + 1, layer.adapter().cursor_column() + 1),
              cursor_of(layer));
    EXPECT_FALSE(layer.machine.speaker().is_sounding(layer.machine.now()));
  }
}

// The text up to the address takes 33 characters and the address 9, so the first row ends after
// two digits of the offset and the other two wrap.
TEST(ErrorReport, IllegalFunctionCallWrapsInTheFortyColumnGrid) {
  Layer layer;
  layer.enter_graphics();
  layer.run([](Screen& s) { s.locate(26, 1); });
  // 42 characters: a line end, 40 on row 2, the last two on row 3.
  EXPECT_TRUE(std::regex_match(
      layer.text_at(2), std::regex("Illegal function call at address [0-9A-F]{4}:[0-9A-F]{2}")))
      << layer.text_at(2);
  EXPECT_TRUE(std::regex_match(layer.text_at(3), std::regex("[0-9A-F]{2} {38}")))
      << layer.text_at(3);
  EXPECT_EQ(layer.text_at(4), std::string(40, ' '));
  // The report's own line end, then the end of the run's.
  EXPECT_EQ(cursor_of(layer), std::tuple(5, 1));
  EXPECT_EQ(layer.screen.run_state().end, EndKind::error);
}

// 20 characters up to the address and 9 for it leave 11 blanks of the 40 columns. From row 7, the
// line end before the report leads to row 8, the report's own to 9 and the run's to 10.
TEST(ErrorReport, OverflowTakes29Characters) {
  Layer layer;
  layer.enter_graphics();
  layer.screen.locate(7, 12);
  layer.run([](Screen& s) { s.to_integer(40000.0); });
  EXPECT_TRUE(std::regex_match(layer.text_at(8),
                               std::regex("Overflow at address [0-9A-F]{4}:[0-9A-F]{4} {11}")))
      << layer.text_at(8);
  EXPECT_EQ(cursor_of(layer), std::tuple(10, 1));
  EXPECT_EQ(layer.screen.run_state().completion_code, 3);
}

// Three line ends occur: before the report, after it and at the end of the run. From row 23 the
// first only moves to row 24, so two scroll; from row 24 or 25 all three do. Row 25 itself stays
// in place.
TEST(ErrorReport, StartedOnRow24Or25ItScrollsRowsOneTo24) {
  struct Case {
    int row;
    int rows_scrolled;
  };
  for (const auto& [start_row, rows_scrolled] : {Case{23, 2}, Case{24, 3}, Case{25, 3}}) {
    SCOPED_TRACE(testing::Message() << "report started on row " << start_row);
    Layer layer;
    layer.enter_text80();
    layer.screen.set_colors(14, 1, 3);
    for (int row = 1; row <= 25; ++row) {
      layer.screen.locate(static_cast<std::int16_t>(row), 1);
      layer.screen.print_string("row " + std::to_string(row), EndsLine::no);
    }
    layer.screen.locate(static_cast<std::int16_t>(start_row), 30);
    layer.run([](Screen& s) { s.blanks(-1); });

    // The report was written on row 24 and went up with every line end after it.
    EXPECT_EQ(layer.text_at(22).substr(0, 33), "Illegal function call at address ");
    // This is row 22, column 1. 0x1E is background 1 in the high four bits and foreground 14 in
    // the low four.
    EXPECT_EQ(layer.adapter().cell(21, 0).attribute, 0x1E);  // in the text attribute
    for (int row = 1; row <= 21; ++row) {
      // The padding makes every expected text seven characters long, so that "row 2" cannot pass
      // for the start of "row 23".
      EXPECT_EQ(layer.text_at(row).substr(0, 7),
                "row " + std::to_string(row + rows_scrolled) +
                    std::string(row + rows_scrolled < 10 ? 2 : 1, ' '));
    }
    EXPECT_EQ(layer.text_at(23), std::string(80, ' '));
    EXPECT_EQ(layer.text_at(24), std::string(80, ' '));
    EXPECT_EQ(layer.text_at(25).substr(0, 7), "row 25 ");
    EXPECT_EQ(cursor_of(layer), std::tuple(24, 1));
  }
}

// The address of the report that a failing step writes, from its row.
std::string address_of(const std::function<void(Screen&)>& failing_step) {
  // A new layer has its cursor at (1, 1), so the report starts on row 2. The grid must be wider
  // than 40 columns, or the address of an illegal function call would be split over two rows.
  Layer layer;
  layer.run(failing_step);
  const std::string row = layer.text_at(2);
  const auto at = row.find(" at address ");
  // " at address " is 12 characters long and the address 9. Without a report the result is empty,
  // which fails the caller's checks.
  return at == std::string::npos ? "" : row.substr(at + 12, 9);
}

// A named function gives both calls in the test the same failing place; two lambdas with equal
// bodies would be two places.
void fail_here(Screen& s) {
  s.locate(0, 1);
}

// Both calls must stay on one source line: the test requires different addresses for them, which a
// line number alone could not give.
void fail_at_one_of_two_places_on_a_line(Screen& s, bool first) {
  first ? s.locate(0, 1) : s.set_screen_mode(-1);
}

TEST(ErrorReport, LocationIsTheCodeSegmentAndTheOffsetOfTheCallingPlace) {
  const std::string here = address_of(fail_here);
  ASSERT_TRUE(std::regex_match(here, std::regex("[0-9A-F]{4}:[0-9A-F]{4}"))) << here;
  EXPECT_EQ(address_of(fail_here), here);
  const std::vector<std::string> elsewhere = {
      address_of([](Screen& s) { s.set_width(1); }),
      address_of([](Screen& s) { s.to_number("1E39"); }),
      address_of([](Screen& s) { fail_at_one_of_two_places_on_a_line(s, true); }),
      address_of([](Screen& s) { fail_at_one_of_two_places_on_a_line(s, false); }),
  };
  for (std::size_t i = 0; i < elsewhere.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "place " << i);
    EXPECT_EQ(elsewhere[i].substr(0, 5), here.substr(0, 5));
    EXPECT_NE(elsewhere[i], here);
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_NE(elsewhere[i], elsewhere[j]) << "place " << j;
  }
}

}  // namespace
