#include "host/web/web_frontend.hpp"

#include <algorithm>
#include <cmath>

#include "pc/render.hpp"

// The page's side (web_library.js).
extern "C" {
double domino_web_now_ms();
// Sleeps until a key event, the Ctrl-Break button, or `timeout_ms` (negative: none).
void domino_web_wait(double timeout_ms);
void domino_web_show(const std::uint8_t* rgba, int width, int height, int border_rgb,
                     int cursor_shown, int cursor_row, int cursor_column, int cursor_columns,
                     int cursor_lines, int cursor_rgb);
void domino_web_tone(double start_ms, double end_ms, double frequency_hz);
void domino_web_cut(double at_ms);
}

namespace host::web {
namespace {

int packed(pc::Rgb c) {
  return (c.r << 16) | (c.g << 8) | c.b;
}

}  // namespace

WebFrontend::WebFrontend(pc::Machine& machine)
    : machine_(machine), started_ms_(domino_web_now_ms()) {}

pc::MachineTime WebFrontend::real_now() const {
  const double ms = domino_web_now_ms() - started_ms_;
  return static_cast<pc::MachineTime>(std::llround(std::max(ms, 0.0) * pc::kTimerClockHz));
}

pc::MachineTime WebFrontend::now() const {
  return pinned_ ? *pinned_ : real_now();
}

void WebFrontend::wait(pc::WaitKind kind, pc::MachineTime deadline) {
  pinned_.reset();
  pc::MachineTime t = real_now();
  sync_sound(t);
  draw();
  // A timer wait that has reached its deadline reads the deadline until the program next
  // waits, so that a tone started at that moment follows the one that ended at it exactly.
  if (kind == pc::WaitKind::timer && t >= deadline) {
    pinned_ = deadline;
    return;
  }
  if (kind == pc::WaitKind::key && machine_.keyboard().key_waiting()) return;
  double timeout_ms = -1;
  if (kind == pc::WaitKind::timer && deadline != pc::kNever) {
    timeout_ms = std::ceil(pc::time_to_ms(deadline - t));
  }
  waiting_for_key_ = kind == pc::WaitKind::key;
  if (on_sleep_) on_sleep_();
  domino_web_wait(timeout_ms);
  waiting_for_key_ = false;
  t = real_now();
  // A break may have cut the tone.
  sync_sound(t);
  if (kind == pc::WaitKind::timer && t >= deadline) pinned_ = deadline;
}

bool WebFrontend::key_down(const BrowserKeyDown& event) {
  // After the run the tool reads no keys, and the browser has them all (F5 reloads).
  if (finished_) return false;
  const BrowserKeyResult result = map_browser_key(event);
  switch (result.action.kind) {
    case KeyAction::Kind::key:
      machine_.keyboard().push(result.action.key);
      break;
    case KeyAction::Kind::break_call:
      machine_.keyboard().break_call();
      break;
    case KeyAction::Kind::toggle_fullscreen:  // the page's own, as in the window
    case KeyAction::Kind::print_screen:       // the browser's and the desktop's
    case KeyAction::Kind::next_monitor:       // the page's own control
    case KeyAction::Kind::next_card:
    case KeyAction::Kind::next_knob:          // the page's sliders
    case KeyAction::Kind::knob_down:
    case KeyAction::Kind::knob_up:
    case KeyAction::Kind::none:
      break;
  }
  for (const std::uint8_t code : result.characters)
    machine_.keyboard().push(pc::Key{code, 0});
  return result.read_by_tool();
}

void WebFrontend::break_button() {
  if (!finished_) machine_.keyboard().break_call();
}

void WebFrontend::finish() {
  pinned_.reset();
  sync_sound(real_now());
  draw();
  finished_ = true;
}

void WebFrontend::set_monitor(const pc::Monitor& monitor) {
  monitor_ = monitor;
  if (!drawn_) return;  // the first frame is the program's
  drawn_ = false;
  draw();
}

void WebFrontend::draw() {
  const pc::ColorGraphicsAdapter& adapter = machine_.adapter();
  CursorState cursor;
  // The display's own cursor of the text modes; the page makes it blink.
  if (const auto bar = pc::cursor_bar(adapter)) {
    cursor.shown = true;
    cursor.row = bar->row;
    cursor.column = bar->column;
    cursor.columns = adapter.text_columns();
    for (std::size_t line = 0; line < bar->lit.size(); ++line) {
      if (bar->lit[line]) cursor.lines |= 1 << line;
    }
    cursor.color = packed(monitor_.solid(bar->color, pc::line_frame(adapter).burst));
  }
  if (drawn_ && adapter.generation() == drawn_generation_ && cursor == drawn_cursor_) return;
  drawn_ = true;
  drawn_generation_ = adapter.generation();
  drawn_cursor_ = cursor;

  const pc::Image image = pc::render_picture(adapter, monitor_);
  rgba_.resize(image.pixels.size() * 4);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    rgba_[4 * i] = image.pixels[i].r;
    rgba_[4 * i + 1] = image.pixels[i].g;
    rgba_[4 * i + 2] = image.pixels[i].b;
    rgba_[4 * i + 3] = 0xFF;
  }
  domino_web_show(rgba_.data(), image.width, image.height,
                  packed(pc::border_color(adapter, monitor_)), cursor.shown, cursor.row,
                  cursor.column, cursor.columns, cursor.lines, cursor.color);
}

void WebFrontend::sync_sound(pc::MachineTime now) {
  const pc::Speaker& speaker = machine_.speaker();
  if (speaker.generation() == seen_tone_generation_) return;
  seen_tone_generation_ = speaker.generation();
  const std::optional<pc::Tone>& tone = speaker.last_tone();
  if (!tone) return;
  if (!scheduled_ || scheduled_->start != tone->start ||
      scheduled_->frequency_hz != tone->frequency_hz) {
    domino_web_tone(pc::time_to_ms(tone->start), pc::time_to_ms(tone->end), tone->sounding_hz());
  } else if (tone->end != scheduled_->end && tone->end <= now) {
    domino_web_cut(pc::time_to_ms(tone->end));
  }
  scheduled_ = tone;
}

}  // namespace host::web
