#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/terminal/cells.hpp"
#include "host/terminal/choices.hpp"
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

// Where an image of the picture stands on the terminal: it covers its cells exactly (a
// terminal paints the rest of a cell that an image only partly covers in a colour of its
// own), and holds the picture in the 4:3 shape of the tube, centred, with the border
// colour around it where the cells do not give that shape exactly.
struct ImageBox {
  int column = 0, row = 0;    // top-left cell, from 0
  int columns = 0, rows = 0;  // cells covered
  int width_px = 0, height_px = 0;  // the image: columns x rows cells
  int cell_width_px = 0, cell_height_px = 0;
  int picture_x = 0, picture_y = 0;  // the picture in the image
  int picture_width_px = 0, picture_height_px = 0;
  friend bool operator==(const ImageBox&, const ImageBox&) = default;
};

// The box for an image in a terminal of `geometry` with cells of `cell_width_px` x
// `cell_height_px`, no larger than `largest_width_px` x `largest_height_px` where those are
// not 0: the largest 4:3 picture in the terminal less its last row (so that drawing can
// never scroll the screen), up to the largest image sent, centred, on whole cells.
ImageBox image_box(TerminalGeometry geometry, int cell_width_px, int cell_height_px,
                   int largest_width_px = 0, int largest_height_px = 0);

// How the graphics picture is shown, the best the terminal can do.
enum class PictureRendering { sixel, kitty, half_blocks, fitted };

PictureRendering choose_picture_rendering(GraphicsSupport support, TerminalGeometry geometry,
                                          GraphicsChoice choice = GraphicsChoice::automatic);

// The colour depth to draw with: the one asked for, else 24-bit colour where the
// environment announces it or the terminal shows images (every terminal that answers a
// graphics query takes 24-bit colours), else what the environment announces.
ColorDepth choose_color_depth(ColorChoice choice, ColorDepth announced, GraphicsSupport support);

// Turns the display into what to send the terminal, keeping what the terminal shows so
// that only what changed is sent again.
class ScreenPainter {
 public:
  ScreenPainter(GraphicsSupport support, ColorDepth depth,
                GraphicsChoice choice = GraphicsChoice::automatic,
                const pc::Monitor& monitor = {})
      : support_(support), depth_(depth), choice_(choice), monitor_(monitor) {
    picture_.set_monitor(monitor);
    for (std::uint8_t color = 0; color < 16; ++color) {
      cell_colors_[0][color] = monitor.solid(color, pc::BurstPhase::normal);
      cell_colors_[1][color] = monitor.solid(color, pc::BurstPhase::text80);
    }
  }

  // The bytes that bring the terminal up to date with the display; empty when nothing
  // changed. A new geometry draws everything again.
  std::string paint(const pc::ColorGraphicsAdapter& adapter, TerminalGeometry geometry);
  // Forget what the terminal shows (it was cleared or resized): the next paint is whole.
  void invalidate();
  // A line of plain text written in the terminal's own colours on its last row, where the
  // screen leaves that row to spare (a taller terminal than the screen needs, or an image,
  // which never covers the last row); empty for none. Longer lines are cut at the row's
  // last column but one, so that writing never scrolls.
  void set_status(std::string line);
  // What removes the painter's own traces (an image of the kitty protocol) at the end.
  std::string clear_images() const;

  PictureRendering rendering_for(const pc::ColorGraphicsAdapter& adapter,
                                 TerminalGeometry geometry) const;

 private:
  std::string paint_picture_image(const pc::ColorGraphicsAdapter& adapter,
                                  TerminalGeometry geometry, PictureRendering rendering);
  std::string paint_cursor(const pc::ColorGraphicsAdapter& adapter, TerminalGeometry geometry);
  std::string paint_status(TerminalGeometry geometry);

  GraphicsSupport support_;
  ColorDepth depth_;
  GraphicsChoice choice_;
  pc::Monitor monitor_;
  // The monitor's colours for solid areas, by burst phase (80-column text has its own).
  std::array<CellColors, 2> cell_colors_{};
  std::optional<CellGrid> shown_;  // the cells the terminal shows
  CellGrid next_;                  // the same between paints; rows are rendered into it
  pc::ColorGraphicsAdapter::Shown painted_;
  std::optional<TerminalGeometry> painted_geometry_;
  bool image_shown_ = false;  // the picture as an image, intact
  pc::KeptPicture picture_;   // the picture, for the image renderings
  std::optional<ImageBox> shown_box_;
  bool kitty_image_shown_ = false;
  std::optional<std::string> cursor_shown_;  // the cursor sequence last sent
  std::string status_;
  bool status_shown_ = false;  // as it is now, on a row to spare
  bool row_to_spare_ = false;  // the screen as last rendered leaves the last row free
};

// The notice shown while the terminal is smaller than the screen needs, as the text to
// send: its words wrapped into lines that fit the terminal's width, the terminal's size
// first, so that it shows however few rows there are.
std::string too_small_notice(TerminalGeometry geometry);

}  // namespace host::terminal
