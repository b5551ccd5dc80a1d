/*
 * Turns the state a run stopped in into one JSON object, as text. machine_dump reads the machine,
 * the screen and the monitor without changing them, and hands each value, already JSON text, to a
 * JsonObject that puts the members together at the end. colors_dump makes the nested "colors"
 * value and can also be called by itself. Bytes of text cells and font rows go through
 * append_hex_byte, so that a row of them is one string with two characters a byte.
 */
#include "app/dump.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "app/json_text.hpp"

namespace app {
namespace {

// A byte as two hexadecimal digits, capitals: "0F".
void append_hex_byte(std::string& out, std::uint8_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  // Both indexes stay within 0 to 15, as the value has eight bits: 0x1F gives '1' from the high
  // half, then 'F' from the low half.
  out += kDigits[value >> 4];
  out += kDigits[value & 0xF];
}

// A stop at a wait wins over an end the screen has recorded, and a run without a recorded end also
// reads as "waiting".
const char* end_name(const screen::Screen& screen, pc::Halt::Cause cause) {
  const auto& end = screen.run_state().end;
  if (cause == pc::Halt::Cause::stopped_waiting || !end) return "waiting";
  return end_kind_name(*end);
}

const char* display_mode_name(screen::DisplayMode mode) {
  switch (mode) {
    case screen::DisplayMode::graphics:
      return "graphics";
    case screen::DisplayMode::text40:
      return "text40";
    case screen::DisplayMode::text80:
      return "text80";
    case screen::DisplayMode::launch:
      // Launch leaves by the return below the switch, which also gives a result for a value
      // outside the enumerators.
      break;
  }
  return "launch";
}

}  // namespace

const char* end_kind_name(screen::EndKind end) {
  switch (end) {
    case screen::EndKind::normal:
      return "normal";
    case screen::EndKind::error:
      return "error";
    case screen::EndKind::break_key:
      break;
  }
  return "break";
}

std::string colors_dump(const sheet::Setting& setting, const pc::Monitor& monitor) {
  // Checked first, so that board_screen and the colour lookups below see only settings in range.
  if (!preview::in_range(setting)) return json_null();
  const pc::ColorSelect colors = sheet::board_screen(setting).colors;
  // Takes a pixel value through the board's colour selection to a colour number, then to what the
  // monitor shows for it: red 0, green 170, blue 255 becomes "#00AAFF", quotes included.
  const auto shown = [&](int value) {
    const pc::Rgb c = monitor.solid(pc::graphics_color(colors, static_cast<std::uint8_t>(value)));
    std::string text = "#";
    append_hex_byte(text, c.r);
    append_hex_byte(text, c.g);
    append_hex_byte(text, c.b);
    return json_string(text);
  };
  // The inner "background" and "palette" are the setting's numbers; the outer ones are colours as
  // shown, with pixel value 0 as the background.
  return JsonObject()
      .add("setting", JsonObject()
                          .add("background", json_number(setting.background))
                          .add("palette", json_number(setting.palette))
                          .add("domino_color", json_number(setting.domino_color))
                          .text())
      .add("background", shown(0))
      .add("palette", json_array({shown(1), shown(2), shown(3)}))
      .text();
}

std::string machine_dump(const pc::Machine& machine, const screen::Screen& screen,
                         pc::Halt::Cause cause, const pc::Monitor& monitor,
                         const sheet::Setting* setting) {
  const pc::ColorGraphicsAdapter& adapter = machine.adapter();
  const screen::DisplayState& display = screen.display_state();
  // Made a std::string so that == compares the characters, not two pointers. While the run waits,
  // the completion code is null instead of the machine's status byte.
  const bool waiting = std::string(end_name(screen, cause)) == "waiting";
  JsonObject dump;
  dump.add("end", json_string(end_name(screen, cause)));
  dump.add("completion_code", waiting ? json_null() : json_number(machine.status_byte()));
  dump.add("time_ms", json_number(pc::time_to_ms(machine.now())));
  dump.add("display_mode", json_string(display_mode_name(display.display_mode)));
  dump.add("cursor",
           json_array({json_number(display.cursor_row), json_number(display.cursor_column)}));
  dump.add("cursor_visible", json_bool(!adapter.cursor_shape().hidden));
  dump.add("bright_colors", json_bool(display.bright_colors));
  dump.add("monitor", json_string(pc::monitor_name(monitor.kind())));
  // The display's bytes, from a table: one call writes them all.
  const struct {
    // A view is enough for the key: JsonObject keeps only views until text() is called, and these
    // point to literals.
    std::string_view key;
    int value;
  } bytes[] = {
      {"bios_mode", adapter.mode()},
      {"text_width", display.text_width},
      {"screen_background", display.screen_background},
      {"screen_palette", display.screen_palette},
      {"border_color", display.border_color},
      {"text_attribute", display.text_attribute},
      {"clear_attribute", display.clear_attribute},
  };
  for (const auto& [key, value] : bytes)
    dump.add(key, json_number(value));
  // The card's revision matters only to a monitor on its composite output.
  dump.add("card", monitor.decodes_dots() ? json_string(pc::card_name(monitor.card())) : json_null());
  // Null here means either that the caller passed no setting or that colors_dump found it out of
  // range.
  dump.add("colors", setting != nullptr ? colors_dump(*setting, monitor) : json_null());
  // The knobs as they are set, each one the monitor lacks null: "hue", "saturation",
  // "contrast", "brightness".
  for (const pc::Knob knob : pc::kKnobs) {
    dump.add(pc::knob_name(knob),
             pc::has_knob(monitor.kind(), knob) ? json_number(pc::knob_value(monitor.knobs(), knob))
                                                : json_null());
  }

  // The keys "pixels", "chars" and "attrs" are present in each case. Four-colour graphics fills
  // the first and leaves the others null; text does the reverse; another graphics mode has null
  // pixels and two empty arrays.
  if (adapter.is_four_color_graphics()) {
    std::vector<std::string> rows;
    for (int y = 0; y < pc::ColorGraphicsAdapter::kGraphicsHeight; ++y) {
      std::string row(pc::ColorGraphicsAdapter::kGraphicsWidth, '0');
      for (int x = 0; x < pc::ColorGraphicsAdapter::kGraphicsWidth; ++x) {
        // One digit a pixel, so the character at index x is the pixel in column x; value 2 is
        // written '2'.
        row[static_cast<std::size_t>(x)] = static_cast<char>('0' + adapter.pixel(x, y));
      }
      rows.push_back(json_string(row));
    }
    dump.add("pixels", json_array(rows));
    dump.add("chars", json_null());
    dump.add("attrs", json_null());
  } else {
    dump.add("pixels", json_null());
    std::vector<std::string> chars;
    std::vector<std::string> attrs;
    if (!adapter.is_graphics()) {
      for (int row = 0; row < pc::ColorGraphicsAdapter::kRows; ++row) {
        std::string char_row;
        std::string attr_row;
        for (int column = 0; column < adapter.text_columns(); ++column) {
          // Both strings grow by two digits a cell, so column c is at characters 2c and 2c + 1 in
          // each: code 0x41 with attribute 0x07 adds "41" to one and "07" to the other.
          const auto cell = adapter.cell(row, column);
          append_hex_byte(char_row, cell.code);
          append_hex_byte(attr_row, cell.attribute);
        }
        chars.push_back(json_string(char_row));
        attrs.push_back(json_string(attr_row));
      }
    }
    dump.add("chars", json_array(chars));
    dump.add("attrs", json_array(attrs));
  }

  // One string a glyph, in the font's order, so that a glyph's index in the array is its index in
  // the font.
  std::vector<std::string> font;
  for (const pc::Glyph& glyph : adapter.font()) {
    std::string rows;
    for (const std::uint8_t row : glyph)
      append_hex_byte(rows, row);
    font.push_back(json_string(rows));
  }
  dump.add("font", json_array(font));

  std::vector<std::string> tones;
  // Start and end go through the same conversion as "time_ms" above, so the three can be compared
  // directly.
  for (const pc::Tone& tone : machine.speaker().record()) {
    tones.push_back(JsonObject()
                        .add("start_ms", json_number(pc::time_to_ms(tone.start)))
                        .add("hz", json_number(tone.frequency_hz))
                        .add("units", json_number(tone.duration_units))
                        .add("end_ms", json_number(pc::time_to_ms(tone.end)))
                        .text());
  }
  dump.add("tones", json_array(tones));
  // A long run lists its first and last tones; this many started in between.
  dump.add("tones_left_out", json_number(machine.speaker().tones_left_out()));
  // The members are sorted by key here, so the order of the add calls above does not show in the
  // text; a new member needs a key not yet used.
  return dump.text();
}

}  // namespace app
