// The pictures the executable writes: the contact sheet and its data, the scaled screenshot
// and the pixel shape of the plain one, read back from the files as a viewer reads them.

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/picture/scaled_picture.hpp"
#include "host/picture/tests/png_reader.hpp"
#include "sheet/contact_sheet.hpp"
#include "sheet/monitor_comparison.hpp"
#include "sheet/testing/whole_sheet.hpp"

namespace {

// The process id keeps test processes that run side by side apart. Within one process a name gives
// the same path each time, so a file has to be read and removed before the next run that uses its
// name.
std::string scratch(const std::string& name) {
  return ::testing::TempDir() + "pictures-" + std::to_string(::getpid()) + "-" + name;
}

// Binary mode brings a PNG's bytes through unchanged. A file that cannot be opened reads as an
// empty string, so a caller that compares two files must also make sure that they hold something.
std::string file_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Runs the executable with `arguments` (through the shell); its exit status, and its
// standard output in `out`.
int run_tool(const std::string& arguments, std::string* out = nullptr) {
  const std::string out_path = scratch("stdout");
  // The arguments reach the shell as they stand: a caller may add a redirection of its own, such
  // as "2>" and a path, and must itself quote whatever the shell would otherwise interpret.
  const std::string command =
      std::string(DOMINO_COLORS_EXECUTABLE) + " " + arguments + " </dev/null >" + out_path;
  const int raw = std::system(command.c_str());
  if (out) *out = file_text(out_path);
  std::remove(out_path.c_str());
  // A shell ended by a signal gives -1, which no exit status (0 to 255) can equal, so it never
  // passes for an expected one.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The fields of a record of the sheet's data: today's eighteen, then the strokes as shown,
// then the knobs and the hue circle's grade.
constexpr std::size_t kDataFields = 31;

// The cells of a line of the sheet's data: every comma ends one (an RGBI monitor's card is
// empty, the last cell).
std::vector<std::string> csv_cells(const std::string& line) {
  // Starting with one empty cell keeps the last cell even when nothing follows its comma: "a,b,"
  // gives "a", "b" and "", where splitting with std::getline would give only two. An empty line
  // gives one empty cell.
  std::vector<std::string> cells(1);
  for (const char c : line) {
    if (c == ',') {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

using testing_png::big_endian;
using testing_png::Png;
using testing_png::read_png;

// Takes one picture in a run of its own. The single quotes keep the shell away from the braces of
// keys such as {Enter}, so `keys` must hold no single quote. The function returns a value, which
// rules out ASSERT here: a failed run is noted and the reading still goes on.
Png screenshot(const std::string& keys, const std::string& more = "") {
  const std::string path = scratch("shot.png");
  EXPECT_EQ(run_tool("--headless --keys '" + keys + "' --screenshot " + path + " " + more), 0);
  Png png = read_png(path);
  std::remove(path.c_str());
  return png;
}

TEST(Pictures, EachTileOfTheSheetIsTheScaledScreenshotOfItsKeys) {
  const struct {
    int scale;
    std::vector<sheet::Setting> settings;
    std::string monitor;
    sheet::SheetLayout layout = sheet::SheetLayout::wide;
    pc::Monitor shown = {};  // the monitor, for the square layout's legend
  } cases[] = {
      {1, {{8, 1, 3}, {6, 0, 3}, {15, 1, 2}, {0, 0, 1}}, ""},
      {2, {{12, 0, 2}}, ""},
      // On a monitor, the tiles as it shows the screens.
      {1, {{1, 0, 3}, {8, 1, 3}}, "--monitor composite --card old"},
      {1, {{4, 1, 1}}, "--monitor 5153"},
      // With its knobs turned, the same.
      {1, {{1, 0, 3}, {0, 1, 2}}, "--monitor composite --hue 90 --saturation 150"},
      {1, {{4, 1, 1}}, "--monitor 5153 --contrast 40 --brightness 10"},
      // In two bands of eight: the first band's last tile and the second band's first.
      {1, {{7, 1, 3}, {8, 0, 1}, {15, 1, 2}, {0, 0, 1}}, "", sheet::SheetLayout::square},
      {2, {{9, 0, 3}}, "", sheet::SheetLayout::square},
      {1,
       {{1, 0, 3}, {12, 1, 1}},
       "--monitor composite --card old",
       sheet::SheetLayout::square,
       pc::Monitor(pc::MonitorKind::composite, pc::CardRevision::old_card)},
  };
  for (const auto& c : cases) {
    const std::string scale = std::to_string(c.scale);
    const std::string options = "--scale " + scale + " " + c.monitor + " --sheet-layout " +
                                std::string(sheet::sheet_layout_name(c.layout));
    SCOPED_TRACE(options);
    const std::string path = scratch("sheet.png");
    ASSERT_EQ(run_tool("--contact-sheet " + path + " " + options), 0);
    const Png sheet = read_png(path);
    std::remove(path.c_str());
    const sheet::SheetGeometry geometry = sheet::sheet_geometry(c.scale, c.layout, c.shown);
    ASSERT_EQ(sheet.width, geometry.width);
    ASSERT_EQ(sheet.height, geometry.height);
    for (const sheet::Setting& setting : c.settings) {
      const std::string keys = sheet::entry_keys(setting);
      SCOPED_TRACE(keys);
      const Png shot = screenshot(keys, "--scale " + scale + " " + c.monitor);
      ASSERT_EQ(shot.width, 320 * c.scale);
      ASSERT_EQ(shot.height, 240 * c.scale);
      const auto tile =
          geometry.tile(setting.background, setting.palette * 3 + setting.domino_color - 1);
      ASSERT_EQ(tile.w, shot.width);
      ASSERT_EQ(tile.h, shot.height);
      int differ = 0;
      for (int y = 0; y < tile.h; ++y)
        for (int x = 0; x < tile.w; ++x)
          differ += sheet.at(tile.x + x, tile.y + y) != shot.at(x, y);
      EXPECT_EQ(differ, 0);
      // The ring around it is one colour of the sheet's own, never the tile's.
      const std::uint32_t ring = sheet.at(tile.x - geometry.inset - 1, tile.y + 100);
      EXPECT_EQ(sheet.at(tile.x + 100, tile.y - geometry.inset - 1), ring);
    }
  }
}

// The sheet as libpng writes a picture of at most 256 colours: colour-mapped, at zlib's
// default level, in one stream on one thread.
std::size_t straightforward_png_size(const pc::Image& image) {
  std::vector<pc::Rgb> colormap;
  std::map<std::uint32_t, std::uint8_t> index_of;  // by the colour's 0xRRGGBB
  std::vector<std::uint8_t> indices;
  indices.reserve(image.pixels.size());
  for (const pc::Rgb& c : image.pixels) {
    const auto [at, added] =
        index_of.try_emplace(static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b),
                             static_cast<std::uint8_t>(colormap.size()));
    if (added) colormap.push_back(c);
    indices.push_back(at->second);
  }
  EXPECT_LE(colormap.size(), 256u);
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB_COLORMAP;
  png.colormap_entries = static_cast<png_uint_32>(colormap.size());
  std::vector<std::uint8_t> bytes(PNG_IMAGE_PNG_SIZE_MAX(png));
  png_alloc_size_t size = bytes.size();
  EXPECT_NE(
      png_image_write_to_memory(&png, bytes.data(), &size, 0, indices.data(), 0, colormap.data()),
      0);
  return size;
}

// The file the command writes is, byte for byte, the sheet's PNG as the program makes it
// in process; read back as a viewer reads it, it has the pixels of the sheet drawn whole,
// and it takes no more bytes than libpng would.
TEST(Pictures, TheSheetsFileHasThePixelsOfItsPlainDrawingInNoMoreBytes) {
  const sheet::ContactSheet made = sheet::make_contact_sheet(3);
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "--scale " << scale);
    const std::string path = scratch("plain.png");
    ASSERT_EQ(run_tool("--contact-sheet " + path + " --scale " + std::to_string(scale)), 0);
    const std::string bytes = file_text(path);
    const Png file = read_png(path);
    std::remove(path.c_str());
    const std::vector<std::uint8_t> own = sheet::contact_sheet_png(made, scale);
    EXPECT_TRUE(bytes == std::string(own.begin(), own.end()))
        << bytes.size() << " bytes in the file, " << own.size() << " made in process";
    const pc::Image plain = sheet::draw_whole_sheet(made, scale);
    ASSERT_EQ(file.width, plain.width);
    ASSERT_EQ(file.height, plain.height);
    int differ = 0;
    for (int y = 0; y < plain.height; ++y) {
      for (int x = 0; x < plain.width; ++x) {
        const pc::Rgb c = plain.pixels[static_cast<std::size_t>(y) * plain.width + x];
        differ += file.at(x, y) != static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b);
      }
    }
    EXPECT_EQ(differ, 0);
    EXPECT_LE(bytes.size(), straightforward_png_size(plain));
  }
}

TEST(Pictures, EachGradeHasAMarkOfItsOwnShapeBesideItsColor) {
  const std::string path = scratch("marked.png");
  std::string csv;
  ASSERT_EQ(run_tool("--contact-sheet " + path + " --contact-sheet-data -", &csv), 0);
  const Png sheet = read_png(path);
  std::remove(path.c_str());
  const sheet::SheetGeometry geometry = sheet::sheet_geometry(1);
  // The mark's pixels as a pattern: '#' where they differ from the tab's own colour.
  std::map<std::string, std::set<std::string>> patterns;  // by grade
  std::map<std::string, std::set<std::uint32_t>> colors;
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    const std::vector<std::string> cells = csv_cells(line);
    ASSERT_EQ(cells.size(), kDataFields);
    const int column = std::stoi(cells[0]);
    const int row = std::stoi(cells[1]) * 3 + std::stoi(cells[2]) - 1;
    const auto tab = geometry.mark_rect(column, row);
    const std::uint32_t ground = sheet.at(tab.x, tab.y);
    // The tab hangs from the ring, in its colour.
    EXPECT_EQ(ground, sheet.at(tab.x, tab.y - 1)) << line;
    std::string pattern;
    for (int y = 0; y < tab.h; ++y)
      for (int x = 0; x < tab.w; ++x)
        pattern += sheet.at(tab.x + x, tab.y + y) == ground ? '.' : '#';
    patterns[cells[14]].insert(pattern);
    colors[cells[14]].insert(ground);
  }
  ASSERT_EQ(patterns.size(), 3u);
  std::set<std::string> marks;
  for (const auto& [grade, seen] : patterns) {
    SCOPED_TRACE(grade);
    ASSERT_EQ(seen.size(), 1u) << "one mark a grade";
    EXPECT_NE(seen.begin()->find('#'), std::string::npos);
    EXPECT_EQ(colors[grade].size(), 1u);
    marks.insert(*seen.begin());
  }
  EXPECT_EQ(marks.size(), 3u) << "a mark for each grade";
}

