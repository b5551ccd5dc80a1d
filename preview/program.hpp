#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "screen/screen.hpp"

namespace preview {

// Where the tool goes on after a step that may leave its caller for good.
enum class Next {
  panel,           // a new pass of the settings panel, from its first step
  command_prompt,  // the command prompt, from its first step
};

// The colour-preview tool: its settings, its tables, the settings panel with the command
// prompt, the board, the command keys and the help page.
class Program {
 public:
  static constexpr int kPositions = 17;
  static constexpr int kDominoes = 11;

  explicit Program(screen::Screen& screen) : screen_(screen) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The entry of the tool: start-up, then the panel and the command prompt until the run
  // ends (by Q, a break or a run-time error), which halts the machine.
  [[noreturn]] void start_program();

  screen::Screen& screen() const { return screen_; }

  // Program state. Every value is program-wide and 0 (or empty) until start-up sets it.
  std::int16_t background_color = 0;
  std::int16_t palette_number = 0;
  std::int16_t domino_color = 0;
  std::int16_t domino_count = 0;
  std::int16_t value_column = 0;
  std::int16_t display_only = 0;   // a flag: -1 true, 0 false
  std::int16_t entry_started = 0;  // a flag: set to 1 by the first R
  std::int16_t previous_domino_color = 0;
  // The colour in which the dominoes on the screen were last drawn (0: not yet). It differs
  // from previous_domino_color only after V, which changes domino_color without drawing.
  std::int16_t drawn_domino_color = 0;
  std::int16_t my_score = 0;
  std::int16_t your_score = 0;
  screen::Text reply;
  // Indexed from 1, as the tool counts them.
  std::array<std::int16_t, kPositions + 1> position_x{};
  std::array<std::int16_t, kPositions + 1> position_y{};
  std::array<std::int16_t, kDominoes + 1> left_pips{};
  std::array<std::int16_t, kDominoes + 1> right_pips{};

 private:
  // Settings panel and command prompt.
  Next show_panel();
  void show_menu();
  Next command_prompt();
  struct Field;
  struct Answer;
  Answer ask_field(const Field& field);

  // Board preview.
  void draw_board();
  void draw_scores();
  void draw_domino(std::int16_t x, std::int16_t y, std::int16_t left, std::int16_t right);
  void draw_half(std::int16_t x, std::int16_t y, std::int16_t count);
  void draw_pip(std::int16_t x, std::int16_t y, std::int16_t place);

  // Command keys, help page and quit.
  std::optional<Next> check_command_keys();
  void show_help();
  [[noreturn]] void quit_program();

  screen::Screen& screen_;
};

inline constexpr std::int16_t kTrue = -1;
inline constexpr std::int16_t kFalse = 0;

}  // namespace preview
