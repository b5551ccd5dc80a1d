// How long the tool takes to draw its screen: the whole start-up (board and panel) and a
// full 40 x 25 screen of text in graphics mode.

#include <benchmark/benchmark.h>

#include <string>

#include "host/headless/headless_frontend.hpp"
#include "pc/machine.hpp"
#include "preview/program.hpp"
#include "preview/run_tool.hpp"
#include "screen/screen.hpp"

namespace {

// From launch to the first command prompt, where the empty key script stops the run.
void BM_StartUp(benchmark::State& state) {
  for (auto _ : state) {
    pc::Machine machine(3);
    host::HeadlessFrontend frontend(machine, host::KeyScript{});
    machine.attach(frontend);
    screen::Screen screen(machine);
    preview::Program program(screen);
    benchmark::DoNotOptimize(preview::run_tool(program));
    benchmark::DoNotOptimize(machine.adapter().memory().data());
  }
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMicrosecond);

// 1000 characters written row by row over the graphics screen, each filling its 8 x 8
// cell. A row's last character ends the line, so rows 24 and 25 each scroll the screen
// once, as they would for the tool.
void BM_TextScreen40x25(benchmark::State& state) {
  pc::Machine machine(3);
  host::HeadlessFrontend frontend(machine, host::KeyScript{});
  machine.attach(frontend);
  screen::Screen screen(machine);
  screen.start_layer();
  screen.set_screen_mode(1);
  std::string line;
  for (int column = 0; column < 40; ++column)
    line += static_cast<char>('A' + column % 26);
  for (auto _ : state) {
    for (std::int16_t row = 1; row <= 25; ++row) {
      screen.locate(row, 1);
      screen.print_string(line, screen::EndsLine::no);
    }
    benchmark::DoNotOptimize(machine.adapter().memory().data());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TextScreen40x25)->Unit(benchmark::kMicrosecond);

}  // namespace
