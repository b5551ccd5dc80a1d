#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/terminal/cells.hpp"
#include "host/terminal/probe.hpp"
#include "host/terminal/screen_cells.hpp"
#include "pc/adapter.hpp"
#include "pc/render.hpp"

namespace host::terminal {

// The terminal's size in cells, and in pixels where the terminal tells it (0 otherwise).
struct TerminalGeometry {
  int columns = 80;
  int rows = 25;
  int width_px = 0;
  int height_px = 0;
  friend bool operator==(const TerminalGeometry&, const TerminalGeometry&) = default;
};

// The largest terminal drawn, in cells: a larger one gets the screen drawn in this much
// of it, from its top left corner. The size of a terminal comes from outside and can be
// anything up to 65535 x 65535; this bounds the cells kept and sent to a few megabytes.
inline constexpr int kMaximumColumns = 1024;
inline constexpr int kMaximumRows = 512;
// The largest character cell believed, in pixels: a terminal that tells a larger one is
// treated as one that tells none.
inline constexpr int kLargestCellWidthPx = 256;
inline constexpr int kLargestCellHeightPx = 512;
// The largest image of the picture sent, in pixels (4:3): where the room is larger, the
// image is this size, centred in it.
inline constexpr int kLargestImageWidthPx = 4096;

// The part of the terminal that is drawn in: at most kMaximumColumns x kMaximumRows cells,
// with the pixel size of that part, where the terminal tells one with believable cells.
TerminalGeometry drawable_geometry(TerminalGeometry told);

// Where an image of the picture stands on the terminal.
struct ImageBox {
  int column = 0, row = 0;    // top-left cell, from 0
  int columns = 0, rows = 0;  // cells covered
  int width_px = 0, height_px = 0;
  int cell_height_px = 0;
  friend bool operator==(const ImageBox&, const ImageBox&) = default;
};

// How the graphics picture is shown, the best the terminal can do.
enum class PictureRendering { sixel, kitty, half_blocks, fitted };

PictureRendering choose_picture_rendering(GraphicsSupport support, TerminalGeometry geometry);

// Turns the display into what to send the terminal, keeping what the terminal shows so
// that only what changed is sent again.
class ScreenPainter {
 public:
  ScreenPainter(GraphicsSupport support, ColorDepth depth) : support_(support), depth_(depth) {}

  // The bytes that bring the terminal up to date with the display; empty when nothing
  // changed. A new geometry draws everything again.
  std::string paint(const pc::ColorGraphicsAdapter& adapter, TerminalGeometry geometry);
  // Forget what the terminal shows (it was cleared or resized): the next paint is whole.
  void invalidate();
  // What removes the painter's own traces (an image of the kitty protocol) at the end.
  std::string clear_images() const;

  PictureRendering rendering_for(const pc::ColorGraphicsAdapter& adapter,
                                 TerminalGeometry geometry) const;

 private:
  std::string paint_picture_image(const pc::ColorGraphicsAdapter& adapter,
                                  TerminalGeometry geometry, PictureRendering rendering);
  std::string paint_cursor(const pc::ColorGraphicsAdapter& adapter, TerminalGeometry geometry);

  GraphicsSupport support_;
  ColorDepth depth_;
  std::optional<CellGrid> shown_;  // the cells the terminal shows
  CellGrid next_;                  // the same between paints; rows are rendered into it
  pc::ColorGraphicsAdapter::Shown painted_;
  std::optional<TerminalGeometry> painted_geometry_;
  bool image_shown_ = false;  // the picture as an image, intact
  pc::KeptPicture picture_;   // the picture, for the image renderings
  std::optional<ImageBox> shown_box_;
  bool kitty_image_shown_ = false;
  std::optional<std::string> cursor_shown_;  // the cursor sequence last sent
};

// The notice shown while the terminal is smaller than the screen needs.
std::string too_small_notice(TerminalGeometry geometry);

}  // namespace host::terminal
