// Box drawing, straight into the adapter's display memory.

#include <algorithm>
#include <utility>

#include "screen/screen.hpp"

namespace screen {
namespace {

using Adapter = pc::ColorGraphicsAdapter;
using Memory = std::span<std::uint8_t, Adapter::kMemoryBytes>;

// One edge from (x1, y1) to (x2, y2), both ends included; edges are horizontal or
// vertical and run in either direction.
void draw_edge(Memory memory, int x1, int y1, int x2, int y2, std::uint8_t color) {
  const int step_x = x2 > x1 ? 1 : (x2 < x1 ? -1 : 0);
  const int step_y = y2 > y1 ? 1 : (y2 < y1 ? -1 : 0);
  for (int x = x1, y = y1;; x += step_x, y += step_y) {
    Adapter::set_pixel(memory, x, y, color);
    if (x == x2 && y == y2) break;
  }
}

}  // namespace

void Screen::draw_box(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                      std::int16_t color, Where where) {
  if (display_.display_mode != DisplayMode::graphics) {
    raise_error(ErrorCode::illegal_function_call, where);
  }
  // The drawing colour is the low byte of the argument; a pixel keeps its two low bits.
  const auto pixel_value = static_cast<std::uint8_t>(color & 3);
  const int left = std::clamp<int>(x1, 0, Adapter::kGraphicsWidth - 1);
  const int top = std::clamp<int>(y1, 0, Adapter::kGraphicsHeight - 1);
  const int right = std::clamp<int>(x2, 0, Adapter::kGraphicsWidth - 1);
  const int bottom = std::clamp<int>(y2, 0, Adapter::kGraphicsHeight - 1);

  const Memory memory = machine_.adapter().memory_for_write(top, bottom);
  draw_edge(memory, left, top, right, top, pixel_value);
  draw_edge(memory, right, top, right, bottom, pixel_value);
  draw_edge(memory, right, bottom, left, bottom, pixel_value);
  draw_edge(memory, left, bottom, left, top, pixel_value);
}

}  // namespace screen
