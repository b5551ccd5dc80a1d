#include "host/terminal/painter.hpp"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <utility>

#include "host/terminal/image_protocols.hpp"
#include "host/picture/layout.hpp"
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

// The cell size from the terminal's pixel size, and from its answer to the cell size query.
// Where it tells both, the smaller: a terminal's pixel size may count its inner margins
// (Konsole's does), which makes the cells it divides into look larger than they are, and
// an image sized by those would run past the rows it was meant for.
CellSize cell_size(TerminalGeometry geometry, GraphicsSupport support) {
  const bool told_cells = believable_cell(support.cell_width_px, support.cell_height_px);
  if (geometry.width_px > 0 && geometry.height_px > 0 && geometry.columns > 0 && geometry.rows > 0) {
    CellSize divided{std::max(1, geometry.width_px / geometry.columns),
                     std::max(1, geometry.height_px / geometry.rows), true};
    if (told_cells) {
      divided.width_px = std::min(divided.width_px, support.cell_width_px);
      divided.height_px = std::min(divided.height_px, support.cell_height_px);
    }
    return divided;
  }
  if (told_cells) return {support.cell_width_px, support.cell_height_px, true};
  return {kAssumedCellWidthPx, kAssumedCellHeightPx, false};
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


constexpr std::uint32_t pack(pc::Rgb c) {
  return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

constexpr pc::Rgb unpack(std::uint32_t c) {
  return {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
          static_cast<std::uint8_t>(c)};
}

// How two neighbouring pixels may blend where their blocks meet: freely in an image that
// can hold every colour that makes; in quarters, or not at all, in a sixel image, which
// has a few hundred colours at most.
enum class Blends { allowed, quarters, rounded };

// The taps that scale `source_size` pixels to `output_size`, their blends as allowed.
std::vector<host::picture::Tap> taps(int source_size, int output_size, Blends blends) {
  std::vector<host::picture::Tap> all = host::picture::sharp_taps(source_size, output_size);
  if (blends == Blends::quarters) {
    for (auto& tap : all) {
      tap.second_weight = (tap.second_weight + 32) / 64 * 64;
      if (tap.second_weight == 0) tap.second = tap.first;
      if (tap.second_weight == 256) tap = {tap.second, tap.second, 0};
    }
  } else if (blends == Blends::rounded) {
    for (auto& tap : all) {
      if (tap.second_weight >= 128) tap.first = tap.second;
      tap.second = tap.first;
      tap.second_weight = 0;
    }
  }
  return all;
}

// The image of the box: the picture scaled as the window scales it (every pixel a sharp
// block, only where two blocks meet may one row or column blend them) into the box's
// picture, the border colour around it. With `rows_px`, only the image's rows from
// `first_row_px` on, as many as that.
pc::Image boxed_picture(const pc::Image& picture, pc::Rgb border, const ImageBox& box,
                        Blends blends, int first_row_px = 0, int rows_px = -1) {
  if (rows_px < 0) rows_px = box.height_px - first_row_px;
  pc::Image image;
  image.width = box.width_px;
  image.height = rows_px;
  image.pixels.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height),
                      border);
  if (picture.width <= 0 || picture.height <= 0) return image;
  // The picture's rows that fall in the part of the image asked for.
  const int first_y = std::max(0, first_row_px - box.picture_y);
  const int end_y = std::min(box.picture_height_px, first_row_px + rows_px - box.picture_y);
  if (first_y >= end_y) return image;
  std::vector<std::uint32_t> source(picture.pixels.size());
  std::transform(picture.pixels.begin(), picture.pixels.end(), source.begin(), pack);
  const auto columns = taps(picture.width, box.picture_width_px, blends);
  const auto rows = taps(picture.height, box.picture_height_px, blends);
  std::vector<std::uint32_t> row(static_cast<std::size_t>(box.picture_width_px));
  for (int y = first_y; y < end_y; ++y) {
    const auto& tap = rows[static_cast<std::size_t>(y)];
    if (y == first_y || !(tap == rows[static_cast<std::size_t>(y - 1)]))
      host::picture::scale_row(source, picture.width, columns, tap, row);
    const auto at = static_cast<std::size_t>(box.picture_y + y - first_row_px) *
                        static_cast<std::size_t>(image.width) +
                    static_cast<std::size_t>(box.picture_x);
    std::transform(row.begin(), row.end(), image.pixels.begin() + static_cast<std::ptrdiff_t>(at),
                   unpack);
  }
  return image;
}

