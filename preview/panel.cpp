// The settings panel, its value entry, the menu and the command prompt.

#include "preview/program.hpp"

#include "screen/number.hpp"

namespace preview {

using screen::EndsLine;

// One of the three fields: its row, the setting it changes and the values it accepts.
struct Program::Field {
  std::int16_t row;
  // Points into Program, so ask_field shows and changes the setting itself through this->*, and
  // one routine serves all three fields.
  std::int16_t Program::*setting;
  std::int16_t lowest;
  std::int16_t highest;
};

// How a field was left.
struct Program::Answer {
  enum class Kind {
    shown,    // a display-only pass: nothing was asked
    kept,     // an empty line: the setting stays
    changed,  // a value in range was typed
    jump,     // a command key was typed as the line: go on at `next`
  };
  Kind kind;
  // Read only for a jump; the other kinds leave it at its default.
  Next next = Next::panel;
};

namespace {

constexpr std::int16_t kBackgroundRow = 3;
constexpr std::int16_t kPaletteRow = 4;
constexpr std::int16_t kDominoRow = 5;

}  // namespace

// Shows the setting, then asks until the line is empty, in range or a command key. With
// value_column at 34 the value is printed from column 33, typing starts at 34 and the question
// mark stands at 36.
Program::Answer Program::ask_field(const Field& field) {
  const auto value_at = static_cast<std::int16_t>(value_column - 1);
  const auto marker_at = static_cast<std::int16_t>(value_column + 2);
  for (;;) {
    screen_.locate(field.row, value_at);
    screen_.print_integer(this->*field.setting, EndsLine::no);
    // Two blanks cover the tail of a longer earlier value, as when 15 gives way to 3.
    screen_.print_string("  ", EndsLine::no);
    if (display_only != kFalse) return {Answer::Kind::shown};

    screen_.locate(field.row, marker_at);
    screen_.print_string("?", EndsLine::no);
    screen_.locate(field.row, value_column);
    reply = screen_.read_line();
    screen_.locate(field.row, marker_at);
    screen_.print_string(" ", EndsLine::no);

    // Checked before any conversion to a number, so a letter typed as the line acts as a command.
    // V and H abandon the rest of the entry; Q does not return.
    if (const auto jump = check_command_keys()) return {Answer::Kind::jump, *jump};
    if (reply.empty()) return {Answer::Kind::kept};

    // A reply whose conversion would overflow is out of range like any other.
    std::optional<std::int16_t> value;
    if (const auto number = screen::checked_to_number(reply)) {
      value = screen::checked_to_integer(*number);
    }
    if (!value || *value < field.lowest || *value > field.highest) {
      // The setting is still untouched, so the next round prints the old value again and asks
      // anew. 16 typed for the background ends here.
      screen_.beep();
      continue;
    }
    this->*field.setting = *value;
    return {Answer::Kind::changed};
  }
}

// One pass over the three fields in order, each storing its value as soon as it is accepted. A
// jump at a later field therefore keeps the earlier ones: 4 typed as the background stays 4 when H
// is typed at the palette.
Next Program::show_panel() {
  const auto value_at = static_cast<std::int16_t>(value_column - 1);

  screen_.locate(2, 2);
  if (entry_started != kFalse) {
    screen_.print_string(screen_.blanks(16), EndsLine::yes);
  } else {
    screen_.print_string("Current values:", EndsLine::yes);
  }
  if (entry_started != kFalse) {
    screen_.locate(kBackgroundRow, 2);
    screen_.print_string("Enter", EndsLine::no);
  }

  screen_.locate(kBackgroundRow, 8);
  screen_.print_string("Background color (0-15) : ", EndsLine::no);
  Answer answer = ask_field({kBackgroundRow, &Program::background_color, 0, 15});
  if (answer.kind == Answer::Kind::jump) return answer.next;

  // Done for a kept value as well as a changed one: the word "Enter" moves down to the row asked
  // next.
  if (entry_started != kFalse) {
    screen_.locate(kBackgroundRow, value_at);
    screen_.print_integer(background_color, EndsLine::yes);
    screen_.locate(kBackgroundRow, 2);
    screen_.print_string(screen_.blanks(5), EndsLine::yes);
    screen_.locate(kPaletteRow, 2);
    screen_.print_string("Enter", EndsLine::no);
  }

  screen_.locate(kPaletteRow, 8);
  screen_.print_string("Palette number (0,1)    : ", EndsLine::no);
  answer = ask_field({kPaletteRow, &Program::palette_number, 0, 1});
  if (answer.kind == Answer::Kind::jump) return answer.next;
  // A kept palette skips this; the block before the domino question clears the word in either
  // case.
  if (answer.kind == Answer::Kind::changed && entry_started != kFalse) {
    screen_.locate(kPaletteRow, value_at);
    screen_.print_integer(palette_number, EndsLine::yes);
    screen_.locate(kPaletteRow, 2);
    screen_.print_string(screen_.blanks(5), EndsLine::yes);
  }

  // Taken before the question can change the colour, because draw_board compares the two: 3 kept
  // as 3 can spare drawing the dominoes, 3 changed to 2 draws them all again.
  previous_domino_color = domino_color;
  if (entry_started != kFalse) {
    screen_.locate(kPaletteRow, 2);
    screen_.print_string(screen_.blanks(5), EndsLine::yes);
    screen_.locate(kDominoRow, 2);
    screen_.print_string("Enter", EndsLine::no);
  }

  screen_.locate(kDominoRow, 8);
  screen_.print_string("Domino color  (1,2,3)   : ", EndsLine::no);
  answer = ask_field({kDominoRow, &Program::domino_color, 1, 3});
  if (answer.kind == Answer::Kind::jump) return answer.next;
  // A display-only pass needs no drawing here: start-up and the H key both draw the board before
  // the panel runs.
  if (answer.kind != Answer::Kind::shown) {
    if (entry_started != kFalse) {
      screen_.locate(kDominoRow, value_at);
      screen_.print_integer(domino_color, EndsLine::yes);
      screen_.locate(kDominoRow, 2);
      screen_.print_string(screen_.blanks(5), EndsLine::yes);
      screen_.locate(2, 2);
      screen_.print_string("Current values:", EndsLine::yes);
    }
    draw_board();
  }

  show_menu();
  // Ends the display-only state, so that the pass started by R asks for values.
  display_only = kFalse;
  return Next::command_prompt;
}

void Program::show_menu() {
  screen_.locate(6, 2);
  screen_.print_string("Press: ", EndsLine::yes);
  screen_.locate(8, 2);
  screen_.print_string("     Q to quit", EndsLine::yes);
  screen_.locate(9, 2);
  screen_.print_string("     R to enter new values", EndsLine::yes);
  screen_.locate(10, 2);
  screen_.print_string("     H for help", EndsLine::yes);
}

Next Program::command_prompt() {
  for (;;) {
    screen_.locate(11, 5);
    screen_.print_string("?", EndsLine::no);
    reply = screen_.read_key();
    if (const auto jump = check_command_keys()) {
      // V names this same prompt, so the loop simply asks again; H goes out to the panel.
      if (*jump == Next::command_prompt) continue;
      return *jump;
    }
    if (reply == "r" || reply == "R") {
      // Never cleared again, so later passes keep the entry layout. display_only is already 0 at
      // this prompt, which makes the next pass ask.
      entry_started = 1;
      screen_.locate(11, 5);
      screen_.print_string(" ", EndsLine::yes);
      return Next::panel;
    }
    screen_.beep();
  }
}

}  // namespace preview
