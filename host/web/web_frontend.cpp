/*
 * Runs the machine's waits against the page. Each wait first brings sound and picture up to date,
 * then sleeps in domino_web_wait if there is still something to wait for, and looks at the sound
 * again on waking. Keys and breaks that arrive during the sleep go into the machine's keyboard,
 * where the program finds them once it resumes. Drawing and sound remember the generation they
 * last handled, so repeated waits with nothing changed send the page nothing new.
 */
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
  // Red takes the high byte: r 255, g 128, b 0 packs to 0xFF8000.
  return (c.r << 16) | (c.g << 8) | c.b;
}

// The page's clock, in nanoseconds.
std::int64_t page_clock_ns() {
  return std::llround(domino_web_now_ms() * 1e6);
}

}  // namespace

WebFrontend::WebFrontend(pc::Machine& machine) : machine_(machine), clock_(page_clock_ns) {}

pc::MachineTime WebFrontend::now() const {
  return clock_.now();
}

void WebFrontend::wait(pc::WaitKind kind, pc::MachineTime deadline) {
  clock_.unpin();
  sync_sound(clock_.now());
  draw();
  // A deadline already reached, or a key typed ahead, returns without sleeping and so without the
  // on_sleep_ report, though the screen has been drawn.
  if (kind == pc::WaitKind::timer && clock_.pin_if_reached(deadline)) return;
  if (kind == pc::WaitKind::key && machine_.keyboard().key_waiting()) return;
  const double timeout_ms = kind == pc::WaitKind::timer ? clock_.ms_until(deadline) : -1;
  // Set before the report, which may ask waiting_for_a_key(), and kept through the sleep, when the
  // page's events arrive.
  waiting_for_key_ = kind == pc::WaitKind::key;
  if (on_sleep_) on_sleep_();
  domino_web_wait(timeout_ms);
  waiting_for_key_ = false;
  // A break may have cut the tone.
  sync_sound(clock_.now());
  // A key or break can end the sleep before the deadline, so the deadline is tested again, not
  // taken as reached.
  if (kind == pc::WaitKind::timer) clock_.pin_if_reached(deadline);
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
    case KeyAction::Kind::step_setting:       // the page's picker
    case KeyAction::Kind::none:
      break;
  }
  // map_browser_key fills the characters only for Kind::none, so a press never pushes both here
  // and in the switch.
  for (const std::uint8_t code : result.characters)
    machine_.keyboard().push(pc::Key{code, 0});
  return result.read_by_tool();
}

void WebFrontend::break_button() {
  if (!finished_) machine_.keyboard().break_call();
}

void WebFrontend::finish() {
  clock_.unpin();
  sync_sound(clock_.now());
  draw();
  finished_ = true;
}

void WebFrontend::set_monitor(const pc::Monitor& monitor) {
  monitor_ = monitor;
  if (!drawn_) return;  // the first frame is the program's
  // A new monitor changes neither the adapter's generation nor, necessarily, the cursor, so draw()
  // would return early without this.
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
  // With no cursor bar the state keeps its defaults, so two frames without a cursor compare equal.
  if (drawn_ && adapter.generation() == drawn_generation_ && cursor == drawn_cursor_) return;
  drawn_ = true;
  drawn_generation_ = adapter.generation();
  drawn_cursor_ = cursor;

  const pc::Image image = pc::render_picture(adapter, monitor_);
  // Four bytes a pixel, red first: pixel 2 fills bytes 8 to 11, the last being full opacity.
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
  // Start and frequency identify a tone. A different one is handed over whole, its end included;
  // the same one is cut only if its end has moved and has passed. A tone scheduled from 0 to 500
  // ms and found ending at 200 ms, with now at 210, is cut at 200.
  if (!scheduled_ || scheduled_->start != tone->start ||
      scheduled_->frequency_hz != tone->frequency_hz) {
    domino_web_tone(pc::time_to_ms(tone->start), pc::time_to_ms(tone->end), tone->sounding_hz());
  } else if (tone->end != scheduled_->end && tone->end <= now) {
    domino_web_cut(pc::time_to_ms(tone->end));
  }
  scheduled_ = tone;
}

}  // namespace host::web
