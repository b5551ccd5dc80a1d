#include "app/dump.hpp"

#include <cstdio>
#include <string>

namespace app {
namespace {

std::string hex_byte(std::uint8_t value) {
  char buffer[3];
  std::snprintf(buffer, sizeof buffer, "%02X", value);
  return buffer;
}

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

nlohmann::json colors_dump(const sheet::Setting& setting, const pc::Monitor& monitor) {
  if (!preview::in_range(setting)) return nullptr;
  const pc::ColorSelect colors = sheet::board_screen(setting).colors;
  const auto shown = [&](int value) {
    const pc::Rgb c = monitor.solid(pc::graphics_color(colors, static_cast<std::uint8_t>(value)));
    return "#" + hex_byte(c.r) + hex_byte(c.g) + hex_byte(c.b);
  };
  return {{"setting",
           {{"background", setting.background},
            {"palette", setting.palette},
            {"domino_color", setting.domino_color}}},
          {"background", shown(0)},
          {"palette", {shown(1), shown(2), shown(3)}}};
}

nlohmann::json machine_dump(const pc::Machine& machine, const screen::Screen& screen,
                            pc::Halt::Cause cause, const pc::Monitor& monitor,
                            const sheet::Setting* setting) {
  const pc::ColorGraphicsAdapter& adapter = machine.adapter();
  const screen::DisplayState& display = screen.display_state();
  const bool waiting = std::string(end_name(screen, cause)) == "waiting";
  nlohmann::json dump;
  dump["end"] = end_name(screen, cause);
  dump["completion_code"] =
      waiting ? nlohmann::json(nullptr) : nlohmann::json(machine.status_byte());
  dump["time_ms"] = pc::time_to_ms(machine.now());
  dump["bios_mode"] = adapter.mode();
  dump["display_mode"] = display_mode_name(display.display_mode);
  dump["text_width"] = display.text_width;
  dump["cursor"] = {display.cursor_row, display.cursor_column};
  dump["cursor_visible"] = !adapter.cursor_shape().hidden;
  dump["screen_background"] = display.screen_background;
  dump["screen_palette"] = display.screen_palette;
  dump["bright_colors"] = display.bright_colors;
  dump["border_color"] = display.border_color;
  dump["text_attribute"] = display.text_attribute;
  dump["clear_attribute"] = display.clear_attribute;
  dump["monitor"] = pc::monitor_name(monitor.kind());
  // The card's revision matters only to a monitor on its composite output.
  dump["card"] = monitor.decodes_dots() ? nlohmann::json(pc::card_name(monitor.card()))
                                        : nlohmann::json(nullptr);
  dump["colors"] = setting != nullptr ? colors_dump(*setting, monitor) : nlohmann::json(nullptr);
  // The knobs as they are set, each one the monitor lacks null: "hue", "saturation",
  // "contrast", "brightness".
  for (const pc::Knob knob : pc::kKnobs) {
    dump[std::string(pc::knob_name(knob))] =
        pc::has_knob(monitor.kind(), knob) ? nlohmann::json(pc::knob_value(monitor.knobs(), knob))
                                           : nlohmann::json(nullptr);
  }

  if (adapter.is_four_color_graphics()) {
    nlohmann::json rows = nlohmann::json::array();
    for (int y = 0; y < pc::ColorGraphicsAdapter::kGraphicsHeight; ++y) {
      std::string row(pc::ColorGraphicsAdapter::kGraphicsWidth, '0');
      for (int x = 0; x < pc::ColorGraphicsAdapter::kGraphicsWidth; ++x) {
        row[static_cast<std::size_t>(x)] = static_cast<char>('0' + adapter.pixel(x, y));
      }
      rows.push_back(std::move(row));
    }
    dump["pixels"] = std::move(rows);
    dump["chars"] = nullptr;
    dump["attrs"] = nullptr;
  } else {
    dump["pixels"] = nullptr;
    nlohmann::json chars = nlohmann::json::array();
    nlohmann::json attrs = nlohmann::json::array();
    if (!adapter.is_graphics()) {
      for (int row = 0; row < pc::ColorGraphicsAdapter::kRows; ++row) {
        std::string char_row;
        std::string attr_row;
        for (int column = 0; column < adapter.text_columns(); ++column) {
          const auto cell = adapter.cell(row, column);
          char_row += hex_byte(cell.code);
          attr_row += hex_byte(cell.attribute);
        }
        chars.push_back(std::move(char_row));
        attrs.push_back(std::move(attr_row));
      }
    }
    dump["chars"] = std::move(chars);
    dump["attrs"] = std::move(attrs);
  }

  nlohmann::json font = nlohmann::json::array();
  for (const pc::Glyph& glyph : adapter.font()) {
    std::string rows;
    for (const std::uint8_t row : glyph)
      rows += hex_byte(row);
    font.push_back(std::move(rows));
  }
  dump["font"] = std::move(font);

  nlohmann::json tones = nlohmann::json::array();
  for (const pc::Tone& tone : machine.speaker().record()) {
    tones.push_back({{"start_ms", pc::time_to_ms(tone.start)},
                     {"hz", tone.frequency_hz},
                     {"units", tone.duration_units},
                     {"end_ms", pc::time_to_ms(tone.end)}});
  }
  dump["tones"] = std::move(tones);
  // A long run lists its first and last tones; this many started in between.
  dump["tones_left_out"] = machine.speaker().tones_left_out();
  return dump;
}

}  // namespace app
