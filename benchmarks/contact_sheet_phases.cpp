// The contact sheet's phases as `--contact-sheet FOLDER/sheet.png --contact-sheet-data
// FOLDER/sheet.csv` runs them: once, in a fresh process, with the same calls in the same
// order, each phase timed. Prints one line of milliseconds: the 96 runs, the PNG drawn and
// compressed, the picture written (synced and renamed), the data made and written, and all
// of it freed. scripts/bench-sheet runs it many times and takes the medians.
//   contact_sheet_phases SCALE FOLDER

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/allocator.hpp"
#include "host/output_file.hpp"
#include "sheet/contact_sheet.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point& from) {
  const Clock::time_point now = Clock::now();
  const double ms = std::chrono::duration<double, std::milli>(now - from).count();
  from = now;
  return ms;
}

bool write(const std::string& path, std::string_view bytes) {
  if (const auto error = host::write_output_file(path, bytes)) {
    std::fprintf(stderr, "%s\n", error->c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: contact_sheet_phases SCALE FOLDER\n");
    return 2;
  }
  const int scale = std::atoi(argv[1]);
  const std::string folder = argv[2];
  app::allocate_for_the_sheet();
  Clock::time_point at = Clock::now();
  auto sheet = std::make_unique<sheet::ContactSheet>(sheet::make_contact_sheet(3));
  const double runs = ms_since(at);
  auto png = std::make_unique<std::vector<std::uint8_t>>(sheet::contact_sheet_png(*sheet, scale));
  const double encode = ms_since(at);
  if (!write(folder + "/sheet.png",
             std::string_view(reinterpret_cast<const char*>(png->data()), png->size()))) {
    return 1;
  }
  const double written = ms_since(at);
  if (!write(folder + "/sheet.csv", sheet::records_csv(sheet->records))) return 1;
  const double data = ms_since(at);
  sheet.reset();
  png.reset();
  const double freed = ms_since(at);
  std::printf("%.2f %.2f %.2f %.2f %.2f\n", runs, encode, written, data, freed);
  return 0;
}