TEST(Pictures, TheSheetIsTheSameOnOneCoreAndInLittleAddressSpace) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers reserve more address space than any of these limits";
#endif
  const auto made = [](const std::string& before, std::string& png, std::string& csv) {
    const std::string picture = scratch("limited.png"), data = scratch("limited.csv");
    const std::string err = scratch("limited-stderr");
    const std::string command = before + " " + DOMINO_COLORS_EXECUTABLE + " --contact-sheet " +
                                picture + " --contact-sheet-data " + data + " 2>" + err;
    const int raw = std::system(("sh -c '" + command + "'").c_str());
    png = file_text(picture);
    csv = file_text(data);
    const std::string said = file_text(err);
    for (const std::string& path : {picture, data, err})
      std::remove(path.c_str());
    EXPECT_EQ(said, "");
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  };
  std::string png, csv;
  ASSERT_EQ(made("", png, csv), 0);
  ASSERT_FALSE(png.empty());
  const std::string limits[] = {
      "taskset -c 0",        // one core allowed
      "ulimit -v 1000000;",  // 1 GB of address space
      // Thread stacks of 300 MB: past the first thread or two none can start.
      "ulimit -v 1000000; ulimit -s 300000;",
  };
  for (const std::string& limit : limits) {
    SCOPED_TRACE(limit);
    std::string limited_png, limited_csv;
    EXPECT_EQ(made(limit, limited_png, limited_csv), 0);
    EXPECT_TRUE(limited_png == png) << "the picture differs";
    EXPECT_EQ(limited_csv, csv);
  }
}

