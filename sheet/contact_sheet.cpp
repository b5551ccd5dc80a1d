// Every setting of the tool, run and assessed: the records, their grades and ranks, and the
// data files.

#include "sheet/contact_sheet.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "host/headless/headless_frontend.hpp"
#include "host/key_script.hpp"
#include "pc/machine.hpp"
#include "preview/run_tool.hpp"
#include "screen/screen.hpp"
#include "sheet/legibility.hpp"
#include "host/parallel.hpp"

namespace sheet {
namespace {

// What a run of the tool on the headless front-end leaves on the screen where it ended or
// stopped: the picture, and the colours in force (the adapter's colour select).
struct HeadlessScreen {
  // The one field that depends on the monitor. The colours and pixel values come from the adapter
  // alone, which lets records_on assess the same screens for another monitor without running the
  // tool again.
  pc::Image picture;
  pc::ColorSelect colors;
  PixelValues pixel_values;
  bool stopped_waiting = false;  // the script ran out at a key wait
  bool graphics = false;         // the four-colour graphics mode
};

// A run of the tool on a fresh headless machine with `script` typed, without a tone record.
HeadlessScreen run_headless_screen(host::KeyScript script, std::uint8_t launch_mode,
                                   const pc::Monitor& monitor) {
  pc::Machine machine(launch_mode);
  host::HeadlessFrontend frontend(machine, std::move(script));
  machine.attach(frontend);
  machine.speaker().keep_record(false);
  screen::Screen screen(machine);
  const pc::Halt::Cause cause = preview::run_tool(screen);
  const pc::ColorGraphicsAdapter& adapter = machine.adapter();
  // Everything is taken by value here, because the machine that owns the adapter ends with this
  // function. The values follow the order of HeadlessScreen's fields.
  return {pc::render_picture(adapter, monitor), adapter.color_select(), pixel_values_of(adapter),
          cause == pc::Halt::Cause::stopped_waiting, adapter.is_four_color_graphics()};
}

// With 2 palettes and 3 domino colours this gives 16 x 2 x 3 = 96 settings. A background also has
// to fit the low four bits of the colour select that add_hue_circle_grades builds.
constexpr int kBackgrounds = 16;

std::string hex_color(pc::Rgb c) {
  // Exactly "#", six digits and the closing null: {28, 28, 28} becomes "#1C1C1C".
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
  return text;
}

// A ratio as the data gives it: to two decimals.
double two_decimals(double ratio) {
  // Only the data is rounded; grade_for_colors grades on the full ratios. So 4.496 is written as
  // 4.5 though it lies below 4.5.
  return std::round(ratio * 100) / 100;
}

std::string decimal_text(double ratio) {
  char text[32];
  // Rounding first keeps the CSV in step with the JSON. Given 0.125, printf alone may settle the
  // tie as 0.12, while two_decimals gives 0.13. Trailing zeros stay here: 4.5 is written "4.50".
  std::snprintf(text, sizeof text, "%.2f", two_decimals(ratio));
  return text;
}

}  // namespace

std::vector<Setting> every_setting() {
  std::vector<Setting> settings;
  // The nesting fixes each setting's index as (background x 2 + palette) x 3 + domino - 1, so {5,
  // 1, 2} is at 34. The sheet's parallel vectors and the order among ties in rank_records follow
  // from it.
  for (int background = 0; background < kBackgrounds; ++background)
    for (int palette = 0; palette <= 1; ++palette)
      for (int domino = 1; domino <= 3; ++domino)
        settings.push_back({background, palette, domino});
  return settings;
}

std::string entry_keys(const Setting& setting) {
  return host::script_text(preview::entry_characters(setting));
}

namespace {

// The grade alone of a setting on a monitor, as assess gives it.
Grade grade_for_colors(const Setting& setting, pc::ColorSelect colors, const pc::Monitor& monitor) {
  // Goes from a pixel value (0 to 3) through the colour select to a colour number, then to what
  // the monitor shows for a solid area of it.
  const auto shown = [&](int value) {
    return monitor.solid(pc::graphics_color(colors, static_cast<std::uint8_t>(value)));
  };
  const pc::Rgb background = shown(0);
  // Pixel value 3 is the text and 0 the background. With domino colour 3 the dominoes share the
  // text's colour, so both ratios are the same.
  return grade_for(contrast_ratio(shown(3), background),
                   contrast_ratio(shown(setting.domino_color), background));
}

}  // namespace

void add_hue_circle_grades(std::vector<SheetRecord>& records) {
  // The turned monitors are worked out once for each card and setting of the other knobs.
  std::vector<std::pair<pc::Monitor, std::vector<pc::Monitor>>> circles;
  for (SheetRecord& record : records) {
    const pc::Monitor& monitor = record.monitor;
    if (monitor.kind() != pc::MonitorKind::composite) continue;
    // Records with equal monitors share one circle, so the turned monitors are built for the first
    // of them and reused for the rest.
    auto circle = std::find_if(circles.begin(), circles.end(),
                               [&](const auto& known) { return known.first == monitor; });
    if (circle == circles.end()) {
      std::vector<pc::Monitor> turned;
      // 180 is left out because it is the same turn as -180. A step of 5 gives 72 monitors, from
      // -180 to 175.
      for (int hue = -180; hue < 180; hue += kHueCircleStep) {
        pc::Knobs knobs = monitor.knobs();
        knobs.hue_degrees = hue;
        turned.emplace_back(monitor.kind(), monitor.card(), knobs);
      }
      circles.emplace_back(monitor, std::move(turned));
      // Adding to the vector may have moved its elements, so the iterator from the search can't be
      // used any more and is taken afresh.
      circle = circles.end() - 1;
    }
    // Background in bits 0 to 3, the bright set in bit 4, the palette in bit 5: background 4,
    // bright, palette 1 is 4 + 16 + 32 = 0x34.
    const pc::ColorSelect colors{static_cast<std::uint8_t>(
        record.setting.background | (record.bright ? 0x10 : 0) | record.setting.palette << 5)};
    // Starts at the best grade and lets std::max move it towards the worst, which relies on
    // Grade's values growing as legibility falls. One bad hue is enough to lower the record's
    // result.
    Grade lowest = Grade::readable;
    for (const pc::Monitor& turned : circle->second)
      lowest = std::max(lowest, grade_for_colors(record.setting, colors, turned));
    record.hue_circle_grade = lowest;
  }
}

void rank_records(std::vector<SheetRecord>& records) {
  // Indices are sorted instead of the records, which must keep their places because the sheet's
  // pictures and colours are matched to them by index.
  std::vector<std::size_t> order(records.size());
  std::iota(order.begin(), order.end(), 0);
  // The stable sort leaves records that tie on both keys in their given order, so the ranks come
  // out the same on every run.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const SheetRecord& x = records[a];
    const SheetRecord& y = records[b];
    if (x.lowest() != y.lowest()) return x.lowest() > y.lowest();
    return x.text_contrast > y.text_contrast;
  });
  // Turns the order round into ranks: if order[0] is 34, record 34 gets rank 1. Ties still get
  // different ranks, so the ranks run from 1 to the number of records without gaps.
  for (std::size_t place = 0; place < order.size(); ++place)
    records[order[place]].rank = static_cast<int>(place + 1);
}

