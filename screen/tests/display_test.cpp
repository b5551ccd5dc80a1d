// Display modes and colours on the virtual PC.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "pc/colors.hpp"
#include "pc/render.hpp"
#include "screen/tests/layer_fixture.hpp"

namespace {

using screen::DisplayMode;
using screen::DisplayState;
using screen::Screen;
using screen::testing::Layer;

// The RGB shades of the sixteen colours as the host shows them.
constexpr std::array<std::uint32_t, 16> kShade = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Packs the shade as 0xRRGGBB, the form of the table above, so that a failure prints comparable
// numbers.
std::uint32_t rgb(pc::Rgb c) {
  return static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b);
}

// Everything of the display state but the text cursor, which an error report moves.
auto settings_of(const DisplayState& d) {
  // The tuple holds copies, not references, so a result taken before a call keeps the old values
  // while the layer's own state changes.
  return std::tuple(d.display_mode, d.text_width, d.text_attribute, d.clear_attribute,
                    d.screen_background, d.screen_palette, d.bright_colors, d.border_color);
}

// The mode a case begins in. It matters because the same arguments are judged differently: a first
// colour of 16 is refused in graphics mode but is a blinking character in text mode.
enum class Start { graphics, text80 };

struct BadCall {
  const char* name;
  Start start;
  std::function<void(Screen&)> call;
};

TEST(DisplayErrors, BadArgumentsRaiseIllegalFunctionCallWithNothingChanged) {
  // Many cases stand just past a limit. In graphics mode the background ends at 15 and the palette
  // at 1; in text mode the character colour ends at 31 and the background and border at 15.
  const std::vector<BadCall> cases = {
      {"set_screen_mode(-1)", Start::graphics, [](Screen& s) { s.set_screen_mode(-1); }},
      {"set_screen_mode(256)", Start::graphics, [](Screen& s) { s.set_screen_mode(256); }},
      {"set_screen_mode(2)", Start::graphics, [](Screen& s) { s.set_screen_mode(2); }},
      {"set_screen_mode(-1) in text", Start::text80, [](Screen& s) { s.set_screen_mode(-1); }},
      {"set_screen_mode(2) in text", Start::text80, [](Screen& s) { s.set_screen_mode(2); }},
      {"set_width(0)", Start::text80, [](Screen& s) { s.set_width(0); }},
      {"set_width(256)", Start::text80, [](Screen& s) { s.set_width(256); }},
      {"set_width(-40)", Start::text80, [](Screen& s) { s.set_width(-40); }},
      {"set_width(60)", Start::text80, [](Screen& s) { s.set_width(60); }},
      {"set_colors(-1)", Start::graphics, [](Screen& s) { s.set_colors(-1); }},
      {"set_colors(16)", Start::graphics, [](Screen& s) { s.set_colors(16); }},
      {"set_colors(0, 2)", Start::graphics, [](Screen& s) { s.set_colors(0, 2); }},
      {"set_colors(0, 256)", Start::graphics, [](Screen& s) { s.set_colors(0, 256); }},
      {"set_colors(3, 0, -1)", Start::graphics, [](Screen& s) { s.set_colors(3, 0, -1); }},
      {"set_colors(32, 0, 0)", Start::text80, [](Screen& s) { s.set_colors(32, 0, 0); }},
      {"set_colors(15, 16, 0)", Start::text80, [](Screen& s) { s.set_colors(15, 16, 0); }},
      {"set_colors(15, 1, 16)", Start::text80, [](Screen& s) { s.set_colors(15, 1, 16); }},
      {"set_colors(15, 1, -1)", Start::text80, [](Screen& s) { s.set_colors(15, 1, -1); }},
      {"set_colors(256, 1, 1)", Start::text80, [](Screen& s) { s.set_colors(256, 1, 1); }},
  };
  for (const auto& [name, start, call] : cases) {
    SCOPED_TRACE(name);
    Layer layer;
    if (start == Start::graphics) {
      layer.enter_graphics();
      // Settings that differ from those a mode switch leaves, here and in the text branch, so that
      // a reset by the failing call would show up as a change.
      layer.screen.set_colors(9, 1);
    } else {
      layer.enter_text80();
      layer.screen.set_colors(14, 1, 3);
      layer.screen.clear_screen();
    }
    // The mark goes well below the place of the report, and the cursor is then moved up to row 5
    // so that the report on row 6 does not overwrite it.
    layer.screen.locate(20, 3);
    layer.screen.print_string("mark", screen::EndsLine::no);
    layer.screen.locate(5, 1);
    const auto before = settings_of(layer.state());
    const std::uint8_t bios_mode = layer.adapter().mode();
    const std::uint8_t color_select = layer.adapter().color_select().value;

    // The failing call must end the run, not return. An error end keeps the current mode, so the
    // display can still be compared afterwards.
    ASSERT_TRUE(layer.run(call));
    EXPECT_EQ(layer.screen.run_state().end, screen::EndKind::error);
    EXPECT_EQ(settings_of(layer.state()), before);
    EXPECT_EQ(layer.adapter().mode(), bios_mode);
    EXPECT_EQ(layer.adapter().color_select().value, color_select);
    // The report starts one row below the cursor, which the call left where it was, and
    // the rest of the screen is as it was.
    EXPECT_EQ(layer.text_at(6).substr(0, 21), "Illegal function call");
    EXPECT_EQ(layer.text_at(20).substr(0, 8), "  mark  ");
  }
}