TEST(Pictures, TheDataGoesToStandardOutputOrAFileAsCsvOrJson) {
  std::string csv;
  ASSERT_EQ(run_tool("--contact-sheet-data -", &csv), 0);
  std::istringstream lines(csv);
  std::string header, line;
  std::getline(lines, header);
  std::set<std::string> settings;
  std::vector<std::vector<std::string>> rows;
  while (std::getline(lines, line)) {
    const std::vector<std::string> cells = csv_cells(line);
    ASSERT_EQ(cells.size(), kDataFields) << line;
    settings.insert(cells[0] + " " + cells[1] + " " + cells[2]);
    rows.push_back(cells);
  }
  EXPECT_EQ(rows.size(), 96u);
  EXPECT_EQ(settings.size(), 96u);
  // Data that has nowhere to go is a failure, not a quiet success.
  const int full = std::system(
      (std::string(DOMINO_COLORS_EXECUTABLE) + " --contact-sheet-data - >/dev/full 2>/dev/null")
          .c_str());
  EXPECT_EQ(WIFEXITED(full) ? WEXITSTATUS(full) : -1, 1);

  const std::string path = scratch("data.JSON");
  ASSERT_EQ(run_tool("--headless --contact-sheet-data " + path), 0);
  const auto json = nlohmann::json::parse(file_text(path));
  std::remove(path.c_str());
  ASSERT_EQ(json.size(), rows.size());
  std::vector<std::string> fields;
  for (std::istringstream split(header); std::getline(split, line, ',');)
    fields.push_back(line);
  ASSERT_EQ(fields.size(), kDataFields);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(json[i].size(), kDataFields);
    for (std::size_t f = 0; f < fields.size(); ++f) {
      const auto& value = json[i][fields[f]];
      if (value.is_string()) {
        EXPECT_EQ(value.get<std::string>(), rows[i][f]) << fields[f];
      } else {
        EXPECT_NEAR(value.get<double>(), std::stod(rows[i][f]), 1e-9) << fields[f];
      }
    }
  }
}