ContactSheet make_contact_sheet(std::uint8_t launch_mode, const pc::Monitor& monitor) {
  const std::vector<Setting> settings = every_setting();
  ContactSheet sheet;
  // All four vectors get their full size before the parallel loop, so each call writes just its
  // own elements and nothing is reallocated meanwhile.
  sheet.records.resize(settings.size());
  sheet.pictures.resize(settings.size());
  sheet.colors.resize(settings.size());
  sheet.pixel_values.resize(settings.size());
  host::for_each_index(settings.size(), [&](std::size_t i) {
    HeadlessScreen screen =
        run_headless_screen(host::KeyScript(entry_keys(settings[i])), launch_mode, monitor);
    // Both must hold: the script was used up with the tool waiting for another key, and the
    // adapter is still in the graphics mode. Otherwise the picture would be of some other screen
    // than the setting's.
    if (!screen.stopped_waiting || !screen.graphics) {
      throw std::runtime_error("the entry of " + entry_keys(settings[i]) +
                               " did not come back to the command prompt");
    }
    // Has to come before the moves below, since it reads the picture and the pixel values they
    // empty.
    sheet.records[i] =
        assess(settings[i], screen.colors, monitor, screen.pixel_values, screen.picture);
    add_dichromacy_minimums(sheet.records[i]);
    sheet.pictures[i] = std::move(screen.picture);
    sheet.colors[i] = screen.colors;
    sheet.pixel_values[i] = std::move(screen.pixel_values);
  });
  // Waits for the whole loop, as a rank depends on all the other records.
  rank_records(sheet.records);
  return sheet;
}