// shown[0] is the background itself and the other three come from the palette. The bright set is
// the normal one plus 8: palette 1 shows 3, 5, 7 or 11, 13, 15.
struct GraphicsColorCase {
  const char* name;
  std::function<void(Screen&)> colors;
  std::uint8_t background;
  std::uint8_t palette;
  bool bright;
  std::array<std::uint8_t, 4> shown;  // colour number of pixel values 0 to 3
};

TEST(GraphicsColors, BackgroundPaletteAndSetDecideWhatEveryPixelShows) {
  // The two-step cases leave out the palette in the second call, which keeps the earlier one. The
  // set follows the last background alone: 9 picks the bright set, and the 0 after it goes back to
  // the normal one.
  const std::vector<GraphicsColorCase> cases = {
      {"(8, 1)", [](Screen& s) { s.set_colors(8, 1); }, 8, 1, true, {8, 11, 13, 15}},
      {"(7, 0)", [](Screen& s) { s.set_colors(7, 0); }, 7, 0, false, {7, 2, 4, 6}},
      {"(3, 1)", [](Screen& s) { s.set_colors(3, 1); }, 3, 1, false, {3, 3, 5, 7}},
      {"(15, 0)", [](Screen& s) { s.set_colors(15, 0); }, 15, 0, true, {15, 10, 12, 14}},
      {"(9, 0) then (0)",
       [](Screen& s) {
         s.set_colors(9, 0);
         s.set_colors(0);
       },
       0,
       0,
       false,
       {0, 2, 4, 6}},
      {"(4, 1) then (12)",
       [](Screen& s) {
         s.set_colors(4, 1);
         s.set_colors(12);
       },
       12,
       1,
       true,
       {12, 11, 13, 15}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Layer layer;
    layer.enter_graphics();
    // One pixel of each value, drawn before the colours change.
    for (std::int16_t value = 1; value <= 3; ++value) {
      // A one-pixel box at column `value` of the top row, so column and pixel value are the same
      // number in the checks below. Column 0 is left undrawn and stands for pixel value 0.
      layer.screen.draw_box(value, 0, value, 0, value);
    }
    layer.run(c.colors);

    const DisplayState& d = layer.state();
    EXPECT_EQ(d.screen_background, c.background);
    EXPECT_EQ(d.screen_palette, c.palette);
    EXPECT_EQ(d.bright_colors, c.bright);
    // Clearing in graphics mode writes pixel value 0 whatever the background is, so the colours
    // chosen must not reach the clear attribute.
    EXPECT_EQ(d.clear_attribute, 0);
    EXPECT_EQ(d.text_attribute, 7);
    const pc::Image picture = pc::render_picture(layer.adapter());
    for (std::uint8_t value = 0; value <= 3; ++value) {
      SCOPED_TRACE(testing::Message() << "pixel value " << int{value});
      // Three stages are checked in turn: the value in memory, which a colour change must not
      // touch, the colour number the adapter gives it, and the shade in the rendered picture.
      EXPECT_EQ(layer.pixel(value, 0), value);
      EXPECT_EQ(pc::graphics_color(layer.adapter().color_select(), value), c.shown[value]);
      EXPECT_EQ(rgb(picture.at(value, 0)), kShade[c.shown[value]]);
    }
    // In graphics mode the border has no colour of its own and shows the background.
    EXPECT_EQ(rgb(pc::border_color(layer.adapter())), kShade[c.background]);
  }
}

// The attribute keeps the low four bits of the character colour, the low three of the background
// in bits 4 to 6, and blink in bit 7 for characters from 16 up. Thus (20, 9) gives 4, 9 - 8 = 1
// and blink: 0x94.
struct TextColorCase {
  std::int16_t character, background, border;
  std::uint8_t attribute;
};

TEST(TextColors, AttributeFromCharacterColorBackgroundAndBlink) {
  const std::vector<TextColorCase> cases = {
      {15, 1, 1, 0x1F}, {7, 0, 0, 0x07},  {0, 7, 2, 0x70},
      {16, 0, 0, 0x80}, {20, 9, 2, 0x94}, {31, 15, 15, 0xFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "set_colors(" << c.character << ", " << c.background << ", "
                                    << c.border << ")");
    Layer layer;
    layer.enter_text80();
    layer.screen.set_colors(c.character, c.background, c.border);
    EXPECT_EQ(layer.state().text_attribute, c.attribute);
    EXPECT_EQ(layer.state().clear_attribute, c.attribute);
    EXPECT_EQ(layer.state().border_color, c.border);
    EXPECT_EQ(rgb(pc::border_color(layer.adapter())), kShade[c.border]);
  }
}

TEST(TextColors, OnlyWhatIsWrittenOrClearedAfterwardsTakesTheNewAttribute) {
  Layer layer;
  layer.enter_text80();
  layer.screen.print_string("AB", screen::EndsLine::no);
  layer.screen.set_colors(15, 1, 1);
  layer.screen.print_string("C", screen::EndsLine::no);
  // Cells are counted from 0 here, while the text cursor counts from 1. Column 3 was never
  // written, so it keeps the attribute from the mode switch.
  EXPECT_EQ(layer.adapter().cell(0, 0).attribute, 0x07);
  EXPECT_EQ(layer.adapter().cell(0, 1).attribute, 0x07);
  EXPECT_EQ(layer.adapter().cell(0, 2).attribute, 0x1F);
  EXPECT_EQ(layer.adapter().cell(0, 3).attribute, 0x07);

  layer.screen.clear_screen();
  layer.screen.print_string("C", screen::EndsLine::no);
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      ASSERT_EQ(layer.adapter().cell(row, column).attribute, 0x1F) << row << "," << column;
      // Leaves out just the top left cell, which holds the C; the rest must be blanks.
      if (row + column > 0) {
        ASSERT_EQ(layer.adapter().cell(row, column).code, ' ');
      }
    }
  }
  // High intensity white on blue: the glyph's lit pixels and the blank around it.
  const pc::Image picture = pc::render_picture(layer.adapter());
  // 80 columns of 8 pixels. The glyph in the top left cell therefore covers pixels 0 to 7 both
  // ways.
  EXPECT_EQ(picture.width, 640);
  const pc::Glyph& glyph = layer.adapter().font()['C'];
  for (int dy = 0; dy < 8; ++dy) {
    for (int dx = 0; dx < 8; ++dx) {
      // The leftmost pixel of a glyph row is its highest bit, so the mask moves right with dx.
      const bool lit = (glyph[static_cast<std::size_t>(dy)] & (0x80 >> dx)) != 0;
      EXPECT_EQ(rgb(picture.at(dx, dy)), lit ? 0xFFFFFFu : 0x0000AAu);
    }
  }
  EXPECT_EQ(rgb(picture.at(639, 199)), 0x0000AAu);
}

