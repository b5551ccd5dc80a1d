#include "host/terminal/screen_cells.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/terminal/painter.hpp"
#include "host/terminal/tests/dump_adapter.hpp"
#include "pc/colors.hpp"
#include "pc/cp437.hpp"
#include "pc/video_bios.hpp"

namespace host::terminal {
namespace {

using testing::adapter_from_dump;
using testing::headless_dump;

std::string row_text(const CellGrid& grid, int y) {
  std::string text;
  for (int x = 0; x < grid.width(); ++x)
    text += pc::utf8_encode(grid.at(x, y).character);
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

// The row that holds `needle`, or -1.
int row_with(const CellGrid& grid, const std::string& needle) {
  for (int y = 0; y < grid.height(); ++y)
    if (row_text(grid, y).find(needle) != std::string::npos) return y;
  return -1;
}

TEST(GlyphLookup, EveryPrintableCharacterIsFoundFromItsGlyph) {
  const pc::Font& font = pc::character_font();
  for (int code = 33; code <= 126; ++code)
    EXPECT_EQ(character_of_glyph(font[static_cast<std::size_t>(code)]), char32_t(code)) << code;
  EXPECT_EQ(character_of_glyph(pc::Glyph{}), std::nullopt);
  // The placeholder that the font shows for the other codes.
  EXPECT_EQ(character_of_glyph(font[200]), U'\u25A1');
  EXPECT_EQ(character_of_glyph(pc::Glyph{0xFF, 0, 0, 0, 0, 0, 0, 0x01}), std::nullopt);
}

TEST(FittedRendering, TheStartScreenReadsAsTextIn80x25) {
  const auto adapter = adapter_from_dump(headless_dump(""));
  const CellGrid grid = render_screen_cells(adapter, 80, 25, CellRendering::fitted);
  // Each 8 x 8 cell is two columns and one row: text of the picture's row r is on row r.
  EXPECT_EQ(row_with(grid, "Current values:"), 1);
  EXPECT_EQ(row_with(grid, "Background color (0-15)"), 2);
  EXPECT_EQ(row_with(grid, "Palette number (0,1)"), 3);
  EXPECT_EQ(row_with(grid, "Domino color  (1,2,3)"), 4);
  // The values stand in one column, each after its colon, where the picture has them:
  // picture column 31 is terminal column 62.
  for (const auto& [row, value] : {std::pair{2, U'8'}, std::pair{3, U'1'}, std::pair{4, U'3'}}) {
    EXPECT_EQ(grid.at(62, row).character, U':') << row;
    EXPECT_EQ(grid.at(64, row).character, value) << row;
  }
  EXPECT_EQ(row_with(grid, "Press:"), 5);
  EXPECT_EQ(row_with(grid, "Q to quit"), 7);
  EXPECT_EQ(row_with(grid, "R to enter new values"), 8);
  EXPECT_EQ(row_with(grid, "H for help"), 9);
  EXPECT_EQ(row_with(grid, "SCORE"), 15);
  EXPECT_EQ(row_with(grid, "Me"), 16);
  EXPECT_EQ(row_with(grid, "You"), 17);
  // Text is white on the grey background (bright palette 1, background 8).
  EXPECT_EQ(grid.at(2, 1), (TermCell{U'C', 15, 8, false}));
  // The frame's top edge is drawn: braille in cyan (pixel value 1) over the first row.
  EXPECT_EQ(grid.at(40, 0).fg, 11);
  EXPECT_GE(grid.at(40, 0).character, U'\u2801');
  EXPECT_LE(grid.at(40, 0).character, U'\u28FF');
}

TEST(FittedRendering, ALargerTerminalScalesTheLayoutUpWhole) {
  const auto adapter = adapter_from_dump(headless_dump(""));
  // 200 x 60: scale 2, the 160 x 50 layout centred.
  const CellGrid grid = render_screen_cells(adapter, 200, 60, CellRendering::fitted);
  EXPECT_EQ(row_with(grid, "Current values:"), 5 + 2 * 1);
  EXPECT_EQ(grid.at(20 + 4, 5 + 2).character, U'C');
  EXPECT_EQ(grid.at(0, 0), blank_cell(8));  // the border
}

TEST(HalfBlockRendering, EveryCellShowsTwoPixelsInTheirColors) {
  const auto dump = headless_dump("R12{Enter}0{Enter}2{Enter}");
  const auto adapter = adapter_from_dump(dump);
  const CellGrid grid = render_screen_cells(adapter, 320, 100, CellRendering::half_blocks);
  const pc::ColorSelect select = adapter.color_select();
  int mismatches = 0;
  for (int y = 0; y < 200; ++y) {
    const std::string row = dump["pixels"][static_cast<std::size_t>(y)].get<std::string>();
    for (int x = 0; x < 320; ++x) {
      const TermCell& cell = grid.at(x, y / 2);
      const std::uint8_t shown = cell.character == U' ' ? cell.bg : (y % 2 ? cell.bg : cell.fg);
      const auto value = static_cast<std::uint8_t>(row[static_cast<std::size_t>(x)] - '0');
      if (shown != pc::graphics_color(select, value)) ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Half blocks brought to another size keep the 4:3 shape on the terminal's own cells;
// where the terminal tells none, cells are taken to be twice as high as wide.
TEST(HalfBlockRendering, ThePictureKeepsItsShapeOnTheTerminalsCells) {
  const struct {
    int columns, rows;
    CellShape shape;
  } cases[] = {
      {100, 40, {6, 13}}, {320, 100, {6, 13}}, {320, 100, {16, 32}}, {80, 25, {10, 20}},
      {200, 50, {9, 18}}, {100, 40, {}},       {1024, 512, {7, 15}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    const auto [width, rows] = half_block_picture_cells(c.columns, c.rows, c.shape);
    EXPECT_LE(width, c.columns);
    EXPECT_LE(rows, c.rows);
    // One side fills the terminal, and the other is within a cell of 4:3.
    EXPECT_TRUE(width == c.columns || rows == c.rows);
    const double cell_w = c.shape.known() ? c.shape.width_px : 1;
    const double cell_h = c.shape.known() ? c.shape.height_px : 2;
    EXPECT_NEAR(rows * cell_h, width * cell_w * 3 / 4, cell_h);
  }
  // The whole rendering in 100 x 40 cells of 6 x 13: the frame's cells span the shape.
  const auto adapter = adapter_from_dump(headless_dump(""));
  const CellGrid grid = render_screen_cells(adapter, 100, 40, CellRendering::half_blocks, {6, 13});
  int left = grid.width(), right = -1, top = grid.height(), bottom = -1;
  for (int y = 0; y < grid.height(); ++y) {
    for (int x = 0; x < grid.width(); ++x) {
      if (grid.at(x, y) == blank_cell(8)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  const double shape = (right - left + 1) * 6.0 / ((bottom - top + 1) * 13.0);
  EXPECT_NEAR(shape, 4.0 / 3.0, 0.05);
}

// In the fitted rendering, a cell of a drawing is braille dots in the ink on the paper,
// however many of its dots the ink covers: never a block of ink with holes of paper.
TEST(FittedRendering, BrailleDotsAreAlwaysTheInk) {
  // 160 x 50: scale 2, each braille cell over 2 x 4 pixels, a dot a pixel.
  const struct {
    const char* what;
    std::vector<std::pair<int, int>> lit;  // pixels of the cell (x 0-1, y 0-3) in the ink
    char32_t character;
  } cases[] = {
      {"one dot", {{0, 0}}, U'\u2801'},
      {"five dots", {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}}, U'\u281F'},
      {"six dots", {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}, U'\u283F'},
      {"seven dots", {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {0, 3}}, U'\u287F'},
  };
  const auto board = adapter_from_dump(headless_dump(""));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pc::ColorGraphicsAdapter adapter = board;
    auto memory = adapter.memory_for_write();
    // The picture cell at 8 x 8 pixels (26, 20) is blank paper: the ink goes into its top
    // left corner.
    const int x0 = 26 * 8, y0 = 20 * 8;
    for (int y = y0; y < y0 + 8; ++y)
      for (int x = x0; x < x0 + 8; ++x)
        ASSERT_EQ((memory[pc::ColorGraphicsAdapter::pixel_offset(x, y)] >>
                   pc::ColorGraphicsAdapter::pixel_shift(x)) & 3, 0);
    for (const auto& [x, y] : c.lit)
      pc::ColorGraphicsAdapter::set_pixel(memory, x0 + x, y0 + y, 2);
    const CellGrid grid = render_screen_cells(adapter, 160, 50, CellRendering::fitted);
    const TermCell cell = grid.at(x0 / 2, y0 / 4);
    const pc::ColorSelect select = adapter.color_select();
    EXPECT_EQ(cell.character, c.character);
    EXPECT_EQ(cell.fg, pc::graphics_color(select, 2));
    EXPECT_EQ(cell.bg, pc::graphics_color(select, 0));
  }
}

TEST(TextRendering, FortyColumnCellsAreTwoColumnsWide) {
  // Launched in mode 1, the tool's first screen is the cleared 40-column text screen;
  // the help page is 80 columns in white on blue.
  pc::ColorGraphicsAdapter adapter;
  adapter.set_mode_register(1);
  auto memory = adapter.memory_for_write();
  memory[0] = 'H';
  memory[1] = 0x1E;  // yellow on blue
  memory[2] = 0xDB;  // a full block in code page 437
  memory[3] = 0x84;  // blinking red on black
  const CellGrid grid = render_screen_cells(adapter, 80, 25, CellRendering::fitted);
  EXPECT_EQ(grid.at(0, 0), (TermCell{U'H', 14, 1, false}));
  EXPECT_EQ(grid.at(1, 0), blank_cell(1));
  EXPECT_EQ(grid.at(2, 0), (TermCell{U'\u2588', 4, 0, true}));

  const auto help = adapter_from_dump(headless_dump("H"));
  const CellGrid page = render_screen_cells(help, 80, 25, CellRendering::fitted);
  EXPECT_EQ(row_text(page, 24), "Press any key to continue");
  EXPECT_EQ(page.at(0, 24), (TermCell{U'P', 15, 1, false}));
}

TEST(ScreenText, TheFinalScreenReadsAsText) {
  const auto broken = adapter_from_dump(headless_dump("R5{Break}"));
  const auto rows = screen_rows_as_text(broken);
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0], "");  // the frame's top edge: a drawing
  EXPECT_EQ(rows[2], " Enter Background color (0-15) : 5 ?");
  EXPECT_TRUE(rows[3].starts_with("*Break*")) << rows[3];

  const auto help = adapter_from_dump(headless_dump("H"));
  const auto help_rows = screen_rows_as_text(help);
  ASSERT_EQ(help_rows.size(), 25u);
  EXPECT_EQ(help_rows[0], "     The  background color may be any of the following:");
  EXPECT_EQ(help_rows[24], "Press any key to continue");
}

// The terminal's cursor stands in for the display's own wherever the adapter shows any
// line of it, a shape that wraps round the cell included.
TEST(Painter, ShowsTheTerminalsCursorWhereTheAdapterShowsOne) {
  struct Case {
    std::uint8_t mode, start_line, end_line;
    bool shown;
  };
  const Case cases[] = {
      {3, 6, 7, true},
      {3, 4, 7, true},
      {3, 7, 1, true},      // the start past the end: round the cell
      {3, 9, 12, false},    // below the cell's eight lines
      {3, 0x26, 7, false},  // the hiding bit
      {0, 6, 7, true},
      {4, 6, 7, false},     // graphics mode: a typed line draws its own mark

  };
  for (const Case& c : cases) {
    pc::ColorGraphicsAdapter adapter;
    pc::VideoBios video(adapter);
    video.set_mode(c.mode);
    video.set_cursor_shape(c.start_line, c.end_line);
    video.set_cursor_position(3, 7);
    ScreenPainter painter({}, ColorDepth::truecolor);
    const std::string out = painter.paint(adapter, TerminalGeometry{80, 25});
    EXPECT_EQ(out.find("\x1b[?25h") != std::string::npos, c.shown)
        << "mode " << int{c.mode} << ", lines " << int{c.start_line} << " to " << int{c.end_line};
  }
}

TEST(Painter, AKeyRedrawsFarLessThanTheWholeScreen) {
  const auto before = adapter_from_dump(headless_dump("R"));
  auto after = adapter_from_dump(headless_dump("R1"));
  after.memory_for_write();  // a later generation than `before`, as on one machine
  for (const TerminalGeometry geometry : {TerminalGeometry{80, 25}, TerminalGeometry{320, 100}}) {
    ScreenPainter painter({}, ColorDepth::truecolor);
    const std::string whole = painter.paint(before, geometry);
    // The same screen again (a new adapter, so a new generation) sends only the cursor.
    ScreenPainter again({}, ColorDepth::truecolor);
    again.paint(before, geometry);
    const std::string key = again.paint(after, geometry);
    EXPECT_GT(whole.size(), 10 * key.size()) << geometry.columns;
    EXPECT_FALSE(key.empty());
  }
}

TEST(Painter, ImagesGoAgainOnlyWhereThePictureChanged) {
  const auto before = adapter_from_dump(headless_dump("R"));
  auto after = adapter_from_dump(headless_dump("R1"));
  after.memory_for_write();
  auto help = adapter_from_dump(headless_dump("H"));
  help.memory_for_write();
  help.memory_for_write();
  // 80 x 26 cells of 10 x 20 pixels: the 4:3 image is 640 x 480, from column 8, row 0, and
  // two rows stay below it.
  const TerminalGeometry geometry{80, 26, 800, 520};

  ScreenPainter sixel(GraphicsSupport{.sixel = true}, ColorDepth::truecolor);
  const std::string whole = sixel.paint(before, geometry);
  EXPECT_NE(whole.find("\x1b[1;9H\x1bP"), std::string::npos);
  const std::string key = sixel.paint(after, geometry);
  // The echo is on picture row 3 (pixels 16-23), image rows 38-57: cell rows 1 and 2.
  EXPECT_TRUE(key.starts_with("\x1b[0m\x1b[2;9H\x1bP"))
      << ::testing::PrintToString(key.substr(0, 20));
  EXPECT_LT(key.size() * 4, whole.size());
  // The help page is a text screen, drawn as an image too, with no cursor in the cells.
  const std::string page = sixel.paint(help, geometry);
  EXPECT_EQ(page.find("Press any key to continue"), std::string::npos);
  EXPECT_NE(page.find("\x1b[1;9H\x1bP"), std::string::npos);
  EXPECT_EQ(page.find("\x1b[?25h"), std::string::npos);

  ScreenPainter kitty(GraphicsSupport{.kitty = true}, ColorDepth::truecolor);
  const std::string kitty_whole = kitty.paint(before, geometry);
  EXPECT_NE(kitty_whole.find("\x1b_Ga=T"), std::string::npos);
  // The key: the pixels that changed again (the echo's 1, picture columns 264-269 on scan
  // lines 16-23: image columns 528-539, rows 38-55), an image of their own over the
  // picture at their pixel size, from pixel 8, 18 of the cell at column 52, row 1 of the box.
  const std::string kitty_key = kitty.paint(after, geometry);
  EXPECT_TRUE(kitty_key.starts_with(
      "\x1b[0m\x1b[2;61H\x1b_Ga=T,q=2,C=1,f=24,o=z,i=1000,s=12,v=18,z=1,X=8,Y=18,"))
      << ::testing::PrintToString(kitty_key.substr(0, 80));
  EXPECT_EQ(kitty_key.find(",i=1,"), std::string::npos);
  EXPECT_LT(kitty_key.size() * 4, kitty_whole.size());
  // Where the terminal tells no cell size, whole cell rows scaled over their cells.
  ScreenPainter unknown(GraphicsSupport{.kitty = true}, ColorDepth::truecolor);
  const TerminalGeometry cells_only{80, 26};
  unknown.paint(before, cells_only);
  const std::string unknown_key = unknown.paint(after, cells_only);
  EXPECT_NE(unknown_key.find(",c="), std::string::npos) << ::testing::PrintToString(unknown_key.substr(0, 80));
  EXPECT_NE(unknown_key.find(",r=2,z=1,m="), std::string::npos)
      << ::testing::PrintToString(unknown_key.substr(0, 80));
  // A new screen: the whole image again, the strips deleted.
  const std::string kitty_page = kitty.paint(help, geometry);
  EXPECT_NE(kitty_page.find("\x1b_Ga=T,q=2,C=1,f=24,o=z,i=1,"), std::string::npos);
  EXPECT_NE(kitty_page.find("\x1b_Ga=d,d=I,i=1000,q=2\x1b\\"), std::string::npos);
  // Forced text, the help page's cells: a kitty image shown before would lie over them.
  ScreenPainter cells(GraphicsSupport{.kitty = true}, ColorDepth::truecolor, GraphicsChoice::text);
  EXPECT_NE(cells.paint(help, geometry).find("Press any key to continue"), std::string::npos);
}

// The colour registers a sixel image defines ("#n;2;r;g;b").
std::set<int> sixel_registers(const std::string& paint) {
  std::set<int> registers;
  for (std::size_t at = paint.find('#'); at != std::string::npos; at = paint.find('#', at + 1)) {
    int n = 0, mode = 0;
    if (std::sscanf(paint.c_str() + at, "#%d;%d;", &n, &mode) == 2 && mode == 2) registers.insert(n);
  }
  return registers;
}

// On a composite monitor the picture has far more colours than the sixteen: a terminal
// with the registers for them gets them, one with fewer the commonest, never the RGBI set.
TEST(Painter, AnImageOnAnotherMonitorHasItsColors) {
  const auto board = adapter_from_dump(headless_dump(""));
  const TerminalGeometry geometry{80, 26, 800, 520};
  const pc::Monitor composite(pc::MonitorKind::composite, pc::CardRevision::old_card);
  ScreenPainter rgbi(GraphicsSupport{.sixel = true, .color_registers = 256}, ColorDepth::truecolor);
  EXPECT_LE(sixel_registers(rgbi.paint(board, geometry)).size(), 16u);
  ScreenPainter many(GraphicsSupport{.sixel = true, .color_registers = 256}, ColorDepth::truecolor,
                     GraphicsChoice::automatic, composite);
  const std::string paint = many.paint(board, geometry);
  EXPECT_GT(sixel_registers(paint).size(), 16u);
  // The cells around the image in the monitor's grey for the start-up background.
  EXPECT_NE(paint.find("48;2;71;71;71"), std::string::npos);
  ScreenPainter few(GraphicsSupport{.sixel = true}, ColorDepth::truecolor,
                    GraphicsChoice::automatic, composite);
  const std::string sixteen = few.paint(board, geometry);
  EXPECT_EQ(sixel_registers(sixteen).size(), 16u);
  EXPECT_NE(sixteen, rgbi.paint(board, geometry));
}

// The size a terminal tells is bounded to what can be drawn: at most 1024 x 512 cells, cells
// of at most 256 x 512 pixels (larger ones are not believed), the same cell size where
// the cells are cut.
TEST(Painter, TheSizesTheTerminalTellsAreBoundedToWhatCanBeDrawn) {
  const struct {
    TerminalGeometry told, drawn;
  } cases[] = {
      {{80, 25, 800, 500}, {80, 25, 800, 500}},
      {{320, 100}, {320, 100}},
      {{1024, 512, 8192, 8192}, {1024, 512, 8192, 8192}},
      {{46341, 46341}, {1024, 512}},
      {{2048, 1024, 16384, 16384}, {1024, 512, 8192, 8192}},
      {{65535, 65535, 65535, 65535}, {1024, 512, 1024, 512}},
      {{80, 25, 65535, 65535}, {80, 25, 0, 0}},     // cells of 819 x 2621 pixels
      {{80, 25, 20480, 12800}, {80, 25, 20480, 12800}},  // cells of 256 x 512
      {{80, 25, 20560, 12800}, {80, 25, 0, 0}},          // cells of 257 x 512
      {{100, 65535}, {100, 512}},
  };
  for (const auto& c : cases) {
    const TerminalGeometry drawn = drawable_geometry(c.told);
    EXPECT_EQ(drawn, c.drawn) << c.told.columns << " x " << c.told.rows << ", " << c.told.width_px
                              << " x " << c.told.height_px;
  }
}

// The width and height of the sixel image a paint sends, from its raster attributes.
std::pair<int, int> sixel_size(const std::string& paint) {
  const std::size_t at = paint.find("\"1;1;");
  if (at == std::string::npos) return {0, 0};
  int width = 0, height = 0;
  std::sscanf(paint.c_str() + at, "\"1;1;%d;%d", &width, &height);
  return {width, height};
}

TEST(Painter, AnImageIsNeverLargerThanCanBeSent) {
  const auto board = adapter_from_dump(headless_dump(""));
  const struct {
    TerminalGeometry geometry;
    GraphicsSupport support;
    std::pair<int, int> image;
  } cases[] = {
      // 10 x 20 pixel cells: the 4:3 image in 24 rows, two rows below it.
      {{80, 26, 800, 520}, {.sixel = true}, {640, 480}},
      {{80, 25, 800, 500}, {.sixel = true}, {620, 460}},
      // Cells that are not believed are taken to be small: 6 x 12 pixels, 23 rows of them.
      {{80, 25, 65535, 65535}, {.sixel = true}, {372, 276}},
      {{80, 25}, {.sixel = true, .cell_width_px = 1000, .cell_height_px = 2000}, {372, 276}},
      {{80, 25}, {.sixel = true, .cell_width_px = 1000009, .cell_height_px = 1000009}, {372, 276}},
      // A pixel size that counts the terminal's margins (1100 x 714 for 134 x 40 cells, as
      // if of 8 x 17, where the terminal answers 8 x 16): the smaller cells are believed,
      // and the image takes 38 rows of them.
      {{134, 40, 1100, 714}, {.sixel = true, .cell_width_px = 8, .cell_height_px = 16},
       {816, 608}},
      // Room for more than the largest image: the largest.
      {{1024, 512, 8192, 8192}, {.sixel = true}, {4096, 3072}},
      // The largest image on whole cells of 200 x 400 pixels: 20 x 7 of them.
      {{46341, 46341}, {.sixel = true, .cell_width_px = 200, .cell_height_px = 400}, {4000, 2800}},
      // The largest sixel image the terminal tells (xterm's 1000 x 1000): the 1000 x 750
      // picture on 100 x 35 cells of 10 x 22 pixels.
      {{130, 48, 1300, 1056}, {.sixel = true, .sixel_width_px = 1000, .sixel_height_px = 1000},
       {1000, 770}},
  };
  for (const auto& c : cases) {
    ScreenPainter painter(c.support, ColorDepth::truecolor);
    EXPECT_EQ(sixel_size(painter.paint(board, c.geometry)), c.image)
        << c.geometry.columns << " x " << c.geometry.rows << ", " << c.geometry.width_px << " x "
        << c.geometry.height_px;
  }
}

}  // namespace
}  // namespace host::terminal
