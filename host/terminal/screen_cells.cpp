#include "host/terminal/screen_cells.hpp"

#include <algorithm>
#include <array>
#include <map>

#include "pc/cp437.hpp"
#include "pc/screen_text.hpp"

namespace host::terminal {
namespace {

constexpr int kCell = 8;  // a character cell is 8 x 8 pixels
constexpr char32_t kUpperHalfBlock = U'\u2580';
constexpr char32_t kBrailleBlank = U'\u2800';
constexpr char32_t kHollowBox = U'\u25A1';

// The graphics picture as pixel values with the colour each shows: the four-colour mode
// (values 0-3), or the 640 x 200 two-colour mode (values 0 and 1).
struct IndexedPicture {
  int width = 0;
  int height = pc::ColorGraphicsAdapter::kGraphicsHeight;
  std::uint8_t ink = 3;  // the value that characters are written in
  std::array<std::uint8_t, 4> colors{};
  std::vector<std::uint8_t> values;

  std::uint8_t value(int x, int y) const { return values[static_cast<std::size_t>(y * width + x)]; }
  std::uint8_t color(int x, int y) const { return colors[value(x, y)]; }
};

using PictureLines = pc::ColorGraphicsAdapter::PictureLines;

// The picture's pixel values on the scan lines in `lines` (the others stay 0).
IndexedPicture indexed_picture(const pc::ColorGraphicsAdapter& adapter, const PictureLines& lines) {
  IndexedPicture picture;
  const auto memory = adapter.memory();
  if (adapter.is_four_color_graphics()) {
    picture.width = pc::ColorGraphicsAdapter::kGraphicsWidth;
    for (std::uint8_t v = 0; v < 4; ++v)
      picture.colors[v] = pc::graphics_color(adapter.color_select(), v);
    picture.values.resize(static_cast<std::size_t>(picture.width * picture.height));
    for (int y = 0; y < picture.height; ++y) {
      if (!lines.test(static_cast<std::size_t>(y))) continue;
      const std::size_t line = pc::ColorGraphicsAdapter::pixel_offset(0, y);
      for (int x = 0; x < picture.width; ++x) {
        picture.values[static_cast<std::size_t>(y * picture.width + x)] =
            static_cast<std::uint8_t>((memory[line + static_cast<std::size_t>(x / 4)] >>
                                       pc::ColorGraphicsAdapter::pixel_shift(x)) &
                                      3);
      }
    }
    return picture;
  }
  // One bit a pixel, eight pixels a byte, in the background colour on black.
  picture.width = 2 * pc::ColorGraphicsAdapter::kGraphicsWidth;
  picture.ink = 1;
  picture.colors = {0, adapter.color_select().background(), 0, 0};
  picture.values.resize(static_cast<std::size_t>(picture.width * picture.height));
  for (int y = 0; y < picture.height; ++y) {
    if (!lines.test(static_cast<std::size_t>(y))) continue;
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t byte =
          memory[static_cast<std::size_t>((y & 1) * 0x2000 + (y >> 1) * 80 + (x >> 3))];
      picture.values[static_cast<std::size_t>(y * picture.width + x)] =
          (byte & (0x80 >> (x & 7))) ? 1 : 0;
    }
  }
  return picture;
}

IndexedPicture indexed_picture(const pc::ColorGraphicsAdapter& adapter) {
  return indexed_picture(adapter, PictureLines().set());
}

// Whether any of the scan lines first to last (clamped to the picture) is in `lines`.
bool any_line(const PictureLines& lines, int first, int last) {
  for (int y = std::max(first, 0); y <= std::min(last, pc::ColorGraphicsAdapter::kPictureLines - 1);
       ++y)
    if (lines.test(static_cast<std::size_t>(y))) return true;
  return false;
}

std::uint8_t border_of(const pc::ColorGraphicsAdapter& adapter) {
  return adapter.mode() == 6 ? 0 : adapter.color_select().background();
}

// Where a picture of `width` x `height` cells stands, centred in the terminal.
struct Placement {
  int left = 0;
  int top = 0;
};

Placement centred(int columns, int rows, int width, int height) {
  return {std::max(0, (columns - width) / 2), std::max(0, (rows - height) / 2)};
}

void render_text(const pc::ColorGraphicsAdapter& adapter, const PictureLines& lines, CellGrid& grid,
                 std::vector<bool>& written) {
  const int columns = adapter.text_columns();
  const int cell_width = columns == 40 ? 2 : 1;
  const Placement at = centred(grid.width(), grid.height(), kMinimumColumns, kMinimumRows);
  for (int row = 0; row < pc::ColorGraphicsAdapter::kRows; ++row) {
    if (!any_line(lines, row * kCell, row * kCell + kCell - 1)) continue;
    written[static_cast<std::size_t>(at.top + row)] = true;
    for (int column = 0; column < columns; ++column) {
      const auto cell = adapter.cell(row, column);
      const auto fg = static_cast<std::uint8_t>(cell.attribute & 0x0F);
      const auto bg = static_cast<std::uint8_t>((cell.attribute >> 4) & 0x07);
      const char32_t character = cell.code == 0 ? U' ' : pc::cp437_to_unicode(cell.code);
      TermCell shown = character == U' '
                           ? blank_cell(bg)
                           : TermCell{character, fg, bg, (cell.attribute & 0x80) != 0};
      const int x = at.left + column * cell_width;
      grid.at(x, at.top + row) = shown;
      if (cell_width == 2) grid.at(x + 1, at.top + row) = blank_cell(bg);
    }
  }
}

void render_half_blocks(const IndexedPicture& picture, const PictureLines& lines, CellGrid& grid,
                        std::vector<bool>& written) {
  const Placement at = centred(grid.width(), grid.height(), picture.width, picture.height / 2);
  for (int row = 0; row < picture.height / 2; ++row) {
    if (!any_line(lines, 2 * row, 2 * row + 1)) continue;
    written[static_cast<std::size_t>(at.top + row)] = true;
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t top = picture.color(x, 2 * row);
      const std::uint8_t bottom = picture.color(x, 2 * row + 1);
      grid.at(at.left + x, at.top + row) =
          top == bottom ? blank_cell(top) : TermCell{kUpperHalfBlock, top, bottom, false};
    }
  }
}