// The columns from `left` to before `right` of an image.
pc::Image cropped(const pc::Image& image, int left, int right) {
  if (left == 0 && right == image.width) return image;
  pc::Image part;
  part.width = right - left;
  part.height = image.height;
  part.pixels.reserve(static_cast<std::size_t>(part.width) * static_cast<std::size_t>(part.height));
  for (int y = 0; y < image.height; ++y) {
    const auto row = image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
    part.pixels.insert(part.pixels.end(), row + left, row + right);
  }
  return part;
}

// The colours of an image, up to `most` of them; nothing when there are more.
std::optional<std::vector<pc::Rgb>> colors_of(const pc::Image& image, std::size_t most) {
  std::vector<pc::Rgb> colors;
  pc::Rgb last = image.pixels.empty() ? pc::Rgb{} : image.pixels.front();
  if (!image.pixels.empty()) colors.push_back(last);
  for (const pc::Rgb& pixel : image.pixels) {
    if (pixel == last) continue;
    last = pixel;
    if (std::find(colors.begin(), colors.end(), pixel) != colors.end()) continue;
    if (colors.size() == most) return std::nullopt;
    colors.push_back(pixel);
  }
  return colors;
}

// The `most` colours that cover most of an image: the registers for a picture of more
// colours than the terminal has (a composite monitor's), each pixel then shown in the
// nearest of them.
std::vector<pc::Rgb> commonest_colors(const pc::Image& image, std::size_t most) {
  std::unordered_map<std::uint32_t, std::size_t> counts;
  for (const pc::Rgb& pixel : image.pixels) ++counts[pack(pixel)];
  std::vector<std::pair<std::size_t, std::uint32_t>> by_count;
  by_count.reserve(counts.size());
  for (const auto& [color, count] : counts) by_count.emplace_back(count, color);
  const std::size_t kept = std::min(most, by_count.size());
  std::partial_sort(by_count.begin(), by_count.begin() + static_cast<std::ptrdiff_t>(kept),
                    by_count.end(), std::greater<>());
  std::vector<pc::Rgb> colors;
  for (std::size_t i = 0; i < kept; ++i) colors.push_back(unpack(by_count[i].second));
  return colors;
}

// Whether the image row `image_row` shows a scan line of the picture that changed.
bool shows_changed_line(const std::vector<host::picture::Tap>& rows, const std::vector<bool>& changed,
                        int image_row) {
  if (image_row < 0 || image_row >= static_cast<int>(rows.size())) return false;
  const auto& tap = rows[static_cast<std::size_t>(image_row)];
  const auto line = [&](int y) {
    return y >= 0 && y < static_cast<int>(changed.size()) && changed[static_cast<std::size_t>(y)];
  };
  return line(tap.first) || line(tap.second);
}

constexpr std::string_view kResetBackground = "\x1b]111\x1b\\";

std::string background_sequence(pc::Rgb color) {
  static constexpr std::string_view kDigits = "0123456789abcdef";
  std::string out = "\x1b]11;rgb:";
  for (const std::uint8_t value : {color.r, color.g, color.b}) {
    if (out.back() != ':') out += '/';
    out += kDigits[value >> 4];
    out += kDigits[value & 15];
  }
  return out + "\x1b\\";
}

// A line of text across a row of cells, centred, in light grey on the row's colour.
void write_line(CellGrid& cells, int row, std::string_view text) {
  const int length = std::min<int>(static_cast<int>(text.size()), cells.width());
  const int left = (cells.width() - length) / 2;
  for (int i = 0; i < length; ++i) {
    TermCell& cell = cells.at(left + i, row);
    if (text[static_cast<std::size_t>(i)] != ' ')
      cell = TermCell{static_cast<char32_t>(text[static_cast<std::size_t>(i)]), 7, cell.bg, false};
  }
}