TEST(Pictures, ScaledScreenshotsAreTheWindowsPictureInSharpBlocks) {
  const Png plain = screenshot("");
  const Png help_plain = screenshot("H");
  ASSERT_EQ(help_plain.width, 640);
  const struct {
    std::string keys;
    // A reference, so the cases share the two pictures above, which must outlive the array.
    const Png& source;
    int scale;
  } cases[] = {{"", plain, 1}, {"", plain, 2}, {"", plain, 5}, {"H", help_plain, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "'" << c.keys << "' --scale " << c.scale);
    const Png scaled = screenshot(c.keys, "--scale " + std::to_string(c.scale));
    ASSERT_EQ(scaled.width, 320 * c.scale);
    ASSERT_EQ(scaled.height, 240 * c.scale);
    // A scaled picture is already 4:3 in square pixels (320 x 240 times the scale), so it has no
    // pixel shape to state.
    EXPECT_EQ(scaled.chunks.count("pHYs"), 0u);
    // Each output pixel is the display pixel under its centre, or (where two blocks meet)
    // a blend of it and its neighbour, channel by channel between the two.
    int blended = 0;
    for (int y = 0; y < scaled.height; ++y) {
      for (int x = 0; x < scaled.width; ++x) {
        const double sx = (x + 0.5) * c.source.width / scaled.width;
        const double sy = (y + 0.5) * c.source.height / scaled.height;
        const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
        const std::uint32_t got = scaled.at(x, y);
        if (got == c.source.at(x0, y0)) continue;
        ++blended;
        bool between = false;
        for (const auto& [dx, dy] :
             {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1}}) {
          // At the picture's edge the neighbour is pulled back inside, so no pixel beyond the
          // border is read.
          const int nx = std::clamp(x0 + dx, 0, c.source.width - 1);
          const int ny = std::clamp(y0 + dy, 0, c.source.height - 1);
          const std::uint32_t a = c.source.at(x0, y0), b = c.source.at(nx, ny);
          bool inside = true;
          // Each channel is held between its own two ends, because comparing the packed numbers
          // would let a high red hide a wrong green or blue.
          for (int shift : {0, 8, 16}) {
            const int ga = static_cast<int>(got >> shift & 0xFF);
            const int lo = static_cast<int>(std::min(a >> shift & 0xFF, b >> shift & 0xFF));
            const int hi = static_cast<int>(std::max(a >> shift & 0xFF, b >> shift & 0xFF));
            inside = inside && ga >= lo && ga <= hi;
          }
          // One neighbour that explains the colour is enough; the test does not ask which of the
          // eight was blended in.
          between = between || inside;
        }
        ASSERT_TRUE(between) << "at " << x << "," << y;
      }
    }
    // Whole multiples (5 x 6 pixels a display pixel at --scale 5) blend nothing.
    if (c.scale == 5) {
      EXPECT_EQ(blended, 0);
    }
  }
}

TEST(Pictures, PlainScreenshotsTellTheDisplayPixelsShape) {
  const struct {
    std::string keys;
    int width;
    std::uint32_t across, down;  // pixels a unit: a pixel of shape w:h has h:w
  } cases[] = {{"", 320, 6, 5}, {"H", 640, 12, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const Png png = screenshot(c.keys);
    ASSERT_EQ(png.width, c.width);
    ASSERT_EQ(png.chunks.count("pHYs"), 1u);
    const auto& phys = png.chunks.at("pHYs");
    ASSERT_EQ(phys.size(), 9u);
    const std::string bytes(phys.begin(), phys.end());
    EXPECT_EQ(big_endian(bytes, 0), c.across);
    EXPECT_EQ(big_endian(bytes, 4), c.down);
    EXPECT_EQ(phys[8], 0);  // the unit is not stated: a shape, not a size
    // Shown at that shape the picture is 4:3.
    EXPECT_EQ(3 * png.width * static_cast<int>(c.down),
              4 * png.height * static_cast<int>(c.across));
  }
}

pc::Image image_of(const Png& png) {
  pc::Image image;
  image.width = png.width;
  image.height = png.height;
  // The decoded bytes lie flat, three to a pixel, row after row, and become one colour for each
  // group of three.
  for (std::size_t i = 0; i + 2 < png.rgb.size(); i += 3)
    image.pixels.push_back({png.rgb[i], png.rgb[i + 1], png.rgb[i + 2]});
  return image;
}

// The same packing that Png::at returns, so the two can be compared directly: 0xAA, 0x55, 0x00
// gives 0xAA5500.
std::uint32_t packed(pc::Rgb c) {
  return static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b);
}

// The pixels where a part of the big picture differs from the small one.
int differences(const Png& big, const host::picture::Rect& part, const pc::Image& small) {
  int differ = 0;
  for (int y = 0; y < part.h; ++y)
    for (int x = 0; x < part.w; ++x)
      differ += big.at(part.x + x, part.y + y) != packed(small.at(x, y));
  return differ;
}

std::string monitor_arguments(const pc::Monitor& monitor) {
  std::string arguments = "--monitor " + std::string(pc::monitor_name(monitor.kind()));
  // The card is named only where the monitor decodes dots; for the others the dump shows no card
  // at all.
  if (monitor.decodes_dots()) arguments += " --card " + std::string(pc::card_name(monitor.card()));
  return arguments;
}

