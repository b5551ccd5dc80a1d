// domino-colors in a web page: the tool on the virtual PC, with the page as its front-end.

#include <emscripten.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dump.hpp"
#include "app/json_text.hpp"
#include "app/palette_file.hpp"
#include "host/web/screen_text.hpp"
#include "host/web/web_frontend.hpp"
#include "pc/colors.hpp"
#include "pc/machine.hpp"
#include "preview/place.hpp"
#include "preview/program.hpp"
#include "preview/run_tool.hpp"
#include "screen/screen.hpp"
#include "sheet/record.hpp"
#include "sheet/verdict.hpp"

extern "C" {
// Tells the page how the run ended: "normal", "error" or "break", with the report.
void domino_web_ended(const char* end, const char* report);
// Tells the page, as JSON, where the tool is, what its screen shows and reads.
void domino_web_state(const char* state);
}

namespace {

// Longer than any name a browser gives a key or a key's place ("MediaTrackPrevious",
// "NumpadParenLeft"): an event with a longer one is no key the tool could read.
constexpr std::size_t kMaxKeyNameBytes = 32;

// One run of the tool: a fresh machine, as a reload of the page would give.
struct Page {
  pc::Machine machine{3};
  host::web::WebFrontend frontend{machine};
  screen::Screen screen{machine};
  preview::Program program{screen};
  std::optional<pc::Halt::Cause> halted;
  std::string dump_text;
  std::string state_text;
  sheet::LiveVerdict verdict;
  std::string verdict_text;  // as last reported
};

// The page's current run; a new run replaces it once the last one has ended.
std::unique_ptr<Page> page;
// The monitor chosen on the page, for this run and the next, and its knobs as the sliders
// set them (those a monitor lacks kept for the ones that have them).
pc::Monitor chosen_monitor;
pc::Knobs chosen_knobs;

// Where the tool is, as far as the page's controls care.
preview::Place place_of(const Page& p) {
  const preview::Waiting waiting = p.halted                          ? preview::Waiting::ended
                                   : p.frontend.waiting_for_a_key() ? preview::Waiting::for_a_key
                                                                    : preview::Waiting::for_something_else;
  return preview::place_of(p.machine, waiting);
}

// What the page mirrors of the run: the place, the text on the screen, the setting
// that the board shows (background, palette, domino colour, as the screen shows them:
// after V the black background with the palette and dominoes still drawn), or null
// before the board is drawn and on the help page, and the verdict on the setting the
// tool holds, on the monitor chosen ("8,1,3 on RGBI: readable ...").
void report_state() {
  Page& p = *page;
  app::JsonObject state;
  state.add("place", app::json_string(preview::place_name(place_of(p))));
  // The page's run is paused at its wait, where a typed line's mark stands in display
  // memory: the screen is read as a run stopped there would leave it.
  p.screen.without_cursor_mark([&] {
    std::vector<std::string> lines;
    for (const std::string& line : host::web::screen_text(p.machine.adapter()))
      lines.push_back(app::json_string(line));
    state.add("text", app::json_array(lines));
  });
  const screen::DisplayState& display = p.screen.display_state();
  if (display.display_mode == screen::DisplayMode::graphics && p.program.drawn_domino_color != 0) {
    app::JsonObject shown;
    shown.add("background", app::json_number(int{display.screen_background}));
    shown.add("palette", app::json_number(int{display.screen_palette}));
    shown.add("domino_color", app::json_number(int{p.program.drawn_domino_color}));
    state.add("shown", shown.text());
  } else {
    state.add("shown", app::json_null());
  }
  // The verdict on the setting the tool holds, on the monitor chosen.
  const preview::Program& program = p.program;
  p.verdict_text = p.verdict.line(
      {program.background_color, program.palette_number, program.domino_color},
      p.frontend.monitor());
  state.add("verdict", app::json_string(p.verdict_text));
  std::string text = state.text();
  if (text == p.state_text) return;
  p.state_text = std::move(text);
  domino_web_state(p.state_text.c_str());
}

// After the monitor or its knobs changed: the page is told again where the verdict on the
// setting changed with them.
void report_verdict() {
  if (page == nullptr) return;
  const preview::Program& program = page->program;
  const std::string& line = page->verdict.line(
      {program.background_color, program.palette_number, program.domino_color},
      page->frontend.monitor());
  if (line != page->verdict_text) report_state();
}

// A colour as the page writes it: "RRGGBB", as a JSON string.
std::string hex_color(pc::Rgb c) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (const std::uint8_t part : {c.r, c.g, c.b}) {
    hex += kDigits[part >> 4];
    hex += kDigits[part & 0xF];
  }
  return app::json_string(hex);
}

