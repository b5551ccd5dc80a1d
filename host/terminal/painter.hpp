#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>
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
// The narrowest picture in an image that is still readable: a pixel of the image for each
// of the graphics picture's.
inline constexpr int kReadablePictureWidthPx = 320;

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

// The rows of the terminal an image always leaves below it: the row that takes the cursor
// a sixel image leaves under itself (some terminals move it one row further still), and
// the last row, so that drawing can never scroll the screen. The first of them is spare
// for a line under the picture.
inline constexpr int kRowsUnderImage = 2;

// The box for an image in a terminal of `geometry` with cells of `cell_width_px` x
// `cell_height_px`, no larger than `largest_width_px` x `largest_height_px` where those are
// not 0: the largest 4:3 picture in the terminal less its kRowsUnderImage last rows, up to
// the largest image sent, centred, on whole cells.
ImageBox image_box(TerminalGeometry geometry, int cell_width_px, int cell_height_px,
                   int largest_width_px = 0, int largest_height_px = 0);

// How the graphics picture is shown, the best the terminal can do.
enum class PictureRendering { sixel, kitty, half_blocks, fitted };

PictureRendering choose_picture_rendering(GraphicsSupport support, TerminalGeometry geometry,
                                          GraphicsChoice choice = GraphicsChoice::automatic);

// Why the rendering the user asked for cannot be shown in this terminal, as one line;
// nothing where it can, or where the terminal may show it without saying so (a sixel
// terminal that does not list sixel graphics). A multiplexer shows images only where it
// shows sixel graphics itself or is tmux passing them on; a kitty image needs a terminal
// that answered the kitty graphics query.
std::optional<std::string> unshowable_choice(GraphicsChoice choice, GraphicsSupport support,
                                             const TerminalEnvironment& environment);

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
  // A line of text under the picture, where the terminal has a row to spare below it (and
  // below the note on the colours, where that is shown); empty for none.
  void set_status(std::string line);
  // What removes the painter's own traces (an image of the kitty protocol) at the end.
  std::string clear_images() const;
  // What gives the terminal back what the painter changed (its images, its palette and
  // background colour) at the end or a suspension; the next paint changes them again.
  std::string give_back();
  // What gives back the colours the painter may change, at any moment of the run: for an
  // end that cannot ask the painter.
  std::string colors_given_back() const;
  // Whether cells were drawn in the terminal's own approximations of the sixteen colours
  // (it takes no palette changes).
  bool approximated() const { return approximated_; }

  PictureRendering rendering_for(const pc::ColorGraphicsAdapter& adapter,
                                 TerminalGeometry geometry) const;
  // The size the screen as it is now needs in a terminal of `geometry`, where that is too
  // small; nothing where it fits. Text needs 80 x 25 cells; an image of the graphics
  // picture only room for a readable picture.
  std::optional<TerminalGeometry> room_needed(const pc::ColorGraphicsAdapter& adapter,
                                              TerminalGeometry geometry) const;

 private:
  ImageBox image_box_for(TerminalGeometry geometry, PictureRendering rendering) const;
  bool sets_palette() const;
  // The cell rows of the image that show scan lines the last update of the picture changed.
  std::vector<bool> changed_cell_rows(const ImageBox& box) const;
  // The strips of the kitty image to send again, as their first row in the image and their
  // rows: the rows that changed where `exact_rows`, else the cell rows that hold them.
  std::vector<std::pair<int, int>> kitty_strips(const ImageBox& box, bool exact_rows) const;
  // What deletes the kitty strips shown, which are then none.
  std::string clear_strips();
  // What deletes every kitty image shown, which are then none.
  std::string remove_images();
  // An image's sequence as it goes to the terminal: through tmux's passthrough where that
  // is how it reaches the terminal.
  std::string passed_on(std::string_view sequence) const;
  bool sets_background() const;
  std::string paint_picture_image(const pc::ColorGraphicsAdapter& adapter,
                                  TerminalGeometry geometry, PictureRendering rendering);
  std::string paint_cursor(const pc::ColorGraphicsAdapter& adapter, TerminalGeometry geometry,
                           bool as_image);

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
  bool notice_shown_ = false;  // the terminal shows the too-small notice
  bool image_shown_ = false;  // the picture as an image, intact
  pc::KeptPicture picture_;   // the picture, for the image renderings
  std::optional<ImageBox> shown_box_;
  bool kitty_image_shown_ = false;
  pc::Image previous_picture_;  // the picture as the last image or strip showed it
  int kitty_strips_shown_ = 0;  // the strips of the kitty image sent again since it was whole
  std::optional<std::string> cursor_shown_;  // the cursor sequence last sent
  std::string status_;
  bool status_changed_ = false;  // since the cells were last rendered
  bool palette_set_ = false;                 // the terminal's sixteen colours are the PC's
  std::optional<pc::Rgb> background_sent_;   // the terminal's background, as set
  bool approximated_ = false;
};

// The line under the picture where the terminal's sixteen colours are its own.
inline constexpr std::string_view kApproximationsNote =
    "The colors shown are this terminal's approximations of the PC's";

// The notice shown while the terminal is smaller than the screen needs (`needed`), as the
// text to send: its words wrapped into lines that fit the terminal's width, the terminal's
// size first, so that it shows however few rows there are.
std::string too_small_notice(TerminalGeometry geometry,
                             TerminalGeometry needed = {kMinimumColumns, kMinimumRows});

}  // namespace host::terminal