TEST(Pictures, ScreenshotsOnEveryMonitor) {
  const std::string board = "R1{Enter}0{Enter}2{Enter}";
  // The default monitor's pictures are what they always were.
  const std::string a = scratch("a.png"), b = scratch("b.png");
  ASSERT_EQ(run_tool("--headless --keys '" + board + "' --screenshot " + a), 0);
  ASSERT_EQ(run_tool("--headless --keys '" + board + "' --monitor rgbi --screenshot " + b), 0);
  EXPECT_EQ(file_text(a), file_text(b));
  std::remove(a.c_str());
  std::remove(b.c_str());

  const pc::Monitor monitors[] = {
      pc::Monitor(pc::MonitorKind::ibm_5153),
      pc::Monitor(pc::MonitorKind::composite, pc::CardRevision::old_card),
      pc::Monitor(pc::MonitorKind::amber, pc::CardRevision::new_card)};
  for (const pc::Monitor& monitor : monitors) {
    for (const std::string& keys : {board, std::string("H")}) {
      const std::string more = monitor_arguments(monitor);
      SCOPED_TRACE(more + " after " + keys);
      // Without --scale: one pixel a dot on the composite output, 640 x 200 in every mode,
      // its shape 5:12 told in the file.
      const Png plain = screenshot(keys, more);
      const bool text = keys == "H";
      ASSERT_EQ(plain.width, monitor.decodes_dots() || text ? 640 : 320);
      ASSERT_EQ(plain.height, 200);
      ASSERT_EQ(plain.chunks.count("pHYs"), 1u);
      const std::string phys(plain.chunks.at("pHYs").begin(), plain.chunks.at("pHYs").end());
      EXPECT_EQ(big_endian(phys, 0), plain.width == 640 ? 12u : 6u);
      EXPECT_EQ(big_endian(phys, 4), 5u);
      // With it: the window's picture of the same.
      const Png scaled = screenshot(keys, more + " --scale 2");
      const pc::Image expected = host::picture::scale_picture(image_of(plain), 2);
      ASSERT_EQ(scaled.width, expected.width);
      ASSERT_EQ(scaled.height, expected.height);
      EXPECT_EQ(differences(scaled, {0, 0, scaled.width, scaled.height}, expected), 0);
    }
  }
}

TEST(Pictures, TheDumpNamesTheMonitorAndKeepsTheAdaptersColors) {
  const std::string keys = "R12{Enter}1{Enter}3{Enter}";
  const auto dump_on = [&](const std::string& more) {
    const std::string path = scratch("dump.json");
    EXPECT_EQ(run_tool("--headless --keys '" + keys + "' --dump " + path + " " + more), 0);
    auto dump = nlohmann::json::parse(file_text(path));
    std::remove(path.c_str());
    return dump;
  };
  auto rgbi = dump_on("");
  EXPECT_EQ(rgbi["monitor"], "rgbi");
  EXPECT_TRUE(rgbi["card"].is_null());
  EXPECT_EQ(dump_on("--monitor 5153")["card"], nullptr);
  auto green = dump_on("--monitor green --card old");
  EXPECT_EQ(green["monitor"], "green");
  EXPECT_EQ(green["card"], "old");
  EXPECT_EQ(dump_on("--monitor composite")["card"], "new");
  // The knobs beside them: those the monitor lacks are null.
  const struct {
    std::string arguments;
    nlohmann::json hue, saturation, contrast, brightness;
  } knobs[] = {
      {"", nullptr, nullptr, 100, 0},
      {"--monitor composite --hue -30 --saturation 150 --brightness 5", -30, 150, 100, 5},
      {"--monitor 5153 --contrast 40", nullptr, nullptr, 40, 0},
      {"--monitor green --brightness -20", nullptr, nullptr, 100, -20},
  };
  for (const auto& k : knobs) {
    const auto dump = dump_on(k.arguments);
    EXPECT_EQ(dump["hue"], k.hue) << k.arguments;
    EXPECT_EQ(dump["saturation"], k.saturation) << k.arguments;
    EXPECT_EQ(dump["contrast"], k.contrast) << k.arguments;
    EXPECT_EQ(dump["brightness"], k.brightness) << k.arguments;
  }
  auto turned = dump_on("--monitor white --card old --contrast 50");
  for (auto* dump : {&rgbi, &green, &turned}) {
    // Only the monitor and the colours as shown differ: the pixels stay the adapter's.
    for (const char* field :
         {"monitor", "card", "hue", "saturation", "contrast", "brightness", "colors"})
      dump->erase(field);
  }
  EXPECT_EQ(rgbi, green);
  EXPECT_EQ(rgbi, turned);
}

TEST(Pictures, KnobsAtTheirDefaultsChangeNoByteAndTurnedTheyDo) {
  const std::string board = "R1{Enter}0{Enter}2{Enter}";
  const std::string defaults = " --contrast 100 --brightness 0";
  const std::string colour_defaults = defaults + " --hue 0 --saturation 100";
  const std::pair<std::string, std::string> monitors[] = {
      {"--monitor rgbi", defaults},
      {"--monitor 5153", defaults},
      {"--monitor composite --card old", colour_defaults},
      {"--monitor composite --card new", colour_defaults},
      {"--monitor amber --card old", defaults}};
  for (const auto& [monitor, knobs] : monitors) {
    SCOPED_TRACE(monitor);
    const std::string a = scratch("plain.png"), b = scratch("knobs.png"), c = scratch("turned.png");
    const std::string run = "--headless --keys '" + board + "' " + monitor;
    ASSERT_EQ(run_tool(run + " --screenshot " + a), 0);
    ASSERT_EQ(run_tool(run + knobs + " --screenshot " + b), 0);
    ASSERT_EQ(run_tool(run + " --brightness 10 --screenshot " + c), 0);
    EXPECT_EQ(file_text(a), file_text(b));
    EXPECT_NE(file_text(a), file_text(c));
    for (const auto& path : {a, b, c})
      std::remove(path.c_str());
  }
}