std::pair<int, int> scaled_blocks_size(const CellGrid& grid, CellShape shape) {
  return half_block_picture_cells(grid.width(), grid.height(), shape);
}

int picture_width_of(const pc::ColorGraphicsAdapter& adapter) {
  return adapter.is_four_color_graphics() ? pc::ColorGraphicsAdapter::kGraphicsWidth
                                          : 2 * pc::ColorGraphicsAdapter::kGraphicsWidth;
}

// Whether half blocks show the picture a cell a pixel across and two down: where there is
// room, and that keeps the shape (or nothing tells the cells' shape).
bool half_blocks_one_to_one(const pc::ColorGraphicsAdapter& adapter, int columns, int rows,
                            CellShape shape) {
  const int width = picture_width_of(adapter);
  const int height = pc::ColorGraphicsAdapter::kGraphicsHeight / 2;
  return columns >= width && rows >= height &&
         (!shape.known() || half_block_picture_cells(columns, rows, shape) == std::pair{width, height});
}

// The four-colour picture in half blocks at the 4:3 shape in the terminal's cells,
// brought down into a smaller terminal or up into a larger one, centred. Each half cell
// shows the most frequent colour of its share of the picture other than the background,
// so that thin lines and text stay there, and the background where its share has nothing
// else.
void render_scaled_blocks(const IndexedPicture& picture, CellShape shape, CellGrid& grid,
                          std::vector<bool>& written) {
  const auto [width, rows] = scaled_blocks_size(grid, shape);
  const Placement at = centred(grid.width(), grid.height(), width, rows);
  const std::uint8_t paper = picture.colors[0];
  const auto shown = [&](int x, int y) {
    const int x0 = x * picture.width / width, x1 = std::max(x0 + 1, (x + 1) * picture.width / width);
    const int y0 = y * picture.height / (2 * rows),
              y1 = std::max(y0 + 1, (y + 1) * picture.height / (2 * rows));
    std::array<int, 16> counts{};
    for (int py = y0; py < std::min(y1, picture.height); ++py)
      for (int px = x0; px < std::min(x1, picture.width); ++px)
        ++counts[picture.color(px, py)];
    int best = -1;
    for (int c = 0; c < 16; ++c) {
      if (c == paper || counts[static_cast<std::size_t>(c)] == 0) continue;
      if (best < 0 || counts[static_cast<std::size_t>(c)] > counts[static_cast<std::size_t>(best)])
        best = c;
    }
    return static_cast<std::uint8_t>(best < 0 ? paper : best);
  };
  for (int row = 0; row < rows; ++row) {
    written[static_cast<std::size_t>(at.top + row)] = true;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t top = shown(x, 2 * row);
      const std::uint8_t bottom = shown(x, 2 * row + 1);
      grid.at(at.left + x, at.top + row) =
          top == bottom ? blank_cell(top) : TermCell{kUpperHalfBlock, top, bottom, false};
    }
  }
}

