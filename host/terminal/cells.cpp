/*
 * Turns a grid of PC text cells into the escape sequences that make a terminal show it, at one of
 * three colour depths. paint_changes walks the grid, skips cells that are already shown, and sends
 * a cursor move or a colour change only where the terminal's state differs from what the next cell
 * needs. Colours come from the caller's table and are matched to the nearest shade where the depth
 * cannot show them exactly. The palette functions stand apart: they redefine or restore the
 * terminal's own colour entries.
 */
#include "host/terminal/cells.hpp"

#include <array>
#include <optional>
#include <string_view>

#include "pc/colors.hpp"
#include "pc/cp437.hpp"

namespace host::terminal {
namespace {

// The PC's colour bits are blue 1, green 2, red 4, intensity 8; the ANSI colours count
// red 1, green 2, blue 4, with the bright ones in a range of their own.
int ansi_index(std::uint8_t pc_color) {
  // Swaps the blue and red bits and leaves green: PC 1 gives 4, PC 4 gives 1, PC 6 gives 3.
  // Intensity is dropped, so callers add it themselves.
  return ((pc_color & 1) << 2) | (pc_color & 2) | ((pc_color & 4) >> 2);
}

enum class Layer { foreground, background };

// The PC colour whose RGBI shade is nearest to `color`.
std::uint8_t nearest_pc_color(pc::Rgb color) {
  std::uint8_t best = 0;
  int best_distance = 1 << 30;
  for (std::uint8_t n = 0; n < 16; ++n) {
    const pc::Rgb c = pc::kColors[n];
    const int d = (c.r - color.r) * (c.r - color.r) + (c.g - color.g) * (c.g - color.g) +
                  (c.b - color.b) * (c.b - color.b);
    // The strict comparison keeps the lowest number on a tie, and an exact match, at distance 0,
    // cannot be displaced.
    if (d < best_distance) {
      best = n;
      best_distance = d;
    }
  }
  return best;
}

// Appends only the parameters of a colour sequence; set_pen supplies the escape, the separators
// and the closing 'm'.
void append_color(std::string& out, std::uint8_t pc_color, Layer layer, ColorDepth depth,
                  const CellColors& colors) {
  const bool fg = layer == Layer::foreground;
  pc_color &= 15;
  switch (depth) {
    case ColorDepth::truecolor: {
      const pc::Rgb rgb = colors[pc_color];
      out += fg ? "38;2;" : "48;2;";
      out += std::to_string(rgb.r) + ';' + std::to_string(rgb.g) + ';' + std::to_string(rgb.b);
      return;
    }
    case ColorDepth::palette256:
      out += fg ? "38;5;" : "48;5;";
      out += std::to_string(nearest_palette256(colors[pc_color]));
      return;
    case ColorDepth::ansi16: {
      // A colour still at its standard shade keeps its number; one that the table has changed
      // takes the number of the nearest standard shade.
      if (!(colors[pc_color] == pc::kColors[pc_color])) pc_color = nearest_pc_color(colors[pc_color]);
      const bool bright = (pc_color & 8) != 0;
      // PC 12, bright red, becomes 90 + 1 = 91 as foreground and 100 + 1 = 101 as background.
      const int base = fg ? (bright ? 90 : 30) : (bright ? 100 : 40);
      out += std::to_string(base + ansi_index(pc_color));
      return;
    }
  }
}

// The pen: the colours and blink the terminal writes with; unknown at the start.
struct Pen {
  // An empty optional differs from every value, so the first cell that needs an attribute sends
  // it.
  std::optional<std::uint8_t> fg, bg;
  std::optional<bool> blink;
};

void set_pen(std::string& out, Pen& pen, const TermCell& cell, ColorDepth depth,
             const CellColors& colors) {
  // A space shows neither foreground nor blink, so changes to them are not sent. The pen then
  // keeps its old values, because it must record what the terminal has, not what the cell asked
  // for.
  const bool blank = cell.character == U' ';
  std::string parts;
  const auto add = [&](auto&& write) {
    if (!parts.empty()) parts += ';';
    write();
  };
  if (!blank && pen.fg != cell.fg) {
    add([&] { append_color(parts, cell.fg, Layer::foreground, depth, colors); });
    pen.fg = cell.fg;
  }
  if (pen.bg != cell.bg) {
    add([&] { append_color(parts, cell.bg, Layer::background, depth, colors); });
    pen.bg = cell.bg;
  }
  if (!blank && pen.blink != cell.blink) {
    add([&] { parts += cell.blink ? "5" : "25"; });
    pen.blink = cell.blink;
  }
  // All changes share one sequence: steady bright white on blue from an unknown pen gives
  // "97;44;25" in 16 standard colours.
  if (!parts.empty()) out += "\x1b[" + parts + 'm';
}

}  // namespace

ColorDepth color_depth_from_environment(const char* colorterm, const char* term) {
  const std::string_view color_term = colorterm ? colorterm : "";
  if (color_term == "truecolor" || color_term == "24bit") return ColorDepth::truecolor;
  const std::string_view term_name = term ? term : "";
  // Matches names such as "xterm-256color". This is reached only when COLORTERM's value has not
  // already promised truecolor.
  if (term_name.find("256col") != std::string_view::npos) return ColorDepth::palette256;
  return ColorDepth::ansi16;
}

namespace {

// Takes an index from 16 up; lower ones would give a negative cube position. Index 208 is cube
// position 192, so levels 5, 2 and 0: 255, 135, 0. The greys run from 8 at 232 to 238 at 255.
pc::Rgb palette256_color(int index) {
  static constexpr std::array<int, 6> kCubeLevels{0, 95, 135, 175, 215, 255};
  if (index < 232) {
    const int cube = index - 16;
    return {static_cast<std::uint8_t>(kCubeLevels[static_cast<std::size_t>(cube / 36)]),
            static_cast<std::uint8_t>(kCubeLevels[static_cast<std::size_t>(cube / 6 % 6)]),
            static_cast<std::uint8_t>(kCubeLevels[static_cast<std::size_t>(cube % 6)])};
  }
  const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
  return {grey, grey, grey};
}

}  // namespace

// Gives the shade that append_color's choice stands for at this depth; for 16 colours that assumes
// the terminal's entries hold the PC's shades, as set_pc_palette makes them.
pc::Rgb shown_color(std::uint8_t pc_color, ColorDepth depth, const CellColors& colors) {
  const pc::Rgb wanted = colors[pc_color & 15];
  switch (depth) {
    case ColorDepth::truecolor:
      return wanted;
    case ColorDepth::palette256:
      return palette256_color(nearest_palette256(wanted));
    case ColorDepth::ansi16:
      break;
  }
  return pc::kColors[nearest_pc_color(wanted)];
}

std::string set_pc_palette() {
  static constexpr std::string_view kDigits = "0123456789abcdef";
  const auto hex = [](std::uint8_t value) {
    return std::string{kDigits[value >> 4], kDigits[value & 15]};
  };
  std::string out;
  for (std::uint8_t pc_color = 0; pc_color < 16; ++pc_color) {
    const pc::Rgb rgb = pc::kColors[pc_color];
    // The bright half follows the ANSI order too: PC 4 goes to entry 1 and PC 12 to entry 9.
    const int entry = ansi_index(pc_color) + ((pc_color & 8) != 0 ? 8 : 0);
    out += "\x1b]4;" + std::to_string(entry) + ";rgb:" + hex(rgb.r) + '/' + hex(rgb.g) + '/' +
           hex(rgb.b) + "\x1b\\";
  }
  return out;
}

std::string_view reset_palette() {
  // Without an entry number the sequence resets the whole palette, not just the 16 entries set
  // above.
  return "\x1b]104\x1b\\";
}

std::uint8_t nearest_palette256(std::uint8_t pc_color) {
  return nearest_palette256(pc::kColors[pc_color & 15]);
}

std::uint8_t nearest_palette256(pc::Rgb target) {
  const auto distance = [&](int r, int g, int b) {
    return (r - target.r) * (r - target.r) + (g - target.g) * (g - target.g) +
           (b - target.b) * (b - target.b);
  };
  int best = 16;
  int best_distance = 1 << 30;
  // Entries 0 to 15 are left out, since terminals let them be redefined, as set_pc_palette does;
  // the cube and the greys have the usual fixed values.
  for (int index = 16; index < 256; ++index) {
    const pc::Rgb c = palette256_color(index);
    const int d = distance(c.r, c.g, c.b);
    if (d < best_distance) {
      best = index;
      best_distance = d;
    }
  }
  return static_cast<std::uint8_t>(best);
}

// Returns an empty string when nothing differs. Only cells are compared, not `colors`: after a
// change to the table, pass a null `before` to have everything painted again.
std::string paint_changes(const CellGrid* before, const CellGrid& after, ColorDepth depth,
                          const std::vector<bool>* rows, const CellColors& colors) {
  const bool full =
      before == nullptr || before->width() != after.width() || before->height() != after.height();
  std::string out;
  // Starts unknown on every call, so nothing depends on the colours that earlier output left
  // behind.
  Pen pen;
  int cursor_x = -1;  // where the terminal's cursor stands, -1 when not known
  int cursor_y = -1;
  for (int y = 0; y < after.height(); ++y) {
    // A change in an unmarked row is not painted. A full repaint ignores the marks; otherwise
    // `rows` needs an entry for each row.
    if (!full && rows != nullptr && !(*rows)[static_cast<std::size_t>(y)]) continue;
    for (int x = 0; x < after.width(); ++x) {
      const TermCell& cell = after.at(x, y);
      if (!full && before->at(x, y) == cell) continue;
      // Neighbouring changes share one move: cells 3 and 4 of row 0 need only "1;4H", as writing
      // the first leaves the cursor on the second. Terminal positions count from 1, row first.
      if (cursor_y != y || cursor_x != x) {
        out += "\x1b[" + std::to_string(y + 1) + ';' + std::to_string(x + 1) + 'H';
      }
      set_pen(out, pen, cell, depth, colors);
      out += pc::utf8_encode(cell.character);
      cursor_y = y;
      // Without automatic wrap the cursor stays on the last column after writing there.
      cursor_x = x + 1 < after.width() ? x + 1 : -1;
    }
  }
  return out;
}

}  // namespace host::terminal
