#include "host/terminal/painter.hpp"

#include <algorithm>
#include <utility>

#include "host/terminal/image_protocols.hpp"
#include "pc/render.hpp"

namespace host::terminal {
namespace {

// A terminal that tells its pixel size neither way is taken to have cells this small, so
// that an image sized by them can only come out smaller than the room, never larger.
constexpr int kAssumedCellWidthPx = 6;
constexpr int kAssumedCellHeightPx = 12;

struct CellSize {
  int width_px, height_px;
  bool known;
};

bool believable_cell(int width_px, int height_px) {
  return width_px > 0 && height_px > 0 && width_px <= kLargestCellWidthPx &&
         height_px <= kLargestCellHeightPx;
}

CellSize cell_size(TerminalGeometry geometry, GraphicsSupport support) {
  if (geometry.width_px > 0 && geometry.height_px > 0 && geometry.columns > 0 && geometry.rows > 0)
    return {std::max(1, geometry.width_px / geometry.columns),
            std::max(1, geometry.height_px / geometry.rows), true};
  if (believable_cell(support.cell_width_px, support.cell_height_px))
    return {support.cell_width_px, support.cell_height_px, true};
  return {kAssumedCellWidthPx, kAssumedCellHeightPx, false};
}

// Where the image stands: the largest 4:3 box in the terminal (up to the largest image
// sent), less its last row so that drawing it can never scroll the screen, centred,
// starting on a cell.
ImageBox image_box(TerminalGeometry geometry, CellSize cell) {
  const std::int64_t room_w = std::int64_t{geometry.columns} * cell.width_px;
  const std::int64_t room_h = std::int64_t{geometry.rows - 1} * cell.height_px;
  const int width = static_cast<int>(
      std::min({room_w, room_h * 4 / 3, std::int64_t{kLargestImageWidthPx}}));
  const int height = width * 3 / 4;
  ImageBox box{};
  box.width_px = width;
  box.height_px = height;
  box.columns = std::max(1, width / cell.width_px);
  box.rows = std::max(1, height / cell.height_px);
  box.column = (geometry.columns - box.columns) / 2;
  box.row = (geometry.rows - 1 - box.rows) / 2;
  box.cell_height_px = cell.height_px;
  return box;
}

// The first and last rows marked, if any are.
std::optional<std::pair<int, int>> marked_rows(const std::vector<bool>& rows) {
  std::optional<std::pair<int, int>> range;
  for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
    if (rows[static_cast<std::size_t>(y)]) range = range ? std::pair{range->first, y} : std::pair{y, y};
  }
  return range;
}

std::string move_to(int column, int row) {
  return "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

bool fits(TerminalGeometry geometry) {
  return geometry.columns >= kMinimumColumns && geometry.rows >= kMinimumRows;
}

}  // namespace

TerminalGeometry drawable_geometry(TerminalGeometry told) {
  TerminalGeometry drawn = told;
  drawn.columns = std::clamp(told.columns, 0, kMaximumColumns);
  drawn.rows = std::clamp(told.rows, 0, kMaximumRows);
  if (told.width_px <= 0 || told.height_px <= 0 || told.columns <= 0 || told.rows <= 0 ||
      !believable_cell(told.width_px / told.columns, told.height_px / told.rows)) {
    drawn.width_px = drawn.height_px = 0;
    return drawn;
  }
  // The same cells, fewer of them.
  drawn.width_px = static_cast<int>(std::int64_t{told.width_px} * drawn.columns / told.columns);
  drawn.height_px = static_cast<int>(std::int64_t{told.height_px} * drawn.rows / told.rows);
  return drawn;
}

PictureRendering choose_picture_rendering(GraphicsSupport support, TerminalGeometry geometry) {
  if (support.sixel) return PictureRendering::sixel;
  if (support.kitty) return PictureRendering::kitty;
  if (geometry.columns >= kHalfBlockColumns && geometry.rows >= kHalfBlockRows)
    return PictureRendering::half_blocks;
  return PictureRendering::fitted;
}

PictureRendering ScreenPainter::rendering_for(const pc::ColorGraphicsAdapter& adapter,
                                              TerminalGeometry geometry) const {
  const PictureRendering rendering =
      choose_picture_rendering(support_, drawable_geometry(geometry));
  // The 640 x 200 picture needs 640 columns for half blocks.
  if (rendering == PictureRendering::half_blocks && !adapter.is_four_color_graphics())
    return PictureRendering::fitted;
  return rendering;
}

void ScreenPainter::invalidate() {
  shown_.reset();
  painted_ = {};
  painted_geometry_.reset();
  image_shown_ = false;
  cursor_shown_.reset();
}

std::string ScreenPainter::clear_images() const {
  return kitty_image_shown_ ? std::string(kitty_delete_picture()) : std::string();
}

std::string ScreenPainter::paint(const pc::ColorGraphicsAdapter& adapter, TerminalGeometry told) {
  if (painted_geometry_ != told) invalidate();
  if (!fits(told)) {
    if (painted_geometry_) return {};
    painted_geometry_ = told;
    return clear_images() + "\x1b[0m\x1b[2J" + too_small_notice(told);
  }
  const TerminalGeometry geometry = drawable_geometry(told);
  std::string out;
  if (!painted_geometry_) {
    out += clear_images();
    kitty_image_shown_ = false;
    out += "\x1b[0m";
  }
  painted_geometry_ = told;
  if (painted_ == adapter.shown_now()) return out;
  // The scan lines that changed since the last paint, from the display's own record: only
  // the terminal rows that show them are rendered and compared again.
  const pc::ColorGraphicsAdapter::PictureLines changed = adapter.changed_lines_since(painted_);
  painted_ = adapter.shown_now();

  const PictureRendering rendering = rendering_for(adapter, geometry);
  const bool as_image = adapter.is_graphics() && (rendering == PictureRendering::sixel ||
                                                  rendering == PictureRendering::kitty);
  if (!as_image && kitty_image_shown_) {
    out += kitty_delete_picture();
    kitty_image_shown_ = false;
  }
  if (!as_image && image_shown_) {
    // A sixel image stays until cells are written over it: write them all.
    shown_.reset();
    image_shown_ = false;
  }
  const CellRendering cell_rendering = rendering == PictureRendering::half_blocks
                                           ? CellRendering::half_blocks
                                           : CellRendering::fitted;
  if (!shown_ || changed.all()) {
    // A new mode or new colours: everything is rendered again, and still only the cells
    // that differ are sent.
    CellGrid cells = as_image ? render_border_cells(adapter, geometry.columns, geometry.rows)
                              : render_screen_cells(adapter, geometry.columns, geometry.rows,
                                                    cell_rendering);
    out += paint_changes(shown_ ? &*shown_ : nullptr, cells, depth_);
    // Cells written under the image wipe it there: then the whole image goes again.
    if (!shown_ || !(*shown_ == cells)) image_shown_ = false;
    next_ = cells;
    shown_ = std::move(cells);
  } else if (!as_image) {
    // `next_` equals `shown_` between paints; the rows written here are compared and
    // then taken over.
    const std::vector<bool> written = update_screen_cells(adapter, cell_rendering, changed, next_);
    out += paint_changes(&*shown_, next_, depth_, &written);
    for (int y = 0; y < next_.height(); ++y) {
      if (!written[static_cast<std::size_t>(y)]) continue;
      for (int x = 0; x < next_.width(); ++x)
        shown_->at(x, y) = next_.at(x, y);
    }
  }
  if (as_image) out += paint_picture_image(adapter, geometry, rendering);
  out += paint_cursor(adapter, geometry);
  return out;
}

std::string ScreenPainter::paint_picture_image(const pc::ColorGraphicsAdapter& adapter,
                                               TerminalGeometry geometry,
                                               PictureRendering rendering) {
  const CellSize cell = cell_size(geometry, support_);
  const ImageBox box = image_box(geometry, cell);
  const bool intact = image_shown_ && shown_box_ == box;
  picture_.update(adapter, false);
  const auto changed = marked_rows(picture_.changed_rows());
  if (intact && !changed) return {};
  const pc::Image& picture = picture_.image();
  std::string out = "\x1b[0m";
  if (rendering == PictureRendering::kitty) {
    // The terminal scales the picture over the box's cells; sending it replaces the last.
    out += move_to(box.column, box.row) + encode_kitty_picture(picture, box.columns, box.rows);
    kitty_image_shown_ = true;
  } else {
    // Sixel: where the terminal tells its cell size, only the cell rows that changed are
    // sent again, as a strip of the image that starts on a cell row.
    int first_row_px = 0;
    int rows_px = box.height_px;
    if (intact && cell.known) {
      const int height = picture.height;
      const int top_px = (changed->first * box.height_px + height - 1) / height;
      const int bottom_px = ((changed->second + 1) * box.height_px + height - 1) / height - 1;
      first_row_px = top_px / box.cell_height_px * box.cell_height_px;
      rows_px = std::min(box.height_px, (bottom_px / box.cell_height_px + 1) * box.cell_height_px) -
                first_row_px;
    }
    out += move_to(box.column, box.row + first_row_px / box.cell_height_px) +
           encode_sixel_picture(picture, box.width_px, box.height_px, first_row_px, rows_px);
  }
  image_shown_ = true;
  shown_box_ = box;
  // The terminal's cursor after an image is not where cells were written: place it again.
  cursor_shown_.reset();
  return out;
}

std::string ScreenPainter::paint_cursor(const pc::ColorGraphicsAdapter& adapter,
                                        TerminalGeometry geometry) {
  // The display's own cursor exists only in text modes; a typed line in graphics mode
  // draws its own mark into the picture.
  std::string wanted = "\x1b[?25l";
  const auto shape = adapter.cursor_shape();
  if (!adapter.is_graphics() && !shape.hidden && shape.start_line <= shape.end_line) {
    const int cell_width = adapter.text_columns() == 40 ? 2 : 1;
    const int left = std::max(0, (geometry.columns - kMinimumColumns) / 2);
    const int top = std::max(0, (geometry.rows - kMinimumRows) / 2);
    wanted = move_to(left + adapter.cursor_column() * cell_width, top + adapter.cursor_row()) +
             "\x1b[?25h";
  }
  // Writing cells moves the terminal's cursor, so a shown cursor is placed again.
  if (cursor_shown_ == wanted && wanted == "\x1b[?25l") return {};
  cursor_shown_ = wanted;
  return wanted;
}

std::string too_small_notice(TerminalGeometry geometry) {
  return "\x1b[1;1Hdomino-colors needs a terminal of at least " + std::to_string(kMinimumColumns) +
         " x " + std::to_string(kMinimumRows) + " characters; this one is " +
         std::to_string(geometry.columns) + " x " + std::to_string(geometry.rows) + '.';
}

}  // namespace host::terminal