TEST(ClearScreen, GraphicsLeavesOnlyTheBackgroundAndTheCursorHome) {
  Layer layer;
  layer.enter_graphics();
  layer.screen.draw_box(0, 0, 319, 199, 1);
  layer.screen.locate(12, 20);
  layer.screen.print_string("text", screen::EndsLine::no);
  // Changed after the drawing and before the clear: the cleared pixels hold value 0 and look red
  // only because the background is now 4. As 4 is below 8, the normal set is in force and text
  // appears as 0xAAAAAA.
  layer.screen.set_colors(4, 1);
  layer.screen.clear_screen();

  EXPECT_EQ(layer.state().cursor_row, 1);
  EXPECT_EQ(layer.state().cursor_column, 1);
  const pc::Image red = pc::render_picture(layer.adapter());
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(layer.pixel(x, y), 0) << x << "," << y;
      ASSERT_EQ(rgb(red.at(x, y)), 0xAA0000u) << x << "," << y;
    }
  }
  // Text afterwards is in pixel value 3, white in the normal set of palette 1.
  layer.screen.print_string("A", screen::EndsLine::no);
  EXPECT_TRUE(layer.cell_shows(1, 1, 'A'));
  const pc::Image after = pc::render_picture(layer.adapter());
  const pc::Glyph& glyph = layer.adapter().font()['A'];
  for (int dy = 0; dy < 8; ++dy) {
    for (int dx = 0; dx < 8; ++dx) {
      const bool lit = (glyph[static_cast<std::size_t>(dy)] & (0x80 >> dx)) != 0;
      EXPECT_EQ(rgb(after.at(dx, dy)), lit ? 0xAAAAAAu : 0xAA0000u);
    }
  }
}

