// The command keys Q, V and H, the help page, and the way out.

#include <string_view>

#include "preview/program.hpp"

namespace preview {

using screen::EndsLine;

namespace {

constexpr std::string_view kHelpLines[] = {
    "     The  background color may be any of the following:",
    "",
    "            0 - black           8  - gray",
    "            1 - blue            9  - light blue",
    "            2 - green           10 - light green",
    "            3 - cyan            11 - light cyan",
    "            4 - red             12 - light red",
    "            5 - magenta         13 - light magenta",
    "            6 - brown           14 - yellow",
    "            7 - white           15 - high intensity white",
    "",
    "     The 'palette' is a set  of  three  IBM-selected colors from which",
    "     the domino color must be chosen, and the 'domino color' merely ",
    "     specifies which of the pallette colors to use. (Some  combinations",
    "     result  in  totally illegible screens; pressing 'V' will restore ",
    "     the screen to visibility, though not in the selected colors.) ",
    "",
    "     The palettes are:",
    "           0 - green, red, brown        1 - cyan, magenta, white",
    "",
    "     There are not many pleasing combinations of colors available. This",
    "     program allows you to preview possible choices.",
};

}  // namespace

std::optional<Next> Program::check_command_keys() {
  if (reply == "q" || reply == "Q") quit_program();
  if (reply == "v" || reply == "V") {
    // Back to a visible screen: a black background, whatever the background was (gray
    // included), with the palette's normal set; the new palette and domino colour show
    // at the next drawing of the board.
    screen_.set_colors(0);
    palette_number = 1;
    domino_color = 3;
    return Next::command_prompt;
  }
  if (reply == "h" || reply == "H") {
    show_help();
    draw_board();
    return Next::panel;
  }
  return std::nullopt;
}

void Program::show_help() {
  screen_.set_screen_mode(0);
  screen_.set_width(80);
  screen_.set_colors(15, 1, 1);
  screen_.clear_screen();
  for (const std::string_view line : kHelpLines)
    screen_.print_string(line, EndsLine::yes);
  screen_.locate(25, 1);
  screen_.print_string("Press any key to continue", EndsLine::no);
  reply = screen_.read_key();
  screen_.set_screen_mode(1);
  screen_.clear_screen();
  display_only = kTrue;
}

void Program::quit_program() {
  screen_.set_screen_mode(0);
  screen_.set_width(80);
  screen_.set_colors(7, 0, 0);
  screen_.clear_screen();
  screen_.end_program();
}

}  // namespace preview
