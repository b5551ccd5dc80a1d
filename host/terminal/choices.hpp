#pragma once

#include <optional>
#include <string_view>

#include "pc/monitor.hpp"

namespace host::terminal {

// What the user asked for: the best rendering and colours the terminal can do, or one of
// them whatever the terminal says of itself.
enum class GraphicsChoice { automatic, sixel, kitty, blocks, text };
enum class ColorChoice { automatic, truecolor, palette256, ansi16 };

// How the user asked the picture and the colours to be drawn.
struct TerminalSettings {
  GraphicsChoice graphics = GraphicsChoice::automatic;
  ColorChoice colors = ColorChoice::automatic;
  pc::Monitor monitor;  // what shows the picture: images decoded on it, cells in its colours
};

// The choices by their names on the command line and in the environment; nothing for
// another name.
inline constexpr std::string_view kGraphicsChoiceNames = "auto, sixel, kitty, blocks or text";
inline constexpr std::string_view kColorChoiceNames = "auto, truecolor, 256 or 16";

constexpr std::optional<GraphicsChoice> graphics_choice_named(std::string_view name) {
  if (name == "auto") return GraphicsChoice::automatic;
  if (name == "sixel") return GraphicsChoice::sixel;
  if (name == "kitty") return GraphicsChoice::kitty;
  if (name == "blocks") return GraphicsChoice::blocks;
  if (name == "text") return GraphicsChoice::text;
  return std::nullopt;
}

constexpr std::optional<ColorChoice> color_choice_named(std::string_view name) {
  if (name == "auto") return ColorChoice::automatic;
  if (name == "truecolor") return ColorChoice::truecolor;
  if (name == "256") return ColorChoice::palette256;
  if (name == "16") return ColorChoice::ansi16;
  return std::nullopt;
}

}  // namespace host::terminal