// A status line in lines of at most `width` characters, broken after its "; " where it is
// longer; a part longer than a line is cut.
std::vector<std::string> status_lines(const std::string& status, int columns) {
  std::vector<std::string> lines;
  const auto width = static_cast<std::size_t>(std::max(columns, 1));
  std::size_t from = 0;
  while (from < status.size()) {
    std::size_t end = status.size();
    if (end - from > width) {
      // The last break that fits, else the line is cut.
      const std::size_t brk = status.rfind("; ", from + width - 1);
      end = brk != std::string::npos && brk > from ? brk + 1 : from + width;
    }
    lines.push_back(status.substr(from, std::min(end - from, width)));
    from = end;
    while (from < status.size() && status[from] == ' ') ++from;
  }
  return lines;
}

// The sixel colour registers taken where the terminal does not tell its number.
constexpr int kAssumedColorRegisters = 16;
constexpr int kMostSixelColors = 256;

}  // namespace

ImageBox image_box(TerminalGeometry geometry, int cell_width_px, int cell_height_px,
                   int largest_width_px, int largest_height_px) {
  const std::int64_t cell_w = std::max(1, cell_width_px);
  const std::int64_t cell_h = std::max(1, cell_height_px);
  std::int64_t room_w = std::min<std::int64_t>(std::int64_t{geometry.columns} * cell_w,
                                               kLargestImageWidthPx);
  std::int64_t room_h =
      std::min<std::int64_t>(std::int64_t{std::max(1, geometry.rows - kRowsUnderImage)} * cell_h,
                             kLargestImageWidthPx * 3 / 4);
  if (largest_width_px > 0) room_w = std::min<std::int64_t>(room_w, largest_width_px);
  if (largest_height_px > 0) room_h = std::min<std::int64_t>(room_h, largest_height_px);
  // The 4:3 picture, then the cells that hold it, as long as they stay in the room.
  const std::int64_t want_w = std::min(room_w, room_h * 4 / 3);
  const std::int64_t want_h = want_w * 3 / 4;
  ImageBox box{};
  box.cell_width_px = static_cast<int>(cell_w);
  box.cell_height_px = static_cast<int>(cell_h);
  box.columns = static_cast<int>(
      std::max<std::int64_t>(1, std::min((want_w + cell_w - 1) / cell_w, room_w / cell_w)));
  box.rows = static_cast<int>(
      std::max<std::int64_t>(1, std::min((want_h + cell_h - 1) / cell_h, room_h / cell_h)));
  box.width_px = static_cast<int>(box.columns * cell_w);
  box.height_px = static_cast<int>(box.rows * cell_h);
  box.picture_width_px = std::max(1, std::min<int>(box.width_px, static_cast<int>(want_w)));
  box.picture_width_px = std::min(box.picture_width_px, box.height_px * 4 / 3);
  box.picture_height_px = std::max(1, std::min(box.height_px, box.picture_width_px * 3 / 4));
  box.picture_x = (box.width_px - box.picture_width_px) / 2;
  box.picture_y = (box.height_px - box.picture_height_px) / 2;
  box.column = std::max(0, (geometry.columns - box.columns) / 2);
  box.row = std::max(0, (geometry.rows - kRowsUnderImage - box.rows) / 2);
  return box;
}

std::optional<std::string> unshowable_choice(GraphicsChoice choice, GraphicsSupport support,
                                             const TerminalEnvironment& environment) {
  if (choice != GraphicsChoice::sixel && choice != GraphicsChoice::kitty) return std::nullopt;
  const std::string option = choice == GraphicsChoice::sixel ? "--terminal-graphics sixel: "
                                                             : "--terminal-graphics kitty: ";
  if (environment.term.starts_with("linux")) return option + "the Linux console cannot show images";
  if (support.multiplexer || in_multiplexer(environment)) {
    if (choice == GraphicsChoice::sixel && support.sixel) return std::nullopt;
    if (support.passthrough) return std::nullopt;
    if (environment.tmux || support.tmux)
      return option +
             "tmux passes images on to its terminal only with its allow-passthrough option on";
    return option + "GNU screen cannot pass images on to its terminal";
  }
  if (choice == GraphicsChoice::kitty && !support.kitty)
    return option + "the terminal did not answer the kitty graphics query, so it cannot show them";
  return std::nullopt;
}