// The options of a monitor's knobs that it has, where they are turned.
std::string knob_arguments(const pc::Monitor& monitor) {
  std::string arguments;
  for (const pc::Knob knob : pc::kKnobs) {
    const int value = pc::knob_value(monitor.knobs(), knob);
    if (value != pc::knob_range(knob).default_value)
      arguments += " --" + std::string(pc::knob_name(knob)) + " " + std::to_string(value);
  }
  return arguments;
}

// The dump's colours are the setting the tool holds and its board's colours as the monitor
// shows them for solid areas: those of the sheet's data for the same setting and monitor,
// also after V, which changes the values held but not the board.
TEST(Pictures, TheDumpsColorsAreTheSettingsColorsOnTheMonitor) {
  const sheet::ContactSheet made = sheet::make_contact_sheet(3);
  const struct {
    std::string keys, monitor;
    sheet::Setting held;
  } cases[] = {
      {"", "", {8, 1, 3}},
      {"R1{Enter}0{Enter}3{Enter}", "--monitor composite --card old", {1, 0, 3}},
      {"R12{Enter}0{Enter}2{Enter}", "--monitor amber", {12, 0, 2}},
      {"R5{Enter}0{Enter}2{Enter}V", "--monitor 5153", {5, 1, 3}},
      {"R4{Enter}1{Enter}1{Enter}H", "--monitor white --card old", {4, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys + " " + c.monitor);
    const std::string path = scratch("colors.json");
    ASSERT_EQ(run_tool("--headless --keys '" + c.keys + "' --dump " + path + " " + c.monitor), 0);
    const auto colors = nlohmann::json::parse(file_text(path))["colors"];
    std::remove(path.c_str());
    EXPECT_EQ(colors["setting"]["background"], c.held.background);
    EXPECT_EQ(colors["setting"]["palette"], c.held.palette);
    EXPECT_EQ(colors["setting"]["domino_color"], c.held.domino_color);
    const pc::Monitor monitor = c.monitor.empty() ? pc::Monitor() : [&] {
      const auto kind = pc::monitor_named(c.monitor.substr(10, c.monitor.find(' ', 10) - 10));
      const bool old_card = c.monitor.ends_with("--card old");
      return pc::Monitor(*kind, old_card ? pc::CardRevision::old_card : pc::CardRevision::new_card);
    }();
    // The sheet's record of the same setting: its background, frame (value 1) and text
    // (value 3) are the palette's first and last.
    const auto records = sheet::records_on(made, monitor);
    const auto record = std::find_if(records.begin(), records.end(),
                                     [&](const auto& r) { return r.setting == c.held; });
    ASSERT_NE(record, records.end());
    const auto hex = [](pc::Rgb rgb) {
      char text[8];
      std::snprintf(text, sizeof text, "#%02X%02X%02X", rgb.r, rgb.g, rgb.b);
      return std::string(text);
    };
    EXPECT_EQ(colors["background"], hex(record->background));
    ASSERT_EQ(colors["palette"].size(), 3u);
    EXPECT_EQ(colors["palette"][0], hex(record->frame));
    EXPECT_EQ(colors["palette"][2], hex(record->text));
    EXPECT_EQ(colors["palette"][static_cast<std::size_t>(c.held.domino_color - 1)],
              hex(record->domino));
  }
}

TEST(Pictures, TheComparisonIsTheScreenOnEveryMonitor) {
  const std::string keys = "R3{Enter}0{Enter}1{Enter}";
  // As they come, and with the knobs turned: each monitor with those it has.
  const std::pair<std::string, pc::Knobs> variants[] = {
      {"", pc::Knobs{}},
      {" --monitor composite --hue 40 --contrast 80", pc::Knobs{40, 100, 80, 0}}};
  for (const auto& [options, knobs] : variants) {
    SCOPED_TRACE(options);
    const std::string path = scratch("compare.png");
    ASSERT_EQ(run_tool("--headless --keys '" + keys + "' --compare-monitors " + path + options), 0);
    const Png comparison = read_png(path);
    std::remove(path.c_str());
    const sheet::ComparisonGeometry geometry = sheet::comparison_geometry(2);
    ASSERT_EQ(comparison.width, geometry.width);
    ASSERT_EQ(comparison.height, geometry.height);
    const std::vector<pc::Monitor> monitors = sheet::compared_monitors(knobs);
    ASSERT_EQ(monitors.size(), 11u);  // three RGBI monitors, four on both cards
    for (std::size_t i = 0; i < monitors.size(); ++i) {
      SCOPED_TRACE(sheet::monitor_label(monitors[i]));
      EXPECT_EQ(monitors[i].knobs(), pc::knobs_on(monitors[i].kind(), knobs));
      const Png shot = screenshot(
          keys, monitor_arguments(monitors[i]) + knob_arguments(monitors[i]) + " --scale 2");
      EXPECT_EQ(differences(comparison, geometry.screen(i), image_of(shot)), 0);
    }
  }
}

// Whether any pixel of `part` has the colour `color`.
bool shows_color(const Png& png, const host::picture::Rect& part, std::uint32_t color) {
  for (int y = part.y; y < part.y + part.h; ++y)
    for (int x = part.x; x < part.x + part.w; ++x)
      if (png.at(x, y) == color) return true;
  return false;
}

// Light magenta: the colour of the lines lost on the sheet and the comparison.
constexpr std::uint32_t kLostColor = 0xFF55FF;

// A tile, or a monitor's panel, whose text or dominoes lose more than 5 % of their lines on
// its monitor says so under it, in its own colour; the others do not.
TEST(Pictures, TheLinesLostAreMarkedUnderTheTilesAndTheScreensThatLoseThem) {
  const std::string path = scratch("lost.png");
  std::string csv;
  ASSERT_EQ(
      run_tool("--contact-sheet " + path + " --monitor composite --card old --contact-sheet-data -",
               &csv),
      0);
  const Png sheet_png = read_png(path);
  std::remove(path.c_str());
  const sheet::SheetGeometry geometry = sheet::sheet_geometry(1);
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);
  int marked = 0;
  while (std::getline(lines, line)) {
    const std::vector<std::string> cells = csv_cells(line);
    ASSERT_EQ(cells.size(), kDataFields);
    const bool lost = std::stod(cells[22]) > 5.0 || std::stod(cells[23]) > 5.0;  // dominoes, text
    marked += lost;
    const host::picture::Rect outer =
        geometry.ring_rect(std::stoi(cells[0]), std::stoi(cells[1]) * 3 + std::stoi(cells[2]) - 1);
    EXPECT_EQ(shows_color(sheet_png, {outer.x, outer.y + outer.h + 24, outer.w, 8}, kLostColor),
              lost)
        << line;
  }
  EXPECT_GT(marked, 10);
  EXPECT_LT(marked, 96);

  // Blue with palette 0's brown: readable on an RGBI monitor, its lines lost on the old
  // card's screens.
  const std::string keys = "R1{Enter}0{Enter}3{Enter}";
  const std::string compared = scratch("lost-compare.png");
  ASSERT_EQ(run_tool("--headless --keys '" + keys + "' --compare-monitors " + compared), 0);
  const Png comparison = read_png(compared);
  std::remove(compared.c_str());
  const sheet::ComparisonGeometry g = sheet::comparison_geometry(2);
  const sheet::ContactSheet made = sheet::make_contact_sheet(3);
  const std::vector<pc::Monitor> monitors = sheet::compared_monitors();
  std::set<std::string> marked_monitors;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const std::vector<sheet::SheetRecord> records = sheet::records_on(made, monitors[i]);
    const sheet::SheetRecord& record = records[1 * 6 + 2];
    ASSERT_EQ(record.setting, (sheet::Setting{1, 0, 3}));
    const bool lost = record.strokes.text.lost > 5.0 || record.strokes.domino.lost > 5.0;
    const host::picture::Rect screen = g.screen(i);
    const int below = screen.y + screen.h + g.border + 2 * g.scale;
    EXPECT_EQ(shows_color(comparison, {screen.x, below + 3 * g.line, screen.w, g.line}, kLostColor),
              lost)
        << sheet::monitor_label(monitors[i]);
    if (lost) marked_monitors.insert(sheet::monitor_label(monitors[i]));
  }
  EXPECT_TRUE(marked_monitors.contains("composite, old card"));
  EXPECT_FALSE(marked_monitors.contains("RGBI"));
}

