// Text output: the character writer, items and their formats, the cursor and scrolling.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "screen/tests/layer_fixture.hpp"

namespace {

using screen::EndsLine;
using screen::Screen;
using screen::testing::Layer;

// Drives a Screen through the Layer fixture and compares what comes out: the text of whole rows,
// the cursor, cell attributes, pixels and recorded tones. The table tests build a fresh Layer for
// each case, so cursor, colours and number format do not carry over from one case to the next. A
// case usually fills rows with known text, places the cursor with locate, makes the call under
// test, then reads rows and cursor back. Rows and columns count from 1, and rows are 40 columns
// wide in graphics mode and 80 in text80, which is why many expectations are built from
// text_width.
enum class Mode { graphics, text80 };

void enter(Layer& layer, Mode mode) {
  if (mode == Mode::graphics) {
    layer.enter_graphics();
  } else {
    layer.enter_text80();
  }
}

const char* name_of(Mode mode) {
  return mode == Mode::graphics ? "graphics" : "text80";
}

// Gives row and column, both counted from 1, as one value, so that a single comparison reports
// both when either is wrong.
std::tuple<int, int> cursor_of(const Layer& layer) {
  return {layer.state().cursor_row, layer.state().cursor_column};
}

// Filler for rows that an item is printed over. A dot differs from a blank, so blanks that belong
// to an item show up, as do cells that were skipped.
std::string dots(std::size_t n) {
  return std::string(n, '.');
}

// Each value is printed twice on an 80-column row: free on row 1, then in the field on row 2. The
// line end after the first marker brings the cursor to row 2. For 8 the rows start with " 8 |" and
// "  8|". The value -32768 is in the table because its magnitude does not fit in 16 bits.
TEST(IntegerItems, FreeFormatAndTheThreeDigitField) {
  struct Case {
    std::int16_t value;
    const char* free;
    const char* field;
  };
  const std::vector<Case> cases = {
      {8, " 8 ", "  8"},
      {15, " 15 ", " 15"},
      {0, " 0 ", "  0"},
      {-1, "-1 ", " -1"},
      {-12, "-12 ", "-12"},
      {123, " 123 ", "123"},
      {1234, " 1234 ", "%1234"},
      {-123, "-123 ", "%-123"},
      {32767, " 32767 ", "%32767"},
      {-32768, "-32768 ", "%-32768"},
  };
  for (const auto& [value, free, field] : cases) {
    SCOPED_TRACE(testing::Message() << "value " << value);
    Layer layer;
    // A marker right after each item shows that nothing else is written.
    layer.screen.print_integer(value, EndsLine::no);
    layer.screen.print_string("|", EndsLine::yes);
    layer.screen.print_using("###");
    layer.screen.print_integer(value, EndsLine::no);
    layer.screen.print_string("|", EndsLine::yes);
    // Item, marker and blanks add up to 80 cells: for " 8 " that is 3 + 1 + 76. Comparing the
    // whole row also catches stray characters far to the right.
    EXPECT_EQ(layer.text_at(1), std::string(free) + "|" + std::string(79 - strlen(free), ' '));
    EXPECT_EQ(layer.text_at(2), std::string(field) + "|" + std::string(79 - strlen(field), ' '));
  }
}

// The format set by print_using survives an integer that does not end its line, and is dropped
// after the one that does. The last integer, 5, is printed without a new print_using and so comes
// out in free format.
TEST(IntegerItems, TheFieldLastsUpToTheItemThatEndsTheLine) {
  Layer layer;
  layer.enter_graphics();
  layer.screen.locate(3, 33);
  layer.screen.print_integer(8, EndsLine::no);
  EXPECT_EQ(cursor_of(layer), std::tuple(3, 36));
  layer.screen.print_using("###");
  layer.screen.print_integer(1, EndsLine::no);
  layer.screen.print_integer(0, EndsLine::yes);
  EXPECT_EQ(cursor_of(layer), std::tuple(5, 1));  // 36 + 6 wrapped onto row 4
  layer.screen.print_integer(5, EndsLine::no);
  // Columns 33 to 40 hold " 8 ", then "  1", then the two blanks of "  0". The digit 0 falls in
  // column 1 of row 4, because a field is split at the row's edge instead of being moved down
  // whole.
  EXPECT_EQ(layer.text_at(3).substr(32), " 8   1  ");
  EXPECT_EQ(layer.text_at(4).substr(0, 3), "0  ");
  EXPECT_EQ(layer.text_at(5).substr(0, 4), " 5  ");
}

enum class Item { string, free_integer, field_integer };

// One item printed over three rows of dots. The three row strings are the full expected rows, so
// dots that remain prove that moving to a new row writes nothing.
struct FitCase {
  const char* name;
  Mode mode;
  // Where on row 1 the item starts, counted from 1.
  int column;
  Item kind;
  std::string text;  // the string, or the integer's digits
  EndsLine ends_line;
  std::string row1, row2, row3;
  std::tuple<int, int> cursor;
};

// A free item moves when it is longer than the cells left, counting the cursor's own cell. At
// column 39 of 40 two cells are left, so the three characters of " 8 " go to row 2; at column 38
// they fit exactly, and the cursor wraps to (2, 1). From column 1 even an item longer than a row
// stays put and simply wraps. An item that fills its row and also ends the line moves down twice,
// hence the cursor at (3, 1).
TEST(Items, OnlyFreeItemsMoveToANewRowWhenTheyDoNotFit) {
  const std::string long_text = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH";  // 44
  const std::vector<FitCase> cases = {
      {"integer of 3 at column 39",
       Mode::graphics,
       39,
       Item::free_integer,
       "8",
       EndsLine::no,
       dots(40),
       " 8 " + dots(37),
       dots(40),
       {2, 4}},
      {"integer of 3 at column 38 fits",
       Mode::graphics,
       38,
       Item::free_integer,
       "8",
       EndsLine::no,
       dots(37) + " 8 ",
       dots(40),
       dots(40),
       {2, 1}},
      {"field at column 39 wraps",
       Mode::graphics,
       39,
       Item::field_integer,
       "8",
       EndsLine::no,
       dots(38) + "  ",
       "8" + dots(39),
       dots(40),
       {2, 2}},
      {"string longer than the rest",
       Mode::text80,
       75,
       Item::string,
       "abcdefg",
       EndsLine::no,
       dots(80),
       "abcdefg" + dots(73),
       dots(80),
       {2, 8}},
      {"string that just fits",
       Mode::text80,
       74,
       Item::string,
       "abcdefg",
       EndsLine::no,
       dots(73) + "abcdefg",
       dots(80),
       dots(80),
       {2, 1}},
      {"ending in column W, then a line end",
       Mode::text80,
       74,
       Item::string,
       "abcdefg",
       EndsLine::yes,
       dots(73) + "abcdefg",
       dots(80),
       dots(80),
       {3, 1}},
      {"longer than a row from column 1",
       Mode::graphics,
       1,
       Item::string,
       long_text,
       EndsLine::no,
       long_text.substr(0, 40),
       "EFGH" + dots(36),
       dots(40),
       {2, 5}},
      {"longer than a row from column 2",
       Mode::graphics,
       2,
       Item::string,
       long_text,
       EndsLine::no,
       dots(40),
       long_text.substr(0, 40),
       "EFGH" + dots(36),
       {3, 5}},
      {"empty string with a line end",
       Mode::text80,
       10,
       Item::string,
       "",
       EndsLine::yes,
       dots(80),
       dots(80),
       dots(80),
       {2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Layer layer;
    enter(layer, c.mode);
    const int width = layer.state().text_width;
    // This string is three rows long but starts in column 1, so it is not moved down first and
    // covers rows 1 to 3 exactly.
    layer.screen.print_string(dots(static_cast<std::size_t>(3 * width)), EndsLine::no);
    layer.screen.locate(1, static_cast<std::int16_t>(c.column));
    switch (c.kind) {
      case Item::string:
        layer.screen.print_string(c.text, c.ends_line);
        break;
      case Item::field_integer:
        // Sets the field format, then falls through so that both integer kinds share the same
        // print call.
        layer.screen.print_using("###");
        [[fallthrough]];
      case Item::free_integer:
        layer.screen.print_integer(static_cast<std::int16_t>(std::stoi(c.text)), c.ends_line);
        break;
    }
    EXPECT_EQ(layer.text_at(1), c.row1);
    EXPECT_EQ(layer.text_at(2), c.row2);
    EXPECT_EQ(layer.text_at(3), c.row3);
    EXPECT_EQ(cursor_of(layer), c.cursor);
  }
}

struct ScrollCase {
  const char* name;
  // Column 0 stands for the last column, whose number depends on the mode the case runs in.
  int row, column;
  std::string text;
  EndsLine ends_line;
  // Either 0 or 1. It shifts the row labels that are expected afterwards.
  int rows_scrolled;
  std::tuple<int, int> cursor;
};

// Every row starts with its own label, so a scroll shows as "row 2" standing on row 1. A line end
// on row 23 only moves the cursor; on row 24 or 25 it scrolls rows 1 to 24 and leaves the cursor
// at (24, 1), with row 25 in place. Text that stays within row 25 scrolls nothing.
TEST(Scrolling, LineEndsOnRows24And25MoveRowsOneTo24) {
  const std::vector<ScrollCase> cases = {
      {"line end on row 23", 23, 1, "", EndsLine::yes, 0, {24, 1}},
      {"line end on row 24", 24, 7, "", EndsLine::yes, 1, {24, 1}},
      {"line end on row 25", 25, 7, "", EndsLine::yes, 1, {24, 1}},
      {"wrap on row 24", 24, 0, "x", EndsLine::no, 1, {24, 1}},
      {"text on row 25 without a line end",
       25,
       1,
       "Press any key to continue",
       EndsLine::no,
       0,
       {25, 26}},
  };
  for (const Mode mode : {Mode::graphics, Mode::text80}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << name_of(mode) << ": " << c.name);
      Layer layer;
      enter(layer, mode);
      const int width = layer.state().text_width;
      // The labels are short and end no line, so even the ones on rows 24 and 25 are written
      // without scrolling.
      for (int row = 1; row <= 25; ++row) {
        layer.screen.locate(static_cast<std::int16_t>(row), 1);
        layer.screen.print_string("row " + std::to_string(row), EndsLine::no);
      }
      // The clear attribute fills the row that comes in: blue in text mode.
      if (mode == Mode::text80) layer.screen.set_colors(15, 1, 1);
      const int column = c.column == 0 ? width : c.column;
      layer.screen.locate(static_cast<std::int16_t>(c.row), static_cast<std::int16_t>(column));
      layer.screen.print_string(c.text, c.ends_line);

      EXPECT_EQ(cursor_of(layer), c.cursor);
      const std::string blank(static_cast<std::size_t>(width), ' ');
      const auto label = [&](int row) {
        std::string text = "row " + std::to_string(row);
        return text + blank.substr(text.size());
      };
      // Covers the rows that still hold a label. After one scroll the loop stops at row 23, and
      // the blank row 24 is checked separately below.
      for (int row = 1; row + c.rows_scrolled <= 24; ++row) {
        std::string expected = label(row + c.rows_scrolled);
        // What was written in place stands where the scroll took it.
        if (row + c.rows_scrolled == c.row && c.row <= 24) {
          // In the wrap case the "x" went into the last column of row 24 before the scroll, so it
          // is expected at the end of row 23, after the label "row 24". The length is capped at
          // the cells from the column to the row's end so that the expected row keeps its width.
          expected.replace(static_cast<std::size_t>(column - 1),
                           std::min(c.text.size(), expected.size() - column + 1), c.text);
        }
        ASSERT_EQ(layer.text_at(row), expected) << "row " << row;
      }
      if (c.rows_scrolled == 1) {
        EXPECT_EQ(layer.text_at(24), blank);
        if (mode == Mode::text80) {
          // cell counts from 0, so (23, 0) is the start of row 24. Foreground 15 on background 1
          // gives 0x1F. Row 23 keeps 0x07, since its label was written before the colours changed
          // and the scroll carried the attribute along.
          EXPECT_EQ(layer.adapter().cell(23, 0).attribute, 0x1F);
          EXPECT_EQ(layer.adapter().cell(22, 0).attribute, 0x07);
        }
      }
      std::string row25 = label(25);
      // Text printed on row 25 starts in column 1, so it replaces the label from the left.
      if (c.row == 25) row25.replace(0, c.text.size(), c.text);
      EXPECT_EQ(layer.text_at(25), row25);
    }
  }
}

// Rows 1 to 6 are filled with "#" so that any character written by a control code, even a blank,
// would show. Row 7 starts blank and catches anything written just below. A form feed is the one
// code expected to empty the rows.
TEST(PutChar, ControlCodesMoveTheCursorOrClearWithoutWriting) {
  struct Case {
    const char* name;
    std::uint8_t code;
    int row, column;              // column 0: the last column
    std::tuple<int, int> cursor;  // column 0: the last column
  };
  const std::vector<Case> cases = {
      {"left", 29, 5, 7, {5, 6}},
      {"left from column 1", 29, 5, 1, {4, 0}},
      {"left at (1, 1)", 29, 1, 1, {1, 1}},
      {"right", 28, 5, 7, {5, 8}},
      {"right from the last column", 28, 5, 0, {6, 1}},
      {"line feed", 10, 5, 7, {6, 1}},
      {"carriage return", 13, 5, 7, {6, 1}},
      {"bell", 7, 5, 7, {5, 7}},
      {"form feed", 12, 5, 7, {1, 1}},
  };
  for (const Mode mode : {Mode::graphics, Mode::text80}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << name_of(mode) << ": " << c.name);
      Layer layer;
      enter(layer, mode);
      const int width = layer.state().text_width;
      const std::string full(static_cast<std::size_t>(width), '#');
      for (int row = 1; row <= 6; ++row) {
        layer.screen.locate(static_cast<std::int16_t>(row), 1);
        layer.screen.print_string(full, EndsLine::no);
      }
      layer.screen.locate(static_cast<std::int16_t>(c.row),
                          static_cast<std::int16_t>(c.column == 0 ? width : c.column));
      layer.screen.put_char(c.code);

      const auto [row, column] = c.cursor;
      EXPECT_EQ(cursor_of(layer), std::tuple(row, column == 0 ? width : column));
      const std::string blank(static_cast<std::size_t>(width), ' ');
      for (int r = 1; r <= 7; ++r) {
        const bool filled = c.code != 12 && r <= 6;
        ASSERT_EQ(layer.text_at(r), filled ? full : blank) << "row " << r;
      }
      // The machine is new for each case, so the record holds just what this one code played. The
      // size is asserted first because the next lines read element 0.
      const auto& tones = layer.machine.speaker().record();
      if (c.code == 7) {
        ASSERT_EQ(tones.size(), 1u);
        EXPECT_EQ(tones[0].frequency_hz, 800);
        EXPECT_EQ(tones[0].duration_units, 128);
      } else {
        EXPECT_TRUE(tones.empty());
      }
    }
  }
}