pc::Glyph cell_glyph(const IndexedPicture& picture, int cell_x, int cell_y,
                     std::uint8_t lit_value) {
  pc::Glyph glyph{};
  for (int dy = 0; dy < kCell; ++dy) {
    std::uint8_t bits = 0;
    for (int dx = 0; dx < kCell; ++dx) {
      if (picture.value(cell_x * kCell + dx, cell_y * kCell + dy) == lit_value)
        bits = static_cast<std::uint8_t>(bits | (0x80 >> dx));
    }
    glyph[static_cast<std::size_t>(dy)] = bits;
  }
  return glyph;
}

// A character cell of the picture: only the ink value on 0, in the pattern of a glyph of
// the font. A typed line's cursor mark inverts the cell (or, in insert mode, its lower
// four rows); a cell under it is still its character, shown inverted.
struct CellCharacter {
  char32_t character;
  std::uint8_t fg_value, bg_value;
};

constexpr char32_t kFullBlock = U'\u2588';
constexpr char32_t kLowerHalfBlock = U'\u2584';

std::optional<CellCharacter> character_in_cell(const IndexedPicture& picture, int cell_x,
                                               int cell_y) {
  for (int dy = 0; dy < kCell; ++dy) {
    for (int dx = 0; dx < kCell; ++dx) {
      const std::uint8_t v = picture.value(cell_x * kCell + dx, cell_y * kCell + dy);
      if (v != 0 && v != picture.ink) return std::nullopt;
    }
  }
  const pc::Glyph lit = cell_glyph(picture, cell_x, cell_y, picture.ink);
  if (const auto c = character_of_glyph(lit)) return CellCharacter{*c, picture.ink, 0};
  pc::Glyph inverted = lit;
  for (auto& row : inverted)
    row = static_cast<std::uint8_t>(~row);
  if (inverted == pc::Glyph{}) return CellCharacter{kFullBlock, picture.ink, 0};
  if (const auto c = character_of_glyph(inverted)) return CellCharacter{*c, 0, picture.ink};
  pc::Glyph lower_inverted = lit;
  for (std::size_t row = 4; row < 8; ++row)
    lower_inverted[row] = static_cast<std::uint8_t>(~lower_inverted[row]);
  if (lower_inverted == pc::Glyph{}) return CellCharacter{kLowerHalfBlock, picture.ink, 0};
  if (const auto c = character_of_glyph(lower_inverted)) return CellCharacter{*c, 0, picture.ink};
  return std::nullopt;
}