TEST(Pictures, TheSheetsFilesAreCheckedBeforeAnythingRuns) {
  const std::string folder = scratch("checked");
  // Clears what an earlier process with the same id may have left, since the checks below need the
  // folder to start empty.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const struct {
    std::string arguments;
    std::string named;
  } cases[] = {
      {"--contact-sheet " + folder + "/a.csv --contact-sheet-data " + folder + "/a.csv",
       "--contact-sheet-data"},
      {"--contact-sheet " + folder + "/s.png --contact-sheet-data " + folder + "/no/d.json",
       "--contact-sheet-data"},
      // "-" alone is standard output; with a folder it is a file's name, here one file.
      {"--headless --dump " + folder + "/- --screenshot " + folder + "/-", "--screenshot"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    // Beside the folder, not in it, or the check that the folder is empty would find this file.
    const std::string err = scratch("checked-stderr");
    EXPECT_EQ(run_tool(c.arguments + " 2>" + err), 2);
    const std::string said = file_text(err);
    std::remove(err.c_str());
    EXPECT_NE(said.find(c.named), std::string::npos) << said;
    // The first line break is also the last character, so the message is exactly one line. An
    // empty message would pass here, npos being equal to size() - 1 for size 0, but the check
    // above has already failed it.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    // Holds for the usable path of a pair too: in the second case s.png could be written, yet the
    // missing folder of the other file must stop the run first.
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "a file was made";
  }
  // Alone, the two "-" are standard output both, and would be mixed into one.
  const std::string err = scratch("checked-stderr");
  std::string out;
  EXPECT_EQ(run_tool("--headless --dump - --screenshot - 2>" + err, &out), 2);
  EXPECT_NE(file_text(err).find("both write to standard output"), std::string::npos)
      << file_text(err);
  // The refusal must come before either output starts, so not one byte may reach standard output.
  EXPECT_EQ(out, "");
  std::remove(err.c_str());
  std::filesystem::remove_all(folder);
}

