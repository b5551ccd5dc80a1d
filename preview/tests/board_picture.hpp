#pragma once

// The picture the tool should show in graphics mode, built from the board's geometry and
// the panel's places alone, to compare with what the run dumped.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/testing/screen_view.hpp"

namespace preview::testing {

using app::testing::DumpFont;
using app::testing::Picture;

// The eleven dominoes of the board: where each lies and its pips, left then right.
struct DominoPlace {
  int x, y, left, right;
};
inline constexpr std::array<DominoPlace, 11> kBoardDominoes{{
    {56, 119, 3, 3},
    {84, 119, 6, 6},
    {112, 119, 3, 6},
    {56, 134, 0, 3},
    {84, 134, 1, 6},
    {112, 134, 0, 2},
    {56, 149, 0, 5},
    {84, 149, 0, 1},
    {112, 149, 0, 6},
    {56, 164, 5, 6},
    {84, 164, 2, 3},
}};

// The places of the table that hold no domino (positions 12 to 17).
inline constexpr std::array<std::array<int, 2>, 6> kEmptyPlaces{
    {{112, 164}, {56, 179}, {84, 179}, {112, 179}, {28, 119}, {28, 134}}};

// The pips of each count as they stand in a half, on a 3 x 3 grid of places whose
// pips are 2 x 2 blocks at offsets 2, 5 and 8 from the half's corner.
inline constexpr std::array<std::array<std::string_view, 3>, 7> kPipGrids{{
    {"...", "...", "..."},
    {"...", ".o.", "..."},
    {"o..", "...", "..o"},
    {"o..", ".o.", "..o"},
    {"o.o", "...", "o.o"},
    {"o.o", ".o.", "o.o"},
    {"ooo", "...", "ooo"},
}};

inline void draw_half(Picture& picture, int x, int y, int count, int value) {
  picture.outline(x, y, x + 11, y + 11, value);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      if (kPipGrids[count][row][column] != 'o') continue;
      const int px = x + 2 + 3 * column;
      const int py = y + 2 + 3 * row;
      picture.outline(px, py, px + 1, py + 1, value);
    }
  }
}

inline void draw_dominoes(Picture& picture, int value) {
  for (const DominoPlace& domino : kBoardDominoes) {
    draw_half(picture, domino.x, domino.y, domino.left, value);
    draw_half(picture, domino.x + 11, domino.y, domino.right, value);
  }
}

// What the panel shows of itself: the values at the three fields and whether an entry
// has ever been started (no title then, and "Enter" left before the domino colour).
struct PanelShows {
  int background = 8;
  int palette = 1;
  int domino = 3;
  enum class Title { shown, blanked_after_entry } title = Title::shown;
};

// A value as the panel writes it: a sign place, the digits and a blank.
inline std::string free_format(int value) {
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value) + " ";
}

// Frame, domino box and score box in value 1, the dominoes in `domino_value`, the score
// box's texts, the panel as `panel` says and the menu with the command prompt's "?".
inline Picture board_picture(const DumpFont& font, int domino_value, PanelShows panel = {}) {
  Picture picture;
  picture.outline(0, 0, 319, 199, 1);
  picture.outline(52, 115, 138, 195, 1);
  picture.outline(180, 116, 260, 148, 1);
  draw_dominoes(picture, domino_value);

  picture.text(16, 26, "SCORE", font);
  picture.text(17, 25, "Me    0", font);
  picture.text(18, 25, "You   0", font);

  if (panel.title == PanelShows::Title::shown) {
    picture.text(2, 2, "Current values:", font);
  } else {
    picture.text(5, 2, "Enter", font);
  }
  picture.text(3, 8, "Background color (0-15) : ", font);
  picture.text(3, 33, free_format(panel.background), font);
  picture.text(4, 8, "Palette number (0,1)    : ", font);
  picture.text(4, 33, free_format(panel.palette), font);
  picture.text(5, 8, "Domino color  (1,2,3)   : ", font);
  picture.text(5, 33, free_format(panel.domino), font);
  picture.text(6, 2, "Press: ", font);
  picture.text(8, 2, "     Q to quit", font);
  picture.text(9, 2, "     R to enter new values", font);
  picture.text(10, 2, "     H for help", font);
  picture.text(11, 5, "?", font);
  return picture;
}

}  // namespace preview::testing
