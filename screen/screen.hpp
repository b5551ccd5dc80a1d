#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pc/machine.hpp"
#include "screen/call_place.hpp"

namespace screen {

// A text value: a sequence of character codes 0-255.
using Text = std::string;

enum class DisplayMode {
  launch,    // the text mode found at launch (and set again at a normal end)
  graphics,  // 320 x 200 in four colours, a 40 x 25 text grid: BIOS mode 4
  text40,    // 40 x 25 text: BIOS mode 0
  text80,    // 80 x 25 text: BIOS mode 2
};

// The display as the layer keeps it; the picture itself is the adapter's memory.
struct DisplayState {
  DisplayMode display_mode = DisplayMode::launch;
  std::uint8_t text_width = 80;
  std::uint8_t text_attribute = 7;
  std::uint8_t clear_attribute = 7;
  std::uint8_t screen_background = 0;
  std::uint8_t screen_palette = 0;
  bool bright_colors = false;
  std::uint8_t border_color = 0;
  std::uint8_t cursor_row = 1;  // the text cursor, counted from 1
  std::uint8_t cursor_column = 1;
};

// The bright set of the palettes is in force exactly when the background set last in
// graphics mode is 8 or more.
constexpr bool bright_set_for(int background) {
  return background >= 8;
}

// The colour numbers (0-15) that pixel values 1 to 3 show in graphics mode with
// `background` (0-15) and `palette` (0-1) set: the palette's normal set, or its bright set.
std::array<std::uint8_t, 3> palette_colors(int background, int palette);

enum class EndKind { normal, error, break_key };

struct RunState {
  std::uint8_t launch_mode = 0;
  std::uint8_t completion_code = 0;
  std::optional<EndKind> end;  // set once the run has ended
  // The words of an error end's report as the screen shows them ("*Break*", or the
  // message with its location), for a host that also writes them elsewhere.
  Text report;
};

enum class ErrorCode : std::uint8_t {
  illegal_function_call = 5,
  overflow = 6,
};

// Whether an item ends its line.
enum class EndsLine : bool { no, yes };

// The screen and keyboard layer: display modes and colours, box drawing, text output,
// keyboard input and the break key, number conversion, tones, and the start and end of a
// run. Every call has done its work on the screen, or has got its key, before it returns.
//
// Operations that can fail take the place of their call: a failure reports a run-time
// error with that place and ends the run, so they never return to a caller with a bad
// value. Operations marked [[noreturn]] end the run.
class Screen {
 public:
  using Where = CallPlace;

  explicit Screen(pc::Machine& machine) : machine_(machine) {}
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  pc::Machine& machine() const { return machine_; }
  const DisplayState& display_state() const { return display_; }
  const RunState& run_state() const { return run_; }
  bool break_pending() const { return break_pending_.load(); }

  // Run start and end.
  void start_layer();
  void begin_program();
  void key_line_off();
  [[noreturn]] void end_program();
  [[noreturn]] void finish_run(EndKind kind);

  // Display modes and colours. Error 5 for a bad argument, with nothing changed.
  void set_screen_mode(std::int16_t mode, Where where = Where::current());
  void set_width(std::int16_t columns, Where where = Where::current());
  void set_colors(std::int16_t first, std::optional<std::int16_t> second = std::nullopt,
                  std::optional<std::int16_t> third = std::nullopt, Where where = Where::current());
  void clear_screen();

  // Box drawing: the outline from corner to corner in pixel value `color`, clamped to the
  // screen. Error 5 outside graphics mode.
  void draw_box(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                std::int16_t color, Where where = Where::current());

  // Text output at the text cursor.
  void put_char(std::uint8_t code);
  void locate(std::optional<std::int16_t> row, std::int16_t column, Where where = Where::current());
  void print_string(std::string_view text, EndsLine ends_line);
  void print_integer(std::int16_t value, EndsLine ends_line);
  // Only the format "###" is understood; any other is error 5.
  void print_using(std::string_view format, Where where = Where::current());
  Text blanks(std::int16_t count, Where where = Where::current());

  // Keyboard input and the break key.
  Text read_line();
  // Calls `look` with the screen as a run stopped here would leave it: without the mark
  // that a typed line shows at its cursor in graphics mode while it waits for a key (in
  // display memory until the key comes), which is put back afterwards. For a front-end
  // that looks at the screen while the run is paused at that wait.
  void without_cursor_mark(const std::function<void()>& look);
  Text read_key();
  void on_break();
  bool take_break() { return break_pending_.exchange(false); }
  [[noreturn]] void stop_on_break();

  // Number conversion. Error 6 where the value is too large.
  double to_number(std::string_view text, Where where = Where::current());
  std::int16_t to_integer(double value, Where where = Where::current());

  // Speaker tones.
  void beep();
  void play_tone(int frequency_hz, int duration_units);

  [[noreturn]] void raise_error(ErrorCode code, Where where);

 private:
  struct LineEditor;
  class CursorMark;

  // Sets a BIOS mode, which clears the screen, and the display state it leaves.
  void switch_mode(DisplayMode mode, std::uint8_t bios_mode);

  // Text output.
  void line_end();
  void advance();
  void cursor_left();
  void write_item(std::string_view item, bool fit_to_row, EndsLine ends_line);
  void sync_bios_cursor();

  // Keyboard input.
  pc::Key key_wait();
  void refusal_sound();

  pc::Machine& machine_;
  pc::VideoBios& video() { return machine_.video(); }

  DisplayState display_;
  RunState run_;
  std::atomic<bool> break_pending_{false};
  bool insert_mode_ = false;
  bool using_format_ = false;
  std::uint64_t scrolls_ = 0;  // text rows scrolled so far, for the line editor's positions
  CursorMark* cursor_mark_ = nullptr;  // the mark shown while a typed line waits, if any
  // The text of the line being typed, kept here rather than in the line editor's frame,
  // which a halt may leave without its destructor (pc::Machine::halt).
  Text typed_line_;
};

}  // namespace screen