bool is_blank_cell(const IndexedPicture& picture, int cell_x, int cell_y) {
  for (int dy = 0; dy < kCell; ++dy)
    for (int dx = 0; dx < kCell; ++dx)
      if (picture.value(cell_x * kCell + dx, cell_y * kCell + dy) != 0) return false;
  return true;
}

// A terminal cell over a drawing: the pixels of its share of the picture as the eight
// dots of a braille character, lit where a pixel differs from the area's most frequent
// colour, in the most frequent of the other colours.
TermCell braille_cell(const IndexedPicture& picture, double x0, double y0, double width,
                      double height) {
  // Braille dots by column and row: 1 2 3 7 down the left, 4 5 6 8 down the right.
  static constexpr int kDotBits[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};
  struct Dot {
    int x0, y0, x1, y1;
  };
  std::array<std::array<Dot, 4>, 2> dots{};
  std::array<int, 16> counts{};
  for (int dx = 0; dx < 2; ++dx) {
    for (int dy = 0; dy < 4; ++dy) {
      Dot dot{static_cast<int>(x0 + dx * width / 2), static_cast<int>(y0 + dy * height / 4),
              static_cast<int>(x0 + (dx + 1) * width / 2),
              static_cast<int>(y0 + (dy + 1) * height / 4)};
      dot.x1 = std::min(std::max(dot.x1, dot.x0 + 1), picture.width);
      dot.y1 = std::min(std::max(dot.y1, dot.y0 + 1), picture.height);
      for (int py = dot.y0; py < dot.y1; ++py)
        for (int px = dot.x0; px < dot.x1; ++px)
          ++counts[picture.color(px, py)];
      dots[static_cast<std::size_t>(dx)][static_cast<std::size_t>(dy)] = dot;
    }
  }
  // The paper is the background wherever it shows, so that the dots are always the ink
  // (a line or a domino's edge that covers most of the cell is lit dots, not holes in a
  // block of its colour); a cell with no paper in it is in its most frequent colour.
  const std::uint8_t paper = picture.colors[0];
  const auto background =
      counts[paper] > 0
          ? paper
          : static_cast<std::uint8_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
  int ink = -1;
  for (int c = 0; c < 16; ++c) {
    const int count = counts[static_cast<std::size_t>(c)];
    if (c != background && count > 0 && (ink < 0 || count > counts[static_cast<std::size_t>(ink)]))
      ink = c;
  }
  if (ink < 0) return blank_cell(background);
  int bits = 0;
  for (int dx = 0; dx < 2; ++dx) {
    for (int dy = 0; dy < 4; ++dy) {
      const Dot& dot = dots[static_cast<std::size_t>(dx)][static_cast<std::size_t>(dy)];
      bool lit = false;
      for (int py = dot.y0; py < dot.y1 && !lit; ++py)
        for (int px = dot.x0; px < dot.x1 && !lit; ++px)
          lit = picture.color(px, py) != background;
      if (lit) bits |= kDotBits[dx][dy];
    }
  }
  return TermCell{static_cast<char32_t>(kBrailleBlank + bits), static_cast<std::uint8_t>(ink),
                  background, false};
}

// What an 8 x 8 cell of the picture holds.
struct PictureCell {
  enum class Kind { blank, character, drawing } kind = Kind::drawing;
  CellCharacter text{};
};

PictureCell classify(const IndexedPicture& picture, int cell_x, int cell_y) {
  if (is_blank_cell(picture, cell_x, cell_y)) return {PictureCell::Kind::blank};
  if (const auto text = character_in_cell(picture, cell_x, cell_y))
    return {PictureCell::Kind::character, *text};
  return {PictureCell::Kind::drawing};
}

// Text in the fitted rendering is written one terminal column a character, so that it
// reads as text although each cell of the picture is wider: a run of characters with
// gaps of fewer than this many blanks is one phrase, written from where it starts.
constexpr int kPhraseGap = 3;

using PictureRow = std::vector<PictureCell>;

