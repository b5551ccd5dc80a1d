// How long the monitors take to show the picture: a scan line and a whole picture decoded
// from its dots, the kept picture after a typed key and after a knob turned, the contact
// sheet on one monitor, the hue circle's grades of the sheet's data, and the strokes as
// shown and the live verdict.

#include <benchmark/benchmark.h>

#include <vector>

#include "pc/monitor.hpp"
#include "pc/render.hpp"
#include "sheet/contact_sheet.hpp"
#include "sheet/strokes.hpp"
#include "sheet/verdict.hpp"

namespace {

const pc::Monitor kMonitors[] = {
    pc::Monitor(), pc::Monitor(pc::MonitorKind::composite, pc::CardRevision::new_card),
    pc::Monitor(pc::MonitorKind::green, pc::CardRevision::old_card)};

const pc::Monitor& monitor_of(const benchmark::State& state) {
  return kMonitors[static_cast<std::size_t>(state.range(0))];
}

// The board's picture: every pixel value, in stripes.
pc::ColorGraphicsAdapter striped_adapter() {
  pc::ColorGraphicsAdapter adapter;
  adapter.set_mode_register(4);
  adapter.set_color_select(pc::ColorSelect{0x21});
  auto memory = adapter.memory_for_write();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      pc::ColorGraphicsAdapter::set_pixel(memory, x, y, static_cast<std::uint8_t>((x / 3 + y) % 4));
  return adapter;
}

void BM_ShowLine(benchmark::State& state) {
  const pc::ColorGraphicsAdapter adapter = striped_adapter();
  std::vector<std::uint8_t> colors(320);
  pc::render_picture_line(adapter, 7, colors);
  std::vector<pc::Rgb> out(640);
  const pc::Monitor& monitor = monitor_of(state);
  for (auto _ : state) {
    monitor.show_line(colors, pc::line_frame(adapter), out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ShowLine)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_RenderPicture(benchmark::State& state) {
  const pc::ColorGraphicsAdapter adapter = striped_adapter();
  for (auto _ : state) {
    const pc::Image image = pc::render_picture(adapter, monitor_of(state));
    benchmark::DoNotOptimize(image.pixels.data());
  }
}
BENCHMARK(BM_RenderPicture)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// A typed character: one text row of eight scan lines changes, and the kept picture (the
// window's, in 32-bit pixels) redoes only those.
void BM_KeptPictureAfterAKey(benchmark::State& state) {
  pc::ColorGraphicsAdapter adapter = striped_adapter();
  pc::BasicKeptPicture<std::uint32_t> kept;
  kept.set_monitor(monitor_of(state));
  kept.update(adapter, false);
  std::uint8_t value = 0;
  for (auto _ : state) {
    auto memory = adapter.memory_for_write(96, 103);
    for (int y = 96; y < 104; ++y)
      for (int x = 100; x < 108; ++x)
        pc::ColorGraphicsAdapter::set_pixel(memory, x, y, value);
    value = static_cast<std::uint8_t>((value + 1) & 3);
    benchmark::DoNotOptimize(kept.update(adapter, false));
  }
}
BENCHMARK(BM_KeptPictureAfterAKey)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// A knob turned in the window: the monitor worked out again for the new hue, and the kept
// picture redone whole on it.
void BM_KeptPictureAfterAKnob(benchmark::State& state) {
  const pc::ColorGraphicsAdapter adapter = striped_adapter();
  pc::BasicKeptPicture<std::uint32_t> kept;
  const pc::Monitor& monitor = monitor_of(state);
  kept.set_monitor(monitor);
  kept.update(adapter, false);
  int step = 0;
  for (auto _ : state) {
    step = (step + 1) % 72;
    pc::Knobs knobs;
    knobs.hue_degrees = step * 5 - 180;
    knobs.brightness_percent = step % 2;
    kept.set_monitor(pc::Monitor(monitor.kind(), monitor.card(), knobs));
    benchmark::DoNotOptimize(kept.update(adapter, false));
  }
}
BENCHMARK(BM_KeptPictureAfterAKnob)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Every record's lowest grade round the hue circle on the composite monitor.
void BM_HueCircleGrades(benchmark::State& state) {
  const sheet::ContactSheet sheet = sheet::make_contact_sheet(3, kMonitors[1]);
  for (auto _ : state) {
    std::vector<sheet::SheetRecord> records = sheet.records;
    sheet::add_hue_circle_grades(records);
    benchmark::DoNotOptimize(records.data());
  }
}
BENCHMARK(BM_HueCircleGrades)->Unit(benchmark::kMillisecond);

// The whole of --contact-sheet and --contact-sheet-data on one monitor, short of writing
// the files.
void BM_SheetOnAMonitor(benchmark::State& state) {
  for (auto _ : state) {
    const sheet::ContactSheet sheet = sheet::make_contact_sheet(3, monitor_of(state));
    const auto png = sheet::contact_sheet_png(sheet, 1);
    const std::string csv = sheet::records_csv(sheet.records);
    benchmark::DoNotOptimize(png.data());
    benchmark::DoNotOptimize(csv.data());
  }
}
BENCHMARK(BM_SheetOnAMonitor)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The strokes of the start-up board measured on its picture as the monitor shows it.
void BM_StrokesMeasured(benchmark::State& state) {
  const sheet::BoardScreen board = sheet::board_screen({8, 1, 3});
  const pc::Image picture = sheet::shown_picture(board.pixel_values, board.colors, monitor_of(state));
  for (auto _ : state)
    benchmark::DoNotOptimize(sheet::measure_strokes(board.pixel_values, picture));
}
BENCHMARK(BM_StrokesMeasured)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The live verdict after an entry: a new setting's board made and its record assessed,
// the strokes included.
void BM_LiveVerdictOfANewSetting(benchmark::State& state) {
  sheet::LiveVerdict verdict;
  int background = 0;
  for (auto _ : state) {
    background = (background + 1) % 16;
    benchmark::DoNotOptimize(verdict.line({background, 1, 3}, monitor_of(state)).data());
  }
}
BENCHMARK(BM_LiveVerdictOfANewSetting)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The same asked again at a wait, nothing changed: what every key costs the front-ends.
void BM_LiveVerdictAskedAgain(benchmark::State& state) {
  sheet::LiveVerdict verdict;
  verdict.line({8, 1, 3}, monitor_of(state));
  for (auto _ : state)
    benchmark::DoNotOptimize(verdict.line({8, 1, 3}, monitor_of(state)).data());
}
BENCHMARK(BM_LiveVerdictAskedAgain)->DenseRange(0, 2)->Unit(benchmark::kNanosecond);

}  // namespace