// The limits are inclusive, and the column limit follows the mode: 41 is refused in graphics and
// accepted in text80. Row 256 is in the table because it would become 0 if it were narrowed to a
// byte before the check. An omitted row does not excuse a bad column.
TEST(Locate, RowAndColumnMustLieOnTheGrid) {
  struct Case {
    Mode mode;
    std::optional<std::int16_t> row;
    std::int16_t column;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {Mode::graphics, 1, 1, true},
      {Mode::graphics, 25, 40, true},
      {Mode::graphics, 0, 1, false},
      {Mode::graphics, 26, 1, false},
      {Mode::graphics, -1, 1, false},
      {Mode::graphics, 256, 1, false},
      {Mode::graphics, 1, 0, false},
      {Mode::graphics, 1, 41, false},
      {Mode::graphics, std::nullopt, 41, false},
      {Mode::text80, 1, 41, true},
      {Mode::text80, 25, 80, true},
      {Mode::text80, 1, 81, false},
      {Mode::text80, 1, -1, false},
      {Mode::text80, std::nullopt, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << name_of(c.mode) << " (" << (c.row ? *c.row : -99) << ", " << c.column << ")");
    Layer layer;
    enter(layer, c.mode);
    // A known starting point: a refused call must leave the cursor on row 10, which puts the
    // report on row 11.
    layer.screen.locate(10, 5);
    // run yields a value when the call ended the run, so a value is expected exactly for the
    // refused positions.
    const bool ended = layer.run([&](Screen& s) { s.locate(c.row, c.column); }).has_value();
    EXPECT_EQ(ended, !c.accepted);
    if (c.accepted) {
      EXPECT_EQ(cursor_of(layer), std::tuple(c.row.value_or(10), c.column));
    } else {
      // The report starts below the cursor where it stood.
      EXPECT_EQ(layer.text_at(11).substr(0, 21), "Illegal function call");
    }
  }
}