// One layer goes from graphics to 40 columns, to 80 columns and back to graphics. Each step starts
// from what the one before left, so the order of the blocks matters.
TEST(ModeChanges, EachSwitchClearsAndResetsTheDisplay) {
  Layer layer;
  layer.enter_graphics();
  EXPECT_EQ(layer.state().display_mode, DisplayMode::graphics);
  EXPECT_EQ(layer.adapter().mode(), 4);
  EXPECT_EQ(layer.state().text_width, 40);
  EXPECT_EQ(layer.state().clear_attribute, 0);
  // Colours, pixels and cursor are all moved off their defaults first, so that the switch has
  // something to reset.
  layer.screen.set_colors(9, 1);
  layer.screen.draw_box(10, 10, 20, 20, 3);
  layer.screen.locate(7, 7);

  layer.screen.set_screen_mode(0);
  // Refers to the layer's live state, so the later checks through `d` see each following switch.
  const DisplayState& d = layer.state();
  EXPECT_EQ(d.display_mode, DisplayMode::text40);
  EXPECT_EQ(layer.adapter().mode(), 0);
  EXPECT_EQ(d.text_width, 40);
  EXPECT_EQ(std::tuple(d.text_attribute, d.clear_attribute), std::tuple(7, 7));
  // The colours are those the adapter's mode switch leaves.
  EXPECT_EQ(std::tuple(d.screen_background, d.screen_palette, d.bright_colors, d.border_color),
            std::tuple(0, 0, false, 0));
  EXPECT_EQ(layer.adapter().color_select().value, 0);
  EXPECT_EQ(std::tuple(d.cursor_row, d.cursor_column), std::tuple(1, 1));
  // Row 25 is blank like any other row, as no function-key line is shown.
  EXPECT_EQ(layer.text_at(25), std::string(40, ' '));

  // The width changes the mode but keeps the attributes and the border.
  layer.screen.set_colors(14, 1, 3);
  layer.screen.locate(5, 5);
  layer.screen.print_string("x", screen::EndsLine::no);
  layer.screen.set_width(80);
  EXPECT_EQ(d.display_mode, DisplayMode::text80);
  EXPECT_EQ(layer.adapter().mode(), 2);
  EXPECT_EQ(d.text_width, 80);
  // 0x1E is character 14 on background 1, carried over from before the width change.
  EXPECT_EQ(std::tuple(d.text_attribute, d.clear_attribute, d.border_color),
            std::tuple(0x1E, 0x1E, 3));
  // In text mode the background field of the adapter's colour select holds the border colour.
  EXPECT_EQ(layer.adapter().color_select().background(), 3);
  EXPECT_EQ(std::tuple(d.cursor_row, d.cursor_column), std::tuple(1, 1));
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(layer.text_at(row), std::string(80, ' ')) << "row " << row;
  // The cell that held the x, (5, 5) counted from 1. The mode switch itself clears with attribute
  // 7, so the attribute 0x1E that was kept applies only to later writing and clearing.
  EXPECT_EQ(layer.adapter().cell(4, 4).attribute, 0x07);

  // Unlike a change of width, a change of screen mode does not keep the attributes: 0x1E gives way
  // to 7 for text and 0 for clearing.
  layer.screen.set_screen_mode(1);
  EXPECT_EQ(d.display_mode, DisplayMode::graphics);
  EXPECT_EQ(d.text_width, 40);
  EXPECT_EQ(std::tuple(d.text_attribute, d.clear_attribute), std::tuple(7, 0));
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x)
      ASSERT_EQ(layer.pixel(x, y), 0) << x << "," << y;
  }
}