std::vector<SheetRecord> records_on(const ContactSheet& sheet, const pc::Monitor& monitor) {
  std::vector<SheetRecord> records(sheet.records.size());
  host::for_each_index(records.size(), [&](std::size_t i) {
    const SheetRecord& made = sheet.records[i];
    // A record already made for this monitor is copied, not assessed again. The rank it brings
    // along is replaced below.
    if (made.monitor == monitor) {
      records[i] = made;
      return;
    }
    // No picture is passed, because the sheet's own shows the screen on the monitor the sheet was
    // made for.
    records[i] = assess(made.setting, sheet.colors[i], monitor, sheet.pixel_values[i]);
    add_dichromacy_minimums(records[i]);
  });
  rank_records(records);
  return records;
}

namespace {

// The CSV's header. records_csv lists its cells in this same order, and nothing checks that the
// two agree, so a new field has to go in the same position in both, and into records_json too.
constexpr const char* kFields[] = {
    "background",     "palette",         "domino_color",  "color_set",
    "background_rgb", "frame_rgb",       "domino_rgb",    "text_rgb",
    "frame_contrast", "domino_contrast", "text_contrast", "protan_min",
    "deutan_min",     "tritan_min",      "grade",         "rank",
    "monitor",        "card",            "frame_shown",   "domino_shown",
    "text_shown",     "frame_lost",      "domino_lost",   "text_lost",
    "text_apca",      "domino_apca",
    "hue",            "saturation",      "contrast",      "brightness",
    "hue_circle_grade"};

std::string monitor_text(const pc::Monitor& monitor) {
  return std::string(pc::monitor_name(monitor.kind()));
}

// An RGBI monitor has no card: its field is empty.
std::string card_text(const pc::Monitor& monitor) {
  return monitor.decodes_dots() ? std::string(pc::card_name(monitor.card())) : std::string();
}

// A knob the monitor lacks: its field is empty.
std::string knob_text(const pc::Monitor& monitor, pc::Knob knob) {
  return pc::has_knob(monitor.kind(), knob) ? std::to_string(pc::knob_value(monitor.knobs(), knob))
                                            : std::string();
}

// A knob's value is a number here but a missing knob an empty string, so readers of the JSON must
// expect either type.
nlohmann::ordered_json knob_json(const pc::Monitor& monitor, pc::Knob knob) {
  if (!pc::has_knob(monitor.kind(), knob)) return "";
  return pc::knob_value(monitor.knobs(), knob);
}

// Also empty for a composite record that add_hue_circle_grades has not filled in.
std::string hue_circle_text(const SheetRecord& record) {
  return record.hue_circle_grade ? std::string(grade_name(*record.hue_circle_grade))
                                 : std::string();
}

}  // namespace