// The palette file, read back in each of its forms, holds the dump's colours of the same
// run: a GIMP palette parsed line by line, the JSON parsed, the CSS properties' values.
TEST(Pictures, ThePaletteFilesHoldTheDumpsColors) {
  const struct {
    std::string keys, monitor;
  } cases[] = {
      {"", ""},
      {"R9{Enter}1{Enter}2{Enter}", "--monitor 5153"},
      {"R1{Enter}0{Enter}3{Enter}", "--monitor composite --card old --hue 30"},
      {"R12{Enter}0{Enter}2{Enter}V", "--monitor amber --brightness 10"},
  };
  const auto rgb = [](const std::string& hex) {
    return std::to_string(std::stoi(hex.substr(1, 2), nullptr, 16)) + " " +
           std::to_string(std::stoi(hex.substr(3, 2), nullptr, 16)) + " " +
           std::to_string(std::stoi(hex.substr(5, 2), nullptr, 16));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys + " " + c.monitor);
    const std::string dump_path = scratch("palette-dump.json");
    const std::string gpl = scratch("palette.gpl"), css = scratch("palette.CSS"),
                      json = scratch("palette.json");
    // The three forms from three runs, one each with the dump.
    for (const std::string& file : {gpl, css, json}) {
      ASSERT_EQ(run_tool("--keys '" + c.keys + "' " + c.monitor + " --dump " + dump_path +
                         " --palette-file " + file),
                0);
    }
    const auto colors = nlohmann::json::parse(file_text(dump_path))["colors"];
    ASSERT_TRUE(colors.is_object()) << file_text(dump_path).substr(0, 200);
    const std::vector<std::string> wanted = {colors["background"], colors["palette"][0],
                                             colors["palette"][1], colors["palette"][2]};
    const int domino = colors["setting"]["domino_color"];

    // GIMP: the header, then one line a colour, "R G B<tab>name".
    std::istringstream lines(file_text(gpl));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "GIMP Palette");
    std::getline(lines, line);
    EXPECT_TRUE(line.starts_with("Name: domino-colors ")) << line;
    std::vector<std::string> shown;
    while (std::getline(lines, line)) {
      if (line.empty() || line[0] == '#' || line.starts_with("Columns:")) continue;
      std::istringstream fields(line);
      int r = -1, g = -1, b = -1;
      fields >> r >> g >> b;
      ASSERT_TRUE(fields && r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 && b <= 255)
          << line;
      ASSERT_EQ(line.find('\t'), line.find_first_not_of(" 0123456789")) << line;
      shown.push_back(std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b));
    }
    ASSERT_EQ(shown.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(shown[i], rgb(wanted[i])) << i;

    // JSON: the setting and its colours.
    const auto palette = nlohmann::json::parse(file_text(json));
    EXPECT_EQ(palette["setting"], colors["setting"]);
    EXPECT_EQ(palette["background"], wanted[0]);
    EXPECT_EQ(palette["palette"], colors["palette"]);
    EXPECT_EQ(palette["dominoes"], wanted[static_cast<std::size_t>(domino)]);
    const auto dump = nlohmann::json::parse(file_text(dump_path));
    EXPECT_EQ(palette["monitor"], dump["monitor"]);
    EXPECT_EQ(palette["card"], dump["card"]);

    // CSS: each custom property's value.
    const std::string sheet = file_text(css);
    const auto property = [&](const std::string& name) {
      const std::size_t at = sheet.find("--" + name + ": ");
      if (at == std::string::npos) return std::string();
      const std::size_t from = at + name.size() + 4;
      return sheet.substr(from, sheet.find(';', from) - from);
    };
    EXPECT_EQ(property("domino-background"), wanted[0]);
    for (std::size_t i = 1; i < 4; ++i)
      EXPECT_EQ(property("domino-color-" + std::to_string(i)), wanted[i]);
    EXPECT_EQ(property("domino-dominoes"), wanted[static_cast<std::size_t>(domino)]);
    EXPECT_EQ(std::count(sheet.begin(), sheet.end(), '{'), 1);
    EXPECT_TRUE(sheet.starts_with("/* ") && sheet.ends_with("}\n")) << sheet;
    for (const std::string& file : {dump_path, gpl, css, json}) std::remove(file.c_str());
  }
  // A name without one of the three endings is refused before the run.
  const std::string other = scratch("palette.txt");
  EXPECT_EQ(run_tool("--headless --palette-file " + other + " 2>/dev/null"), 2);
  EXPECT_FALSE(std::filesystem::exists(other));
  // "-" is JSON on standard output.
  std::string out;
  ASSERT_EQ(run_tool("--headless --keys 'R8{Enter}1{Enter}3{Enter}' --palette-file -", &out), 0);
  EXPECT_EQ(nlohmann::json::parse(out)["setting"],
            nlohmann::json({{"background", 8}, {"palette", 1}, {"domino_color", 3}}));
}

}  // namespace