TEST(ModeChanges, TheModeOrWidthAlreadyInForceChangesNothing) {
  struct Case {
    const char* name;
    Start start;
    std::function<void(Screen&)> call;
  };
  // Width 40 is already that of graphics mode, so asking for it must not leave that mode. Likewise
  // mode 0 asks for text, and an 80-column text screen stays at 80 columns.
  const std::vector<Case> cases = {
      {"set_screen_mode(1) in graphics", Start::graphics, [](Screen& s) { s.set_screen_mode(1); }},
      {"set_width(40) in graphics", Start::graphics, [](Screen& s) { s.set_width(40); }},
      {"set_width(80) at width 80", Start::text80, [](Screen& s) { s.set_width(80); }},
      {"set_screen_mode(0) in text mode", Start::text80, [](Screen& s) { s.set_screen_mode(0); }},
  };
  for (const auto& [name, start, call] : cases) {
    SCOPED_TRACE(name);
    Layer layer;
    if (start == Start::graphics) {
      layer.enter_graphics();
      layer.screen.set_colors(9, 1);
      // Gives the screen content that an unwanted mode switch would wipe out.
      layer.screen.draw_box(0, 0, 319, 199, 2);
    } else {
      layer.enter_text80();
      layer.screen.set_colors(14, 1, 3);
    }
    layer.screen.locate(3, 4);
    layer.screen.print_string("kept", screen::EndsLine::no);
    const auto before = settings_of(layer.state());
    const auto memory = layer.adapter().memory();
    const std::vector<std::uint8_t> picture(memory.begin(), memory.end());

    // False means that the call returned and the run goes on.
    ASSERT_FALSE(layer.run(call));
    EXPECT_EQ(settings_of(layer.state()), before);
    // The four letters from column 4 fill columns 4 to 7, which leaves the cursor at 8; a switch
    // would have sent it home to (1, 1).
    EXPECT_EQ(std::tuple(layer.state().cursor_row, layer.state().cursor_column), std::tuple(3, 8));
    const auto after = layer.adapter().memory();
    EXPECT_TRUE(std::equal(after.begin(), after.end(), picture.begin()));
  }
}

}  // namespace
