// How long the contact sheet takes in a warm loop: the 96 runs of the tool, its PNG drawn a
// band at a time and compressed on the cores, and the whole of it as --contact-sheet does it,
// at scales 1 and 2; beside them the sheet drawn whole as an image and that image encoded, as
// a screenshot is. scripts/bench-sheet times the real command instead, from start to exit.

#include <benchmark/benchmark.h>

#include <string>

#include "host/picture/png.hpp"
#include "sheet/contact_sheet.hpp"
#include "sheet/testing/whole_sheet.hpp"

namespace {

// Every setting entered on a fresh headless machine, on the machine's cores.
void BM_EverySetting(benchmark::State& state) {
  for (auto _ : state) {
    const sheet::ContactSheet sheet = sheet::make_contact_sheet(3);
    benchmark::DoNotOptimize(sheet.records.data());
  }
  state.SetItemsProcessed(state.iterations() * 96);
}
BENCHMARK(BM_EverySetting)->Unit(benchmark::kMillisecond)->UseRealTime();

// The sheet's PNG as the command makes it: drawn into the colour map and compressed, a band
// of rows at a time on the cores.
void BM_SheetPng(benchmark::State& state) {
  const sheet::ContactSheet sheet = sheet::make_contact_sheet(3);
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = sheet::contact_sheet_png(sheet, static_cast<int>(state.range(0))).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SheetPng)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same in the square layout, two bands of eight backgrounds.
void BM_SquareSheetPng(benchmark::State& state) {
  const sheet::ContactSheet sheet = sheet::make_contact_sheet(3);
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = sheet::contact_sheet_png(sheet, static_cast<int>(state.range(0)),
                                     sheet::SheetLayout::square)
                .size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SquareSheetPng)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The sheet drawn whole as an RGB image, the tiles scaled whole, as the tests hold the
// file against.
void BM_DrawSheet(benchmark::State& state) {
  const sheet::ContactSheet sheet = sheet::make_contact_sheet(3);
  for (auto _ : state) {
    const pc::Image image = sheet::draw_whole_sheet(sheet, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(image.pixels.data());
  }
}
BENCHMARK(BM_DrawSheet)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// That image encoded as a screenshot is: its colours mapped, then compressed in bands.
void BM_EncodeSheetImage(benchmark::State& state) {
  const pc::Image image =
      sheet::draw_whole_sheet(sheet::make_contact_sheet(3), static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = host::encode_png(image).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(image.pixels.size()) * 3);
}
BENCHMARK(BM_EncodeSheetImage)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole of --contact-sheet and --contact-sheet-data, short of writing the files.
void BM_WholeSheet(benchmark::State& state) {
  for (auto _ : state) {
    const sheet::ContactSheet sheet = sheet::make_contact_sheet(3);
    const auto png = sheet::contact_sheet_png(sheet, static_cast<int>(state.range(0)));
    const std::string csv = sheet::records_csv(sheet.records);
    benchmark::DoNotOptimize(png.data());
    benchmark::DoNotOptimize(csv.data());
  }
}
BENCHMARK(BM_WholeSheet)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