// Cells are joined without quoting, so the names of grades, monitors and cards must hold no comma,
// quote or line break.
std::string records_csv(const std::vector<SheetRecord>& records) {
  std::string text;
  for (const char* field : kFields) {
    if (!text.empty()) text += ',';
    text += field;
  }
  text += '\n';
  for (const SheetRecord& r : records) {
    const std::string cells[] = {std::to_string(r.setting.background),
                                 std::to_string(r.setting.palette),
                                 std::to_string(r.setting.domino_color),
                                 r.bright ? "bright" : "normal",
                                 hex_color(r.background),
                                 hex_color(r.frame),
                                 hex_color(r.domino),
                                 hex_color(r.text),
                                 decimal_text(r.frame_contrast),
                                 decimal_text(r.domino_contrast),
                                 decimal_text(r.text_contrast),
                                 decimal_text(r.protan_min),
                                 decimal_text(r.deutan_min),
                                 decimal_text(r.tritan_min),
                                 std::string(grade_name(r.grade)),
                                 std::to_string(r.rank),
                                 monitor_text(r.monitor),
                                 card_text(r.monitor),
                                 decimal_text(r.strokes.frame.shown),
                                 decimal_text(r.strokes.domino.shown),
                                 decimal_text(r.strokes.text.shown),
                                 decimal_text(r.strokes.frame.lost),
                                 decimal_text(r.strokes.domino.lost),
                                 decimal_text(r.strokes.text.lost),
                                 decimal_text(r.strokes.text.apca),
                                 decimal_text(r.strokes.domino.apca),
                                 knob_text(r.monitor, pc::Knob::hue),
                                 knob_text(r.monitor, pc::Knob::saturation),
                                 knob_text(r.monitor, pc::Knob::contrast),
                                 knob_text(r.monitor, pc::Knob::brightness),
                                 hue_circle_text(r)};
    // A flag is needed here, where the header could test for empty text: by now the text holds the
    // header, and a cell may itself be empty.
    bool first = true;
    for (const std::string& cell : cells) {
      if (!first) text += ',';
      first = false;
      text += cell;
    }
    text += '\n';
  }
  return text;
}

std::string records_json(const std::vector<SheetRecord>& records) {
  // Made an array outright so that no records give "[]" and not "null". The ordered type keeps the
  // fields as inserted; the plain one would sort them by name.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const SheetRecord& r : records) {
    nlohmann::ordered_json item;
    item["background"] = r.setting.background;
    item["palette"] = r.setting.palette;
    item["domino_color"] = r.setting.domino_color;
    item["color_set"] = r.bright ? "bright" : "normal";
    item["background_rgb"] = hex_color(r.background);
    item["frame_rgb"] = hex_color(r.frame);
    item["domino_rgb"] = hex_color(r.domino);
    item["text_rgb"] = hex_color(r.text);
    item["frame_contrast"] = two_decimals(r.frame_contrast);
    item["domino_contrast"] = two_decimals(r.domino_contrast);
    item["text_contrast"] = two_decimals(r.text_contrast);
    item["protan_min"] = two_decimals(r.protan_min);
    item["deutan_min"] = two_decimals(r.deutan_min);
    item["tritan_min"] = two_decimals(r.tritan_min);
    item["grade"] = grade_name(r.grade);
    item["rank"] = r.rank;
    item["monitor"] = monitor_text(r.monitor);
    item["card"] = card_text(r.monitor);
    item["frame_shown"] = two_decimals(r.strokes.frame.shown);
    item["domino_shown"] = two_decimals(r.strokes.domino.shown);
    item["text_shown"] = two_decimals(r.strokes.text.shown);
    item["frame_lost"] = two_decimals(r.strokes.frame.lost);
    item["domino_lost"] = two_decimals(r.strokes.domino.lost);
    item["text_lost"] = two_decimals(r.strokes.text.lost);
    item["text_apca"] = two_decimals(r.strokes.text.apca);
    item["domino_apca"] = two_decimals(r.strokes.domino.apca);
    // These names and their order come from pc::kKnobs and knob_name, not from kFields, and have
    // to match the CSV's four knob columns.
    for (const pc::Knob knob : pc::kKnobs)
      item[std::string(pc::knob_name(knob))] = knob_json(r.monitor, knob);
    item["hue_circle_grade"] = hue_circle_text(r);
    list.push_back(std::move(item));
  }
  return list.dump(2) + '\n';
}

}  // namespace sheet
