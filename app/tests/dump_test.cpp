// The dump of the machine state, field by field, on runs of the screen layer.

#include "app/dump.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "pc/speaker.hpp"
#include "screen/tests/layer_fixture.hpp"

namespace {

using nlohmann::json;
using screen::Screen;
using screen::testing::Layer;

// The exact top-level keys of a dump. dump_of compares them as a set, so a key missing from the
// dump fails just as an extra one does: a field added to or dropped from the dump must change here
// too.
const std::set<std::string> kFields = {
    "end",
    "completion_code",
    "time_ms",
    "bios_mode",
    "display_mode",
    "text_width",
    "cursor",
    "cursor_visible",
    "screen_background",
    "screen_palette",
    "bright_colors",
    "border_color",
    "text_attribute",
    "clear_attribute",
    "monitor",
    "card",
    "colors",
    "hue",
    "saturation",
    "contrast",
    "brightness",
    "pixels",
    "chars",
    "attrs",
    "font",
    "tones",
    "tones_left_out",
};

// Runs `steps` on the layer, dumps the state they leave with the cause of the end, and returns the
// parsed dump. The checks made here hold for whatever steps are run, so each test adds only the
// values its own steps produce.
json dump_of(Layer& layer, const std::function<void(Screen&)>& steps) {
  const auto cause = layer.run(steps);
  EXPECT_TRUE(cause.has_value());
  const std::string text = app::machine_dump(layer.machine, layer.screen, *cause);
  json dump = json::parse(text);
  // The text is the JSON library's own writing of what it reads back: keys in order,
  // compact, the numbers in their shortest form.
  EXPECT_EQ(text, dump.dump());
  // The screen layer alone holds no setting of the tool's.
  EXPECT_TRUE(dump["colors"].is_null());
  std::set<std::string> fields;
  for (const auto& [key, value] : dump.items())
    fields.insert(key);
  EXPECT_EQ(fields, kFields);
  return dump;
}

// Two uppercase digits with a leading zero, so 7 gives "07"; the third byte of the buffer holds
// the terminating null.
std::string hex(std::uint8_t value) {
  char buffer[3];
  std::snprintf(buffer, sizeof buffer, "%02X", value);
  return buffer;
}

// The length of a 128-unit tone, about 219.70 ms. The tone lists are compared by exact equality,
// so this must come out as the very double that the dump holds; rewriting the arithmetic could
// change its last bit.
const double kBeepMs = 128 * 2048000.0 / 1193180.0;

TEST(Dump, GraphicsModeAfterAnErrorEnd) {
  Layer layer;
  // Row 0 lies outside the rows, which count from 1, so the last step ends the run in error. The
  // cursor is then expected in row 14 rather than row 10, as the error end moves it.
  const json dump = dump_of(layer, [](Screen& s) {
    s.set_screen_mode(1);
    s.set_colors(9, 1);
    s.draw_box(0, 0, 319, 199, 1);
    s.draw_box(5, 6, 5, 6, 3);
    s.beep();
    s.beep();  // waits for the first to end
    s.locate(10, 1);
    s.locate(0, 1);
  });
  EXPECT_EQ(dump["end"], "error");
  EXPECT_EQ(dump["completion_code"], 3);
  // Only the wait for the first beep takes time; the second starts at that moment and the run ends
  // before the clock moves again.
  EXPECT_DOUBLE_EQ(dump["time_ms"].get<double>(), kBeepMs);
  EXPECT_EQ(dump["bios_mode"], 4);
  EXPECT_EQ(dump["display_mode"], "graphics");
  EXPECT_EQ(dump["text_width"], 40);
  EXPECT_EQ(dump["cursor"], json::array({14, 1}));
  EXPECT_EQ(dump["cursor_visible"], true);
  EXPECT_EQ(dump["screen_background"], 9);
  EXPECT_EQ(dump["screen_palette"], 1);
  EXPECT_EQ(dump["bright_colors"], true);
  EXPECT_EQ(dump["border_color"], 0);
  EXPECT_EQ(dump["text_attribute"], 7);
  EXPECT_EQ(dump["clear_attribute"], 0);
  EXPECT_TRUE(dump["chars"].is_null());
  EXPECT_TRUE(dump["attrs"].is_null());

  const json& pixels = dump["pixels"];
  ASSERT_EQ(pixels.size(), 200u);
  for (int y = 0; y < 200; ++y) {
    const std::string row = pixels[static_cast<std::size_t>(y)];
    ASSERT_EQ(row.size(), 320u);
    for (int x = 0; x < 320; ++x)
      ASSERT_EQ(row[static_cast<std::size_t>(x)], '0' + layer.pixel(x, y)) << x << "," << y;
  }
  EXPECT_EQ(pixels[0], std::string(320, '1'));
  // Row 6 crosses the large box's left edge at x = 0 (value 1) and the one-pixel box at x = 5
  // (value 3); the rest is background.
  EXPECT_EQ(pixels[6].get<std::string>().substr(0, 7), "1000030");

  const json& font = dump["font"];
  ASSERT_EQ(font.size(), 256u);
  for (int code = 0; code < 256; ++code) {
    std::string rows;
    // A glyph is one string, its row bytes joined from the top, two digits each.
    for (const std::uint8_t row : layer.adapter().font()[static_cast<std::size_t>(code)])
      rows += hex(row);
    ASSERT_EQ(font[static_cast<std::size_t>(code)], rows) << "code " << code;
  }

  // The second tone was cut by the end of the run.
  const json tones = {
      {{"start_ms", 0.0}, {"hz", 800}, {"units", 128}, {"end_ms", kBeepMs}},
      {{"start_ms", kBeepMs}, {"hz", 800}, {"units", 128}, {"end_ms", kBeepMs}},
  };
  // A cut tone keeps the 128 units asked for; only its end moves, here onto its own start.
  EXPECT_EQ(dump["tones"], tones);
  EXPECT_EQ(dump["tones_left_out"], 0);
}

TEST(Dump, TextModeWhileWaitingForAKey) {
  Layer layer;
  const json dump = dump_of(layer, [](Screen& s) {
    s.set_screen_mode(0);
    s.set_width(80);
    s.set_colors(15, 1, 1);
    s.print_string("Hi", screen::EndsLine::no);
    s.beep();
    s.read_key();
  });
  EXPECT_EQ(dump["end"], "waiting");
  EXPECT_TRUE(dump["completion_code"].is_null());
  // The beep returns without waiting for its tone, and read_key finds no key, so no time has
  // passed.
  EXPECT_EQ(dump["time_ms"], 0.0);
  EXPECT_EQ(dump["bios_mode"], 2);
  EXPECT_EQ(dump["display_mode"], "text80");
  EXPECT_EQ(dump["text_width"], 80);
  EXPECT_EQ(dump["cursor"], json::array({1, 3}));
  EXPECT_EQ(dump["border_color"], 1);
  // Background 1 in the high four bits and foreground 15 in the low four: 1 * 16 + 15 = 0x1F.
  EXPECT_EQ(dump["text_attribute"], 0x1F);
  EXPECT_EQ(dump["clear_attribute"], 0x1F);
  EXPECT_TRUE(dump["pixels"].is_null());
  ASSERT_EQ(dump["chars"].size(), 25u);
  ASSERT_EQ(dump["attrs"].size(), 25u);
  for (std::size_t row = 0; row < 25; ++row) {
    ASSERT_EQ(dump["chars"][row].get<std::string>().size(), 160u);
    ASSERT_EQ(dump["attrs"][row].get<std::string>().size(), 160u);
  }
  // "H" is 48 and "i" is 69 in hexadecimal; the 78 blanks that follow fill the row to 80 cells, or
  // 160 digits.
  std::string first_row = "4869";
  for (int column = 3; column <= 80; ++column)
    first_row += "20";
  EXPECT_EQ(dump["chars"][0], first_row);
  // The third cell was not printed to and still has attribute 07: set_colors affects later output,
  // not cells already on the screen.
  EXPECT_EQ(dump["attrs"][0].get<std::string>().substr(0, 6), "1F1F07");
  // A tone still sounding when the run stops keeps its full length.
  const json tones = {{{"start_ms", 0.0}, {"hz", 800}, {"units", 128}, {"end_ms", kBeepMs}}};
  // The outermost braces of the literal make a list of one tone; without them it would be a bare
  // object and never equal the dump's array.
  EXPECT_EQ(dump["tones"], tones);
}

TEST(Dump, LaunchModeAfterANormalEnd) {
  Layer layer(4);
  // The steps leave an 80-column text screen, so the 40 columns and mode 0 expected below come
  // from the end of the program itself.
  const json dump = dump_of(layer, [](Screen& s) {
    s.set_screen_mode(1);
    s.set_screen_mode(0);
    s.set_width(80);
    s.end_program();
  });
  EXPECT_EQ(dump["end"], "normal");
  EXPECT_EQ(dump["completion_code"], 0);
  EXPECT_EQ(dump["bios_mode"], 0);
  EXPECT_EQ(dump["display_mode"], "launch");
  EXPECT_EQ(dump["text_width"], 40);
  EXPECT_EQ(dump["cursor"], json::array({1, 1}));
  EXPECT_EQ(dump["cursor_visible"], true);
  // The last row, 40 cells of two digits each.
  EXPECT_EQ(dump["chars"][24].get<std::string>().size(), 80u);
  EXPECT_EQ(dump["tones"], json::array());
}

}  // namespace
