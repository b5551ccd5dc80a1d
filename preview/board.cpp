// The board preview: frame, domino box, score box, and the dominoes with their pips.

#include "preview/program.hpp"

namespace preview {

using screen::EndsLine;

namespace {

// Pip places of a half, numbered 1 to 9 row by row as on a telephone keypad, for each
// count in drawing order.
struct PipPlaces {
  int count;
  std::int16_t places[6];
};

constexpr PipPlaces kPipPlaces[7] = {
    {0, {}},
    {1, {5}},
    {2, {1, 9}},
    {3, {5, 1, 9}},
    {4, {1, 3, 7, 9}},
    {5, {5, 1, 3, 7, 9}},
    {6, {1, 3, 7, 9, 2, 8}},
};

}  // namespace

void Program::draw_board() {
  screen_.set_colors(background_color, palette_number);
  screen_.draw_box(0, 0, 319, 199, 1);      // the frame
  screen_.draw_box(52, 115, 138, 195, 1);   // the domino box
  screen_.draw_box(180, 116, 260, 148, 1);  // the score box
  draw_scores();
  // The dominoes on the screen are already in this colour. V sets the domino colour
  // without drawing, so an entry after it that keeps colour 3 must still draw them in it.
  if (previous_domino_color == domino_color && drawn_domino_color == domino_color &&
      display_only == kFalse) {
    return;
  }
  for (int j = 1; j <= domino_count; ++j) {
    draw_domino(position_x[j], position_y[j], left_pips[j], right_pips[j]);
  }
  drawn_domino_color = domino_color;
}

void Program::draw_scores() {
  screen_.locate(16, 26);
  screen_.print_string("SCORE", EndsLine::yes);
  screen_.locate(17, 25);
  screen_.print_string("Me  ", EndsLine::no);
  screen_.print_using("###");
  screen_.print_integer(my_score, EndsLine::yes);
  screen_.locate(18, 25);
  screen_.print_string("You ", EndsLine::no);
  screen_.print_using("###");
  screen_.print_integer(your_score, EndsLine::yes);
}

void Program::draw_domino(std::int16_t x, std::int16_t y, std::int16_t left, std::int16_t right) {
  draw_half(x, y, left);
  draw_half(static_cast<std::int16_t>(x + 11), y, right);
}

void Program::draw_half(std::int16_t x, std::int16_t y, std::int16_t count) {
  screen_.draw_box(x, y, static_cast<std::int16_t>(x + 11), static_cast<std::int16_t>(y + 11),
                   domino_color);
  if (count <= 0 || count > 6) return;
  const PipPlaces& pips = kPipPlaces[count];
  for (int i = 0; i < pips.count; ++i)
    draw_pip(x, y, pips.places[i]);
}

void Program::draw_pip(std::int16_t x, std::int16_t y, std::int16_t place) {
  // Column (place mod 3) - 1, where -1 counts as column 2; row (place - 1) div 3.
  int column = place % 3 - 1;
  if (column == -1) column = 2;
  const int row = (place - 1) / 3;
  const auto dx = static_cast<std::int16_t>(3 * column + 2);
  const auto dy = static_cast<std::int16_t>(3 * row + 2);
  screen_.draw_box(static_cast<std::int16_t>(x + dx), static_cast<std::int16_t>(y + dy),
                   static_cast<std::int16_t>(x + dx + 1), static_cast<std::int16_t>(y + dy + 1),
                   domino_color);
}

}  // namespace preview