ColorDepth choose_color_depth(ColorChoice choice, ColorDepth announced, GraphicsSupport support) {
  switch (choice) {
    case ColorChoice::truecolor:
      return ColorDepth::truecolor;
    case ColorChoice::palette256:
      return ColorDepth::palette256;
    case ColorChoice::ansi16:
      return ColorDepth::ansi16;
    case ColorChoice::automatic:
      break;
  }
  return support.sixel || support.kitty ? ColorDepth::truecolor : announced;
}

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

PictureRendering choose_picture_rendering(GraphicsSupport support, TerminalGeometry geometry,
                                          GraphicsChoice choice) {
  switch (choice) {
    case GraphicsChoice::sixel:
      return PictureRendering::sixel;
    case GraphicsChoice::kitty:
      return PictureRendering::kitty;
    case GraphicsChoice::blocks:
      return PictureRendering::half_blocks;
    case GraphicsChoice::text:
      return PictureRendering::fitted;
    case GraphicsChoice::automatic:
      break;
  }
  if (support.sixel) return PictureRendering::sixel;
  if (support.kitty) return PictureRendering::kitty;
  if (geometry.columns >= kHalfBlockColumns && geometry.rows >= kHalfBlockRows)
    return PictureRendering::half_blocks;
  return PictureRendering::fitted;
}

PictureRendering ScreenPainter::rendering_for(const pc::ColorGraphicsAdapter& adapter,
                                              TerminalGeometry geometry) const {
  const PictureRendering rendering =
      choose_picture_rendering(support_, drawable_geometry(geometry), choice_);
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
  background_sent_.reset();
}

std::string ScreenPainter::clear_images() const {
  if (!kitty_image_shown_) return {};
  std::string out = passed_on(kitty_delete_picture());
  for (int n = 0; n < kitty_strips_shown_; ++n)
    out += passed_on(kitty_delete_picture(kKittyStripImageId + n));
  return out;
}

std::string ScreenPainter::remove_images() {
  std::string out = clear_images();
  kitty_image_shown_ = false;
  kitty_strips_shown_ = 0;
  return out;
}

std::string ScreenPainter::passed_on(std::string_view sequence) const {
  return support_.passthrough ? for_tmux_passthrough(sequence) : std::string(sequence);
}

bool ScreenPainter::sets_palette() const {
  return depth_ == ColorDepth::ansi16 && support_.takes_palette;
}

bool ScreenPainter::sets_background() const {
  // With the sixteen colours the border is known only where they are the PC's.
  return support_.takes_background && (depth_ != ColorDepth::ansi16 || sets_palette());
}

std::string ScreenPainter::colors_given_back() const {
  std::string out;
  if (sets_palette()) out += reset_palette();
  if (sets_background()) out += kResetBackground;
  return out;
}

std::string ScreenPainter::give_back() {
  std::string out = remove_images();
  if (palette_set_ || background_sent_) out += colors_given_back();
  palette_set_ = false;
  background_sent_.reset();
  return out;
}

ImageBox ScreenPainter::image_box_for(TerminalGeometry geometry, PictureRendering rendering) const {
  const CellSize cell = cell_size(geometry, support_);
  const bool sixel = rendering == PictureRendering::sixel;
  return image_box(geometry, cell.width_px, cell.height_px, sixel ? support_.sixel_width_px : 0,
                   sixel ? support_.sixel_height_px : 0);
}