// The cells where a phrase starts: after a drawing, the row's start or a wide gap.
std::vector<bool> phrase_starts(const PictureRow& row) {
  std::vector<bool> starts(row.size(), false);
  int blanks = kPhraseGap;
  for (std::size_t cx = 0; cx < row.size(); ++cx) {
    switch (row[cx].kind) {
      case PictureCell::Kind::character:
        starts[cx] = blanks >= kPhraseGap;
        blanks = 0;
        break;
      case PictureCell::Kind::blank:
        ++blanks;
        break;
      case PictureCell::Kind::drawing:
        blanks = kPhraseGap;
        break;
    }
  }
  return starts;
}

// The cell rows of the picture whose terminal cells the lines in `lines` can change: those
// the lines lie on, and the rows next to them, whose text aligns with theirs.
std::vector<bool> fitted_rows(const PictureLines& lines) {
  const int cells_down = pc::ColorGraphicsAdapter::kPictureLines / kCell;
  std::vector<bool> rows(static_cast<std::size_t>(cells_down), false);
  for (int cy = 0; cy < cells_down; ++cy)
    rows[static_cast<std::size_t>(cy)] = any_line(lines, (cy - 1) * kCell, (cy + 2) * kCell - 1);
  return rows;
}

// The scan lines that rendering the cell rows in `rows` reads: theirs and their
// neighbours'.
PictureLines fitted_lines_read(const std::vector<bool>& rows) {
  PictureLines read;
  for (std::size_t cy = 0; cy < rows.size(); ++cy) {
    if (!rows[cy]) continue;
    for (int y = (static_cast<int>(cy) - 1) * kCell; y < (static_cast<int>(cy) + 2) * kCell; ++y)
      if (y >= 0 && y < pc::ColorGraphicsAdapter::kPictureLines)
        read.set(static_cast<std::size_t>(y));
  }
  return read;
}

