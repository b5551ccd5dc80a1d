// The time the terminal front-end's painter takes to work out a typed key and a whole
// redraw in each rendering. Its screens are built from headless dumps, which lack what
// only a live run shows (the cursor block of a typed line): the bytes a user's terminal
// receives are counted by terminal_live_bytes, from the live front-end.

#include <benchmark/benchmark.h>

#include <string>

#include "host/terminal/painter.hpp"
#include "host/terminal/tests/dump_adapter.hpp"

namespace {

using host::terminal::ColorDepth;
using host::terminal::GraphicsSupport;
using host::terminal::ScreenPainter;
using host::terminal::TerminalGeometry;
using host::terminal::testing::adapter_from_dump;
using host::terminal::testing::headless_dump;

struct Rendering {
  GraphicsSupport support;
  TerminalGeometry geometry;
};

// 0: fitted characters in 80 x 25; 1: half blocks in 320 x 100; 2: sixel and 3: kitty in
// 80 x 25 cells of 10 x 20 pixels; 4: sixel and 5: kitty in 100 x 40 cells of 9 x 18; 6:
// sixel and 7: kitty in 166 x 55 cells of 9 x 18.
Rendering rendering(std::int64_t index) {
  switch (index) {
    case 1:
      return {{}, {320, 100, 0, 0}};
    case 2:
      return {{.sixel = true}, {80, 25, 800, 500}};
    case 3:
      return {{.kitty = true}, {80, 25, 800, 500}};
    case 4:
      return {{.sixel = true}, {100, 40, 900, 720}};
    case 5:
      return {{.kitty = true}, {100, 40, 900, 720}};
    case 6:
      return {{.sixel = true}, {166, 55, 1494, 990}};
    case 7:
      return {{.kitty = true}, {166, 55, 1494, 990}};
    default:
      return {{}, {80, 25, 0, 0}};
  }
}

const char* rendering_name(std::int64_t index) {
  static const char* const kNames[] = {"fitted",          "half_blocks",    "sixel",
                                       "kitty",           "sixel_100x40",   "kitty_100x40",
                                       "sixel_166x55",    "kitty_166x55"};
  return kNames[index];
}

// One change of the screen, `before` shown and `after` to show.
void paint_change(benchmark::State& state, std::string_view before_keys,
                  std::string_view after_keys) {
  const Rendering r = rendering(state.range(0));
  const auto before = adapter_from_dump(headless_dump(before_keys));
  auto after = adapter_from_dump(headless_dump(after_keys));
  after.memory_for_write();  // a later generation, as on one machine
  std::size_t bytes = 0;
  for (auto _ : state) {
    ScreenPainter painter(r.support, ColorDepth::truecolor);
    painter.paint(before, r.geometry);
    const std::string out = painter.paint(after, r.geometry);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  // The bytes of the second frame, the change.
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetLabel(rendering_name(state.range(0)));
}

// A digit typed at a field: its echo and the cursor mark moving on.
void BM_TypedDigit(benchmark::State& state) {
  paint_change(state, "R", "R1");
}

// The same digit's frame alone: the work before its first byte goes to the terminal.
void BM_TypedDigitFrame(benchmark::State& state) {
  const Rendering r = rendering(state.range(0));
  const auto before = adapter_from_dump(headless_dump("R"));
  auto after = adapter_from_dump(headless_dump("R1"));
  after.memory_for_write();
  for (auto _ : state) {
    state.PauseTiming();
    ScreenPainter painter(r.support, ColorDepth::truecolor);
    painter.paint(before, r.geometry);
    state.ResumeTiming();
    const std::string out = painter.paint(after, r.geometry);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(rendering_name(state.range(0)));
}

// The last Enter of an entry: a new background colour, the whole board drawn again.
void BM_NewColors(benchmark::State& state) {
  paint_change(state, "R12{Enter}0{Enter}", "R12{Enter}0{Enter}2{Enter}");
}

// Everything drawn again, as after a change of the terminal's size.
void BM_WholeRedraw(benchmark::State& state) {
  const Rendering r = rendering(state.range(0));
  const auto adapter = adapter_from_dump(headless_dump(""));
  for (auto _ : state) {
    ScreenPainter painter(r.support, ColorDepth::truecolor);
    const std::string out = painter.paint(adapter, r.geometry);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(rendering_name(state.range(0)));
}

BENCHMARK(BM_TypedDigit)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypedDigitFrame)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewColors)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeRedraw)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