std::optional<TerminalGeometry> ScreenPainter::room_needed(const pc::ColorGraphicsAdapter& adapter,
                                                           TerminalGeometry told) const {
  const TerminalGeometry geometry = drawable_geometry(told);
  const PictureRendering rendering = rendering_for(adapter, told);
  if (rendering == PictureRendering::sixel || rendering == PictureRendering::kitty) {
    // An image is readable while each pixel of the picture has a pixel of the image.
    if (image_box_for(geometry, rendering).picture_width_px >= kReadablePictureWidthPx)
      return std::nullopt;
    const CellSize cell = cell_size(geometry, support_);
    const int height_px = kReadablePictureWidthPx * 3 / 4;
    return TerminalGeometry{(kReadablePictureWidthPx + cell.width_px - 1) / cell.width_px,
                            (height_px + cell.height_px - 1) / cell.height_px + kRowsUnderImage};
  }
  if (told.columns >= kMinimumColumns && told.rows >= kMinimumRows) return std::nullopt;
  return TerminalGeometry{kMinimumColumns, kMinimumRows};
}

void ScreenPainter::set_status(std::string line) {
  if (line == status_) return;
  status_ = std::move(line);
  status_changed_ = true;
}

std::string ScreenPainter::paint(const pc::ColorGraphicsAdapter& adapter, TerminalGeometry told) {
  if (painted_geometry_ != told) invalidate();
  if (const auto needed = room_needed(adapter, told)) {
    if (painted_geometry_ && notice_shown_) return {};
    invalidate();
    painted_geometry_ = told;
    notice_shown_ = true;
    std::string out = remove_images();
    return out + "\x1b[0m\x1b[2J" + too_small_notice(told, *needed);
  }
  if (notice_shown_) {
    // The screen holds the notice: everything is drawn again.
    invalidate();
    notice_shown_ = false;
  }
  const TerminalGeometry geometry = drawable_geometry(told);
  std::string out;
  if (!painted_geometry_) {
    out += remove_images();
    out += "\x1b[0m";
    // The sixteen colours as the PC's, for the run.
    if (sets_palette() && !palette_set_) out += set_pc_palette();
    palette_set_ = sets_palette();
  }
  painted_geometry_ = told;
  if (painted_ == adapter.shown_now() && !status_changed_) return out;
  // The scan lines that changed since the last paint, from the display's own record: only
  // the terminal rows that show them are rendered and compared again.
  const pc::ColorGraphicsAdapter::PictureLines changed = adapter.changed_lines_since(painted_);
  painted_ = adapter.shown_now();

  const PictureRendering rendering = rendering_for(adapter, geometry);
  // In an image rendering every screen is an image, text screens (the help page) too.
  const bool as_image =
      rendering == PictureRendering::sixel || rendering == PictureRendering::kitty;
  if (!as_image) out += remove_images();
  if (!as_image && image_shown_) {
    // A sixel image stays until cells are written over it: write them all.
    shown_.reset();
    image_shown_ = false;
  }
  const CellRendering cell_rendering = rendering == PictureRendering::half_blocks
                                           ? CellRendering::half_blocks
                                           : CellRendering::fitted;
  const CellColors& colors =
      cell_colors_[pc::line_frame(adapter).burst == pc::BurstPhase::text80 ? 1 : 0];
  const CellSize cell = cell_size(geometry, support_);
  const CellShape shape = cell.known ? CellShape{cell.width_px, cell.height_px} : CellShape{};
  if (sets_background()) {
    // The terminal's margins outside the cells in the border's colour.
    const pc::Rgb border = as_image ? pc::border_color(adapter, monitor_)
                                    : shown_color(border_color_number(adapter), depth_, colors);
    if (background_sent_ != border) {
      out += background_sequence(border);
      background_sent_ = border;
    }
  }
  const bool with_note = !as_image && depth_ == ColorDepth::ansi16 && !palette_set_;
  approximated_ = approximated_ || with_note;
  if (!shown_ || changed.all() || status_changed_) {
    // A new mode or new colours: everything is rendered again, and still only the cells
    // that differ are sent.
    CellGrid cells = as_image ? render_border_cells(adapter, geometry.columns, geometry.rows)
                              : render_screen_cells(adapter, geometry.columns, geometry.rows,
                                                    cell_rendering, shape);
    // The rows under the picture: the note on the colours, then the status line; under an
    // image the terminal's last row, which the image always leaves free, a row apart.
    const std::optional<int> under =
        as_image ? std::optional<int>(geometry.rows - 1)
                 : row_under_picture(adapter, geometry.columns, geometry.rows, cell_rendering,
                                     shape);
    int free_row = under.value_or(geometry.rows);  // the rows from here on are free
    if (with_note && free_row < geometry.rows) write_line(cells, free_row++, kApproximationsNote);
    for (const std::string& line : status_lines(status_, geometry.columns)) {
      if (free_row >= geometry.rows) break;
      write_line(cells, free_row++, line);
    }
    status_changed_ = false;
    out += paint_changes(shown_ ? &*shown_ : nullptr, cells, depth_, nullptr, colors);
    // Cells written under the image wipe it there: then the whole image goes again.
    if (!shown_ || !(*shown_ == cells)) image_shown_ = false;
    next_ = cells;
    shown_ = std::move(cells);
  } else if (!as_image) {
    // `next_` equals `shown_` between paints; the rows written here are compared and
    // then taken over.
    const std::vector<bool> written = update_screen_cells(adapter, cell_rendering, changed, next_, shape);
    out += paint_changes(&*shown_, next_, depth_, &written, colors);
    for (int y = 0; y < next_.height(); ++y) {
      if (!written[static_cast<std::size_t>(y)]) continue;
      for (int x = 0; x < next_.width(); ++x)
        shown_->at(x, y) = next_.at(x, y);
    }
  }
  if (as_image) out += paint_picture_image(adapter, geometry, rendering);
  out += paint_cursor(adapter, geometry, as_image);
  return out;
}