// Printing "abc" takes the cursor to (3, 13). Leaving out the row then changes the column alone,
// giving (3, 2).
TEST(Locate, AnOmittedRowKeepsTheRowOfTheOutput) {
  Layer layer;
  layer.enter_graphics();
  layer.screen.locate(3, 10);
  layer.screen.print_string("abc", EndsLine::no);
  layer.screen.locate(std::nullopt, 2);
  EXPECT_EQ(cursor_of(layer), std::tuple(3, 2));
}

// A count of 0 is valid and gives an empty string; -1 ends the run. Nothing was printed before, so
// the cursor is still on row 1 and the report appears on row 2.
TEST(Blanks, CountsFromZeroUp) {
  Layer layer;
  EXPECT_EQ(layer.screen.blanks(0), "");
  EXPECT_EQ(layer.screen.blanks(16), std::string(16, ' '));
  EXPECT_TRUE(layer.run([](Screen& s) { s.blanks(-1); }));
  EXPECT_EQ(layer.text_at(2).substr(0, 22), "Illegal function call ");
}

TEST(GraphicsText, ACharacterRewritesItsWholeCell) {
  Layer layer;
  layer.enter_graphics();
  layer.screen.set_colors(2, 0);
  // A frame crossing the cell at row 3, column 5 (x 32-39, y 16-23) and running past it.
  layer.screen.draw_box(20, 18, 36, 40, 1);
  layer.screen.locate(3, 5);
  layer.screen.put_char('A');
  // The box's top line and right side both cross this cell, so the check fails if any of their
  // pixels remain between the strokes of the letter.
  EXPECT_TRUE(layer.cell_shows(3, 5, 'A'));
  EXPECT_EQ(layer.pixel(31, 18), 1);  // the line outside the cell stays
  EXPECT_EQ(layer.pixel(36, 24), 1);

  // The cursor moved on to column 6 after the letter, so it is set back before the blank is
  // written. A blank has no strokes, so the whole cell must return to colour 0.
  layer.screen.locate(3, 5);
  layer.screen.put_char(' ');
  for (int y = 16; y < 24; ++y) {
    for (int x = 32; x < 40; ++x)
      EXPECT_EQ(layer.pixel(x, y), 0) << x << "," << y;
  }
}

}  // namespace