void render_fitted(const IndexedPicture& picture, const std::vector<bool>& to_render,
                   CellGrid& grid, std::vector<bool>& written) {
  // Each 8 x 8 cell of the picture gets a block of terminal cells: two columns and one
  // row in the 40-column picture (the 80 x 25 layout of text), scaled up whole where the
  // terminal is larger.
  const int cells_across = picture.width / kCell;
  const int cells_down = picture.height / kCell;
  const int scale =
      std::max(1, std::min(grid.width() / kMinimumColumns, grid.height() / kMinimumRows));
  const int block_w = scale * kMinimumColumns / cells_across;
  const int block_h = scale;
  const Placement at =
      centred(grid.width(), grid.height(), block_w * cells_across, block_h * cells_down);
  const double pixels_per_column = static_cast<double>(kCell) / block_w;
  const double pixels_per_row = static_cast<double>(kCell) / block_h;
  const std::uint8_t paper = picture.colors[0];

  // The rows to render and their neighbours are classified; only they are read.
  const auto needed = [&](int cy) {
    for (int near = std::max(0, cy - 1); near <= std::min(cells_down - 1, cy + 1); ++near)
      if (to_render[static_cast<std::size_t>(near)]) return true;
    return false;
  };
  std::vector<PictureRow> rows(static_cast<std::size_t>(cells_down));
  std::vector<std::vector<bool>> starts(static_cast<std::size_t>(cells_down),
                                        std::vector<bool>(static_cast<std::size_t>(cells_across)));
  for (int cy = 0; cy < cells_down; ++cy) {
    if (!needed(cy)) continue;
    PictureRow& row = rows[static_cast<std::size_t>(cy)];
    for (int cx = 0; cx < cells_across; ++cx)
      row.push_back(classify(picture, cx, cy));
    starts[static_cast<std::size_t>(cy)] = phrase_starts(row);
  }
  // A word inside a phrase that starts where a phrase starts on the row above or below
  // is written there too, so that columns of text (a colon before each value) stay aligned.
  const auto tab_stop = [&](int cy, int cx) {
    for (int near = std::max(0, cy - 1); near <= std::min(cells_down - 1, cy + 1); ++near)
      if (starts[static_cast<std::size_t>(near)][static_cast<std::size_t>(cx)]) return true;
    return false;
  };

  for (int cy = 0; cy < cells_down; ++cy) {
    if (!to_render[static_cast<std::size_t>(cy)]) continue;
    const PictureRow& row = rows[static_cast<std::size_t>(cy)];
    const int top = at.top + cy * block_h;
    for (int by = 0; by < block_h; ++by)
      written[static_cast<std::size_t>(top + by)] = true;
    for (int cx = 0; cx < cells_across; ++cx) {
      const int left = at.left + cx * block_w;
      for (int by = 0; by < block_h; ++by) {
        for (int bx = 0; bx < block_w; ++bx) {
          grid.at(left + bx, top + by) =
              row[static_cast<std::size_t>(cx)].kind == PictureCell::Kind::drawing
                  ? braille_cell(picture, cx * kCell + bx * pixels_per_column,
                                 cy * kCell + by * pixels_per_row, pixels_per_column,
                                 pixels_per_row)
                  : blank_cell(paper);
        }
      }
    }
    const int text_row = top + (block_h - 1) / 2;
    const auto& row_starts = starts[static_cast<std::size_t>(cy)];
    int column = 0;  // where the next character of the phrase goes
    int blanks = 0;  // blanks since the last character
    for (int cx = 0; cx < cells_across; ++cx) {
      const PictureCell& cell = row[static_cast<std::size_t>(cx)];
      if (cell.kind == PictureCell::Kind::blank) {
        ++blanks;
        continue;
      }
      if (cell.kind == PictureCell::Kind::drawing) continue;
      const int anchor = at.left + cx * block_w;
      if (row_starts[static_cast<std::size_t>(cx)]) {
        column = anchor;
      } else {
        column += blanks;
        if (blanks > 0 && tab_stop(cy, cx)) column = std::max(column, anchor);
      }
      blanks = 0;
      grid.at(column++, text_row) =
          TermCell{cell.text.character, picture.colors[cell.text.fg_value],
                   picture.colors[cell.text.bg_value], false};
    }
  }
}

}  // namespace

std::pair<int, int> half_block_picture_cells(int columns, int rows, CellShape shape) {
  const std::int64_t cell_w = shape.known() ? shape.width_px : 1;
  const std::int64_t cell_h = shape.known() ? shape.height_px : 2;
  const std::int64_t width = std::max<std::int64_t>(
      1, std::min<std::int64_t>(columns, std::int64_t{rows} * cell_h * 4 / (cell_w * 3)));
  const std::int64_t height = std::max<std::int64_t>(
      1, std::min<std::int64_t>(rows, (width * cell_w * 3 + 2 * cell_h) / (4 * cell_h)));
  return {static_cast<int>(width), static_cast<int>(height)};
}

std::optional<char32_t> character_of_glyph(const pc::Glyph& glyph) {
  static const std::map<pc::Glyph, char32_t> kCharacters = [] {
    std::map<pc::Glyph, int> uses;
    std::map<pc::Glyph, char32_t> characters;
    const pc::Font& font = pc::character_font();
    for (int code = 255; code >= 1; --code) {
      const pc::Glyph& g = font[static_cast<std::size_t>(code)];
      ++uses[g];
      characters[g] = pc::cp437_to_unicode(static_cast<std::uint8_t>(code));
    }
    for (const auto& [g, count] : uses)
      if (count > 1) characters[g] = kHollowBox;
    characters.erase(pc::Glyph{});
    return characters;
  }();
  const auto found = kCharacters.find(glyph);
  if (found == kCharacters.end()) return std::nullopt;
  return found->second;
}

std::uint8_t border_color_number(const pc::ColorGraphicsAdapter& adapter) {
  return border_of(adapter);
}