std::string ScreenPainter::paint_picture_image(const pc::ColorGraphicsAdapter& adapter,
                                               TerminalGeometry geometry,
                                               PictureRendering rendering) {
  const CellSize cell = cell_size(geometry, support_);
  const bool sixel = rendering == PictureRendering::sixel;
  const ImageBox box = image_box_for(geometry, rendering);
  const bool intact = image_shown_ && shown_box_ == box;
  // A text screen's cursor is drawn into the image, as the monitor shows it.
  picture_.update(adapter, true);
  const auto changed = marked_rows(picture_.changed_rows());
  if (intact && !changed) return {};
  const pc::Image& picture = picture_.image();
  const pc::Rgb border = pc::border_color(adapter, monitor_);
  // The picture's columns that changed, against the picture as it was last sent.
  std::pair<int, int> changed_columns{0, picture.width};
  if (previous_picture_.width == picture.width && previous_picture_.height == picture.height) {
    changed_columns = {picture.width, 0};
    for (int y = 0; y < picture.height; ++y) {
      if (!picture_.changed_rows()[static_cast<std::size_t>(y)]) continue;
      const auto row = static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width);
      for (int x = 0; x < picture.width; ++x) {
        if (picture.pixels[row + static_cast<std::size_t>(x)] ==
            previous_picture_.pixels[row + static_cast<std::size_t>(x)])
          continue;
        changed_columns.first = std::min(changed_columns.first, x);
        changed_columns.second = std::max(changed_columns.second, x + 1);
      }
    }
  }
  previous_picture_ = picture;
  std::string out = "\x1b[0m";
  if (!sixel) {
    const std::vector<std::pair<int, int>> strips =
        intact ? kitty_strips(box, cell.known) : std::vector<std::pair<int, int>>();
    int strip_rows_px = 0;
    for (const auto& [top, rows_px] : strips) strip_rows_px += rows_px;
    if (intact && strips.empty()) return {};
    if (intact && 2 * strip_rows_px <= box.height_px &&
        kitty_strips_shown_ + static_cast<int>(strips.size()) <= kMostKittyStrips) {
      // What changed goes again as strips over the picture, each an image of its own above
      // those before it, as sixel sends its strips: where the terminal tells its cells, only
      // the image rows that changed, at their own pixel size from their place in the cell.
      // Of those rows, only the image's columns that show the picture's changed columns.
      const auto columns = taps(picture.width, box.picture_width_px, Blends::allowed);
      int left = box.width_px, right = 0;
      for (int x = 0; x < box.picture_width_px; ++x) {
        const auto& tap = columns[static_cast<std::size_t>(x)];
        const auto within = [&](int c) {
          return c >= changed_columns.first && c < changed_columns.second;
        };
        if (!within(tap.first) && !(tap.second_weight > 0 && within(tap.second))) continue;
        left = std::min(left, box.picture_x + x);
        right = std::max(right, box.picture_x + x + 1);
      }
      if (left >= right) {
        // The changed rows hold no other colour (the cursor mark came and went): all of it.
        left = 0;
        right = box.width_px;
      }
      if (!cell.known) {
        // Whole cells, which scale with the cells whatever their size.
        left = left / box.cell_width_px * box.cell_width_px;
        right = std::min(box.width_px,
                         (right + box.cell_width_px - 1) / box.cell_width_px * box.cell_width_px);
      }
      for (const auto& [top, rows_px] : strips) {
        const pc::Image strip = cropped(
            boxed_picture(picture, border, box, Blends::allowed, top, rows_px), left, right);
        const int image_id = kKittyStripImageId + kitty_strips_shown_;
        const int z_index = 1 + kitty_strips_shown_;
        const KittyPlacement placement =
            cell.known ? KittyPlacement{0, 0, image_id, z_index, top % box.cell_height_px,
                                        left % box.cell_width_px}
                       : KittyPlacement{(right - left) / box.cell_width_px,
                                        rows_px / box.cell_height_px, image_id, z_index, 0, 0};
        out += move_to(box.column + left / box.cell_width_px, box.row + top / box.cell_height_px) +
               passed_on(encode_kitty_picture(strip, placement));
        ++kitty_strips_shown_;
      }
    } else {
      // The image at the size of its cells, so that the terminal shows it pixel for pixel;
      // sending it replaces the last, and the strips over it go.
      const pc::Image image = boxed_picture(picture, border, box, Blends::allowed);
      out += clear_strips() + move_to(box.column, box.row) +
             passed_on(encode_kitty_picture(image, {box.columns, box.rows}));
    }
    kitty_image_shown_ = true;
  } else {
    // Blends only where the terminal has registers for all the colours they make.
    const auto registers = static_cast<std::size_t>(std::min(
        kMostSixelColors,
        support_.color_registers > 0 ? support_.color_registers : kAssumedColorRegisters));
    pc::Image image;
    std::optional<std::vector<pc::Rgb>> colors;
    for (const Blends blends : {Blends::allowed, Blends::quarters, Blends::rounded}) {
      image = boxed_picture(picture, border, box, blends);
      colors = colors_of(image, registers);
      if (colors) break;
    }
    if (!colors) colors = commonest_colors(image, registers);
    // Where the terminal tells its cell size, only the cell rows that changed are sent
    // again, as a strip of the image that starts on a cell row.
    int first_row_px = 0;
    int rows_px = box.height_px;
    if (intact && cell.known) {
      const std::vector<bool> rows = changed_cell_rows(box);
      const auto first = std::find(rows.begin(), rows.end(), true);
      if (first == rows.end()) return {};
      const auto last = std::find(rows.rbegin(), rows.rend(), true);
      first_row_px = static_cast<int>(first - rows.begin()) * box.cell_height_px;
      rows_px = (static_cast<int>(rows.rend() - last) * box.cell_height_px) - first_row_px;
    }
    out += move_to(box.column, box.row + first_row_px / box.cell_height_px) +
           passed_on(encode_sixel_image(image, first_row_px, rows_px,
                                        colors ? *colors : std::vector<pc::Rgb>{}));
  }
  image_shown_ = true;
  shown_box_ = box;
  // The terminal's cursor after an image is not where cells were written: place it again.
  cursor_shown_.reset();
  return out;
}

