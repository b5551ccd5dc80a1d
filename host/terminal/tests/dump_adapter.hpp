/*
 * Turns the JSON dump of a headless run back into a display adapter, so that tests can work on the
 * screen a key script leads to. One function runs the script and returns the dump; the other sets
 * the mode first, since that decides whether pixels or character cells are read, and then fills
 * the colour register and the memory.
 */
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "app/headless_session.hpp"
#include "pc/adapter.hpp"

namespace host::terminal::testing {

// The adapter in the state that a headless run's dump describes, built from the dumped
// pixels and cells alone.
inline pc::ColorGraphicsAdapter adapter_from_dump(const nlohmann::json& dump) {
  pc::ColorGraphicsAdapter adapter;
  adapter.set_mode_register(dump["bios_mode"].get<std::uint8_t>());
  auto memory = adapter.memory_for_write();
  if (adapter.is_graphics()) {
    const auto background = dump["screen_background"].get<int>();
    const auto palette = dump["screen_palette"].get<int>();
    const bool bright = dump["bright_colors"].get<bool>();
    // Background fills the low four bits, bright is bit 4 and palette bit 5: background 1, bright,
    // palette 1 gives 0x31.
    adapter.set_color_select(pc::ColorSelect{
        static_cast<std::uint8_t>(background | (bright ? 0x10 : 0) | (palette << 5))});
    const auto& rows = dump["pixels"];
    for (int y = 0; y < 200; ++y) {
      const std::string row = rows[static_cast<std::size_t>(y)].get<std::string>();
      for (int x = 0; x < 320; ++x) {
        const auto value = static_cast<std::uint8_t>(row[static_cast<std::size_t>(x)] - '0');
        auto& byte = memory[pc::ColorGraphicsAdapter::pixel_offset(x, y)];
        // Neighbouring pixels share a byte, so each is ORed in beside the others; this relies on
        // the new adapter's memory starting at zero.
        byte =
            static_cast<std::uint8_t>(byte | (value << pc::ColorGraphicsAdapter::pixel_shift(x)));
      }
    }
  } else {
    adapter.set_color_select(pc::ColorSelect{dump["border_color"].get<std::uint8_t>()});
    const int columns = dump["text_width"].get<int>();
    for (int row = 0; row < 25; ++row) {
      const std::string chars = dump["chars"][static_cast<std::size_t>(row)].get<std::string>();
      const std::string attrs = dump["attrs"][static_cast<std::size_t>(row)].get<std::string>();
      for (int column = 0; column < columns; ++column) {
        // Each cell takes two hex digits in both strings, so a row must hold twice as many digits
        // as columns; a shorter one makes substr or stoi throw.
        const auto at = static_cast<std::size_t>(2 * column);
        // Character and attribute alternate in memory: at 80 columns, row 1, column 2 starts at 2
        // * 82 = 164, its attribute at 165.
        const auto offset = static_cast<std::size_t>(2 * (row * columns + column));
        memory[offset] = static_cast<std::uint8_t>(std::stoi(chars.substr(at, 2), nullptr, 16));
        memory[offset + 1] = static_cast<std::uint8_t>(std::stoi(attrs.substr(at, 2), nullptr, 16));
      }
    }
  }
  return adapter;
}

inline nlohmann::json headless_dump(std::string_view keys, std::uint8_t launch_mode = 3) {
  return app::run_headless_session(host::KeyScript(std::string(keys)), launch_mode,
                                   app::ToneRecord::off)
      .dump;
}

}  // namespace host::terminal::testing