std::optional<int> row_under_picture(const pc::ColorGraphicsAdapter& adapter, int columns,
                                     int rows, CellRendering rendering, CellShape shape) {
  // The rows from the top of the drawing and down, as the renderings above place them.
  int top = 0, height = 0;
  if (!adapter.is_graphics()) {
    top = centred(columns, rows, kMinimumColumns, kMinimumRows).top;
    height = kMinimumRows;
  } else if (rendering == CellRendering::half_blocks &&
             half_blocks_one_to_one(adapter, columns, rows, shape)) {
    height = pc::ColorGraphicsAdapter::kGraphicsHeight / 2;
    top = centred(columns, rows, picture_width_of(adapter), height).top;
  } else if (rendering == CellRendering::half_blocks && adapter.is_four_color_graphics()) {
    const auto [width, scaled_rows] = half_block_picture_cells(columns, rows, shape);
    top = centred(columns, rows, width, scaled_rows).top;
    height = scaled_rows;
  } else {
    const int scale = std::max(1, std::min(columns / kMinimumColumns, rows / kMinimumRows));
    height = scale * kMinimumRows;
    top = centred(columns, rows, scale * kMinimumColumns, height).top;
  }
  if (top + height >= rows) return std::nullopt;
  return top + height;
}

CellGrid render_border_cells(const pc::ColorGraphicsAdapter& adapter, int columns, int rows) {
  return CellGrid(columns, rows, blank_cell(border_of(adapter)));
}

std::vector<bool> update_screen_cells(const pc::ColorGraphicsAdapter& adapter,
                                      CellRendering rendering, const PictureLines& changed,
                                      CellGrid& grid, CellShape shape) {
  std::vector<bool> written(static_cast<std::size_t>(grid.height()), false);
  if (changed.none()) return written;
  if (!adapter.is_graphics()) {
    render_text(adapter, changed, grid, written);
    return written;
  }
  if (rendering == CellRendering::half_blocks &&
      half_blocks_one_to_one(adapter, grid.width(), grid.height(), shape)) {
    render_half_blocks(indexed_picture(adapter, changed), changed, grid, written);
  } else if (rendering == CellRendering::half_blocks && adapter.is_four_color_graphics()) {
    render_scaled_blocks(indexed_picture(adapter), shape, grid, written);
  } else {
    const std::vector<bool> rows = fitted_rows(changed);
    render_fitted(indexed_picture(adapter, fitted_lines_read(rows)), rows, grid, written);
  }
  return written;
}

CellGrid render_screen_cells(const pc::ColorGraphicsAdapter& adapter, int columns, int rows,
                             CellRendering rendering, CellShape shape) {
  CellGrid grid = render_border_cells(adapter, columns, rows);
  update_screen_cells(adapter, rendering, PictureLines().set(), grid, shape);
  return grid;
}

std::vector<std::string> screen_rows_as_text(const pc::ColorGraphicsAdapter& adapter) {
  std::vector<std::string> rows;
  const pc::Font& font = adapter.font();
  for (int row = 0; row < pc::ColorGraphicsAdapter::kRows; ++row) {
    std::string text;
    std::size_t kept = 0;  // the length up to the last character that is not a blank
    for (int column = 0; column < adapter.text_columns(); ++column) {
      char32_t character = U' ';
      const auto code = pc::shown_character(adapter, row, column);
      if (code && *code != 0) {
        // A graphics cell is known by its glyph alone, so one that several codes share
        // reads as the character that the terminal's pictures show for it.
        character = adapter.is_graphics()
                        ? character_of_glyph(font[*code]).value_or(U' ')
                        : pc::cp437_to_unicode(*code);
      }
      text += pc::utf8_encode(character);
      if (character != U' ') kept = text.size();
    }
    text.resize(kept);
    rows.push_back(std::move(text));
  }
  while (!rows.empty() && rows.back().empty())
    rows.pop_back();
  return rows;
}

}  // namespace host::terminal