std::vector<bool> ScreenPainter::changed_cell_rows(const ImageBox& box) const {
  std::vector<bool> cell_rows(static_cast<std::size_t>(box.rows), false);
  const pc::Image& picture = picture_.image();
  const auto rows = host::picture::sharp_taps(picture.height, box.picture_height_px);
  for (int y = 0; y < box.picture_height_px; ++y) {
    if (!shows_changed_line(rows, picture_.changed_rows(), y)) continue;
    const int r = (box.picture_y + y) / box.cell_height_px;
    if (r >= 0 && r < box.rows) cell_rows[static_cast<std::size_t>(r)] = true;
  }
  return cell_rows;
}

std::vector<std::pair<int, int>> ScreenPainter::kitty_strips(const ImageBox& box,
                                                             bool exact_rows) const {
  std::vector<bool> changed(static_cast<std::size_t>(box.height_px), false);
  const pc::Image& picture = picture_.image();
  const auto rows = host::picture::sharp_taps(picture.height, box.picture_height_px);
  for (int y = 0; y < box.picture_height_px; ++y)
    if (shows_changed_line(rows, picture_.changed_rows(), y))
      changed[static_cast<std::size_t>(box.picture_y + y)] = true;
  if (!exact_rows) {
    // Whole cell rows, which scale with the cells whatever their size.
    for (int r = 0; r < box.rows; ++r) {
      const auto first = changed.begin() + r * box.cell_height_px;
      if (std::find(first, first + box.cell_height_px, true) != first + box.cell_height_px)
        std::fill(first, first + box.cell_height_px, true);
    }
  }
  // Runs of changed rows; two that a cell row's height or less apart go as one.
  std::vector<std::pair<int, int>> strips;
  for (int y = 0; y < box.height_px; ++y) {
    if (!changed[static_cast<std::size_t>(y)]) continue;
    if (!strips.empty() && y - (strips.back().first + strips.back().second) <= box.cell_height_px) {
      strips.back().second = y + 1 - strips.back().first;
    } else {
      strips.emplace_back(y, 1);
    }
  }
  return strips;
}