// A bounded copy of a name from the page, or nothing where it is longer than any key's.
std::optional<std::string_view> key_name(const char* text) {
  if (text == nullptr) return std::nullopt;
  const std::size_t length = strnlen(text, kMaxKeyNameBytes + 1);
  if (length > kMaxKeyNameBytes) return std::nullopt;
  return std::string_view(text, length);
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int domino_web_key_down(const char* key, const char* code, int modifiers,
                                             int repeat) {
  if (page == nullptr) return 0;
  const auto key_text = key_name(key);
  const auto code_text = key_name(code);
  if (!key_text || !code_text) return 0;
  return page->frontend.key_down({*key_text, *code_text, static_cast<std::uint8_t>(modifiers),
                                  repeat != 0 ? host::Repeat::yes : host::Repeat::no})
             ? 1
             : 0;
}

EMSCRIPTEN_KEEPALIVE void domino_web_break() {
  if (page != nullptr) page->frontend.break_button();
}

// Whether the values are a setting that the tool takes.
EMSCRIPTEN_KEEPALIVE int domino_web_is_setting(int background, int palette, int domino_color) {
  return preview::in_range({background, palette, domino_color}) ? 1 : 0;
}

// Types the entry of a setting, only where the tool takes it as one: at the command prompt
// with no keys typed ahead. Whether it was typed.
EMSCRIPTEN_KEEPALIVE int domino_web_type_setting(int background, int palette, int domino_color) {
  const preview::Setting setting{background, palette, domino_color};
  if (page == nullptr || !preview::in_range(setting) || place_of(*page) != preview::Place::prompt) {
    return 0;
  }
  return preview::type_entry(page->machine.keyboard(), setting) ? 1 : 0;
}

// The monitor that shows the picture, by its place in the list of kinds (rgbi, 5153,
// no-brown, composite, green, amber, white) and the card (0 old, 1 new); the picture is
// shown on it at once. Whether both were in range.
EMSCRIPTEN_KEEPALIVE int domino_web_set_monitor(int kind, int card) {
  if (kind < 0 || kind >= static_cast<int>(pc::kMonitorKinds.size()) || card < 0 || card > 1) {
    return 0;
  }
  chosen_monitor = pc::Monitor(pc::kMonitorKinds[static_cast<std::size_t>(kind)],
                               pc::kCardRevisions[static_cast<std::size_t>(card)], chosen_knobs);
  if (page != nullptr) page->frontend.set_monitor(chosen_monitor);
  report_verdict();
  return 1;
}

// The knobs of the monitor: hue in degrees (-180 to 180), saturation and contrast in
// percent (0 to 200), brightness in percent (-100 to 100); the picture is shown with them
// at once. Whether all four were in range (else nothing changes).
EMSCRIPTEN_KEEPALIVE int domino_web_set_knobs(int hue, int saturation, int contrast,
                                              int brightness) {
  const pc::Knobs knobs{hue, saturation, contrast, brightness};
  for (const pc::Knob knob : pc::kKnobs) {
    const pc::KnobRange range = pc::knob_range(knob);
    const int value = pc::knob_value(knobs, knob);
    if (value < range.lowest || value > range.highest) return 0;
  }
  chosen_knobs = knobs;
  chosen_monitor = pc::Monitor(chosen_monitor.kind(), chosen_monitor.card(), chosen_knobs);
  if (page != nullptr) page->frontend.set_monitor(chosen_monitor);
  report_verdict();
  return 1;
}

// The sixteen colours as the chosen monitor shows them for solid areas, as a JSON array of
// "RRGGBB".
EMSCRIPTEN_KEEPALIVE const char* domino_web_monitor_colors() {
  static std::string text;
  std::vector<std::string> colors;
  for (std::uint8_t n = 0; n < 16; ++n)
    colors.push_back(hex_color(chosen_monitor.solid(n)));
  text = app::json_array(colors);
  return text.c_str();
}

// The name of colour n (0-15), as the help page gives it; an empty text for another n.
EMSCRIPTEN_KEEPALIVE const char* domino_web_color_name(int n) {
  if (n < 0 || n >= static_cast<int>(pc::kColorNames.size())) return "";
  // The names are literals, so each view ends where its text does.
  return pc::kColorNames[static_cast<std::size_t>(n)].data();
}

// The monitors, cards and knobs as the command line names them, by their place in the
// program's lists; an empty text past the end.
EMSCRIPTEN_KEEPALIVE const char* domino_web_monitor_name(int kind) {
  if (kind < 0 || kind >= static_cast<int>(pc::kMonitorKinds.size())) return "";
  return pc::monitor_name(pc::kMonitorKinds[static_cast<std::size_t>(kind)]).data();
}
EMSCRIPTEN_KEEPALIVE const char* domino_web_card_name(int card) {
  if (card < 0 || card >= static_cast<int>(pc::kCardRevisions.size())) return "";
  return pc::card_name(pc::kCardRevisions[static_cast<std::size_t>(card)]).data();
}
EMSCRIPTEN_KEEPALIVE const char* domino_web_knob_name(int knob) {
  if (knob < 0 || knob >= static_cast<int>(pc::kKnobs.size())) return "";
  return pc::knob_name(pc::kKnobs[static_cast<std::size_t>(knob)]).data();
}
// A knob's unit ("degrees", "percent"), and its lowest value (`which` 0), highest (1) and
// default (2).
EMSCRIPTEN_KEEPALIVE const char* domino_web_knob_unit(int knob) {
  if (knob < 0 || knob >= static_cast<int>(pc::kKnobs.size())) return "";
  return pc::knob_unit(pc::kKnobs[static_cast<std::size_t>(knob)]).data();
}
EMSCRIPTEN_KEEPALIVE int domino_web_knob_range(int knob, int which) {
  if (knob < 0 || knob >= static_cast<int>(pc::kKnobs.size())) return 0;
  const pc::KnobRange range = pc::knob_range(pc::kKnobs[static_cast<std::size_t>(knob)]);
  return which == 0 ? range.lowest : which == 1 ? range.highest : range.default_value;
}
// Whether a kind of monitor takes the composite output, where the card matters, and whether
// it has a knob.
EMSCRIPTEN_KEEPALIVE int domino_web_monitor_takes_card(int kind) {
  if (kind < 0 || kind >= static_cast<int>(pc::kMonitorKinds.size())) return 0;
  return pc::has_composite_input(pc::kMonitorKinds[static_cast<std::size_t>(kind)]) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int domino_web_has_knob(int kind, int knob) {
  if (kind < 0 || kind >= static_cast<int>(pc::kMonitorKinds.size()) || knob < 0 ||
      knob >= static_cast<int>(pc::kKnobs.size()))
    return 0;
  return pc::has_knob(pc::kMonitorKinds[static_cast<std::size_t>(kind)],
                      pc::kKnobs[static_cast<std::size_t>(knob)])
             ? 1
             : 0;
}

// The RGB of colour n (0-15) on the adapter's RGB output, as 0xRRGGBB; -1 for another n.
EMSCRIPTEN_KEEPALIVE int domino_web_color_rgb(int n) {
  if (n < 0 || n >= static_cast<int>(pc::kColors.size())) return -1;
  const pc::Rgb c = pc::kColors[static_cast<std::size_t>(n)];
  return c.r << 16 | c.g << 8 | c.b;
}

// A setting's four colours on the monitor that shows the picture, as --palette-file writes
// them in `format` (0 CSS, 1 JSON, 2 a GIMP palette); empty for a setting out of range or
// another format.
EMSCRIPTEN_KEEPALIVE const char* domino_web_palette_file(int background, int palette,
                                                         int domino_color, int format) {
  static std::string text;
  constexpr std::string_view kFormats[] = {"css", "json", "gpl"};
  const auto chosen = format >= 0 && format < 3
                          ? app::palette_format_named(kFormats[static_cast<std::size_t>(format)])
                          : std::nullopt;
  const pc::Monitor& monitor = page != nullptr ? page->frontend.monitor() : chosen_monitor;
  const auto written =
      chosen ? app::palette_text({background, palette, domino_color}, monitor, *chosen)
             : std::nullopt;
  text = written.value_or("");
  return text.c_str();
}

// A setting's grade on the monitor chosen, with the figures it goes by, as the contact
// sheet gives it ("readable: text 7.5, dominoes 7.5"); empty for a setting out of range.
EMSCRIPTEN_KEEPALIVE const char* domino_web_grade(int background, int palette, int domino_color) {
  static std::string text;
  const sheet::Setting setting{background, palette, domino_color};
  text = preview::in_range(setting) ? sheet::grade_text(sheet::record_for(setting, chosen_monitor))
                                    : "";
  return text.c_str();
}

// The colour numbers that a palette's three values show with a background, four bits each
// from the lowest (value 1's in bits 0-3), and in bit 12 whether that is the bright set;
// -1 for values out of range.
EMSCRIPTEN_KEEPALIVE int domino_web_palette(int background, int palette) {
  if (!preview::in_range({background, palette, 1})) return -1;
  int packed = screen::bright_set_for(background) ? 1 << 12 : 0;
  const auto colors = screen::palette_colors(background, palette);
  for (std::size_t i = 0; i < colors.size(); ++i)
    packed |= colors[i] << (4 * i);
  return packed;
}

// The machine state in the headless dump's format: as a run stopped at its wait would
// leave it, while the tool runs; its end, after it.
EMSCRIPTEN_KEEPALIVE const char* domino_web_dump() {
  if (page == nullptr) return "null";
  const pc::Halt::Cause cause = page->halted.value_or(pc::Halt::Cause::stopped_waiting);
  page->screen.without_cursor_mark([&] {
    const preview::Program& program = page->program;
    const sheet::Setting held{program.background_color, program.palette_number,
                              program.domino_color};
    page->dump_text =
        app::machine_dump(page->machine, page->screen, cause, page->frontend.monitor(), &held);
  });
  return page->dump_text.c_str();
}

// A run of the tool on a fresh machine, from the page's start or its "Run again"; with a
// setting (all three values in range), it starts as if its entry had been typed first.
// Returns to the page at the program's first wait; refused while a run is going on.
EMSCRIPTEN_KEEPALIVE int domino_web_run(int background, int palette, int domino_color) {
  if (page != nullptr && !page->halted) return 0;
  page = std::make_unique<Page>();
  Page& p = *page;
  p.machine.attach(p.frontend);
  p.frontend.set_monitor(chosen_monitor);
  p.machine.speaker().keep_record(true);
  p.frontend.on_sleep(report_state);
  if (const preview::Setting setting{background, palette, domino_color};
      preview::in_range(setting)) {
    preview::type_entry(p.machine.keyboard(), setting);
  }
  const pc::Halt::Cause cause = preview::run_tool(p.program);
  p.frontend.finish();
  p.halted = cause;
  report_state();
  const screen::RunState& run = p.screen.run_state();
  domino_web_ended(run.end ? app::end_kind_name(*run.end) : "normal", run.report.c_str());
  return 1;
}

}  // extern "C"
