#include <gtest/gtest.h>

#include <string>

#include "pc/adapter.hpp"
#include "pc/render.hpp"
#include "pc/video_bios.hpp"

namespace {

// The lit lines of a cursor bar as eight characters, '#' lit and '.' clear, top line first;
// "none" where the adapter shows no cursor.
std::string lit_lines(const pc::ColorGraphicsAdapter& adapter) {
  const auto bar = pc::cursor_bar(adapter);
  if (!bar) return "none";
  std::string lines;
  for (const bool lit : bar->lit)
    lines += lit ? '#' : '.';
  return lines;
}

TEST(CursorBar, TheShapesScanLinesAcrossTheCellWrappingWhereTheStartIsPastTheEnd) {
  struct Case {
    std::uint8_t mode, start_line, end_line;
    const char* lit;
  };
  const Case cases[] = {
      {3, 6, 7, "......##"},    // the tool's own
      {3, 4, 7, "....####"},    // in insert mode
      {3, 0, 7, "########"},    // the whole cell
      {3, 3, 3, "...#...."},    // one line
      {3, 7, 1, "##.....#"},    // the start past the end: round the cell
      {3, 6, 0, "#.....##"},    // and again
      {3, 5, 4, "########"},    // round the whole cell
      {3, 9, 12, "none"},       // below the eight lines of the cell
      {3, 0x26, 7, "none"},     // the hiding bit
      {4, 6, 7, "none"},        // graphics mode: the adapter shows no cursor
      {7, 11, 12, "......#."},  // 14-line cells brought down to eight
      {7, 12, 1, "#.....##"},
  };
  for (const Case& c : cases) {
    pc::ColorGraphicsAdapter adapter;
    pc::VideoBios video(adapter);
    video.set_mode(c.mode);
    video.set_cursor_shape(c.start_line, c.end_line);
    video.set_cursor_position(2, 5);
    EXPECT_EQ(lit_lines(adapter), c.lit)
        << "mode " << int{c.mode} << ", lines " << int{c.start_line} << " to " << int{c.end_line};
  }
}

TEST(CursorBar, StandsAtTheCursorInTheCellsCharacterColor) {
  pc::ColorGraphicsAdapter adapter;
  pc::VideoBios video(adapter);
  video.set_mode(3);
  video.set_cursor_position(4, 9);
  video.write_char('A', 0x1E);  // yellow on blue
  const auto bar = pc::cursor_bar(adapter);
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->row, 4);
  EXPECT_EQ(bar->column, 9);
  EXPECT_EQ(bar->color, 0x0E);
}

}  // namespace