std::string ScreenPainter::clear_strips() {
  std::string out;
  for (int n = 0; n < kitty_strips_shown_; ++n)
    out += passed_on(kitty_delete_picture(kKittyStripImageId + n));
  kitty_strips_shown_ = 0;
  return out;
}

std::string ScreenPainter::paint_cursor(const pc::ColorGraphicsAdapter& adapter,
                                        TerminalGeometry geometry, bool as_image) {
  // The display's own cursor exists only in text modes (a typed line in graphics mode
  // draws its own mark into the picture, and an image has the cursor drawn in); the
  // terminal's cursor stands in for it, of whatever shape the terminal gives it, wherever
  // the adapter shows any line of it.
  std::string wanted = "\x1b[?25l";
  if (!as_image && pc::cursor_bar(adapter)) {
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

namespace {

// Words wrapped into lines of at most `width` characters; a word longer than a line is
// cut where the line ends.
std::vector<std::string> wrapped(const std::vector<std::string>& words, std::size_t width) {
  std::vector<std::string> lines(1);
  for (std::string word : words) {
    std::string& line = lines.back();
    if (!line.empty() && line.size() + 1 + word.size() <= width) {
      line += ' ' + word;
      continue;
    }
    if (!line.empty()) lines.emplace_back();
    while (word.size() > width) {
      lines.back() = word.substr(0, width);
      word.erase(0, width);
      lines.emplace_back();
    }
    lines.back() = word;
  }
  return lines;
}

}  // namespace

std::string too_small_notice(TerminalGeometry geometry, TerminalGeometry needed_geometry) {
  const auto size = [](int columns, int rows) {
    return std::to_string(columns) + " x " + std::to_string(rows);
  };
  const std::string told = size(geometry.columns, geometry.rows);
  const std::string needed = size(needed_geometry.columns, needed_geometry.rows);
  const auto width = static_cast<std::size_t>(std::max(1, geometry.columns));
  const auto rows = static_cast<std::size_t>(std::max(1, geometry.rows));
  // A size stays on one line where the line is wide enough; where the rows are too few
  // for the whole sentence, a shorter one starts with the terminal's size.
  std::vector<std::string> lines =
      wrapped({"This", "terminal", "is", told + ";", "domino-colors", "needs", "at", "least",
               needed, "characters."},
              width);
  if (lines.size() > rows) lines = wrapped({told + ":", "needs", needed}, width);
  std::string out;
  for (std::size_t row = 0; row < std::min(lines.size(), rows); ++row)
    out += move_to(0, static_cast<int>(row)) + lines[row];
  return out;
}

}  // namespace host::terminal
