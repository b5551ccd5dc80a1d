// The adapter's record of the scan lines each write touched, as the front-ends use it: the
// picture that the window keeps from frame to frame and the terminal's cells, each redone
// only where the record says, against the whole rendered afresh at every wait of whole
// runs of the tool.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>

#include "app/soak/random_script.hpp"
#include "host/headless/headless_frontend.hpp"
#include "host/terminal/painter.hpp"
#include "host/terminal/screen_cells.hpp"
#include "pc/machine.hpp"
#include "pc/render.hpp"
#include "pc/tests/picture_checks.hpp"
#include "screen/tests/layer_fixture.hpp"
#include "preview/program.hpp"
#include "preview/run_tool.hpp"
#include "screen/screen.hpp"

namespace {

using pc::testing::first_difference;
using pc::testing::full_picture;

// Runs the tool on random scripts, handing every wait to `check`; returns the first
// mismatch that `check` notes, with the script.
void run_random_scripts(
    const std::function<std::optional<std::string>(const pc::ColorGraphicsAdapter&, int)>&
        make_check_for_run,
    const std::function<void()>& new_run, int scripts) {
  for (int index = 0; index < scripts; ++index) {
    soak::Random random(soak::script_seed(7, static_cast<std::uint64_t>(index)));
    const std::string script = soak::random_script(random, 150, soak::Ending::allowed);
    new_run();
    std::optional<std::string> mismatch;
    screen::testing::HeadlessMachine run(index % 2 == 0 ? 3 : 1, script);
    pc::Machine& machine = run.machine;
    run.watch.at_wait = [&](int wait) {
      if (mismatch) return;
      if (auto found = make_check_for_run(machine.adapter(), wait))
        mismatch = "wait " + std::to_string(wait) + ": " + *found;
    };
    screen::Screen screen(machine);
    preview::Program program(screen);
    preview::run_tool(program);
    ASSERT_FALSE(mismatch) << *mismatch << " of script " << index << ":\n" << script;
    EXPECT_GT(run.watch.key_waits + run.watch.timer_waits, 1);
  }
}

TEST(KeptPicture, FollowsWholeRunsOfTheTool) {
  // The window's picture, with the cursor on and off in turn.
  pc::KeptPicture kept;
  run_random_scripts(
      [&](const pc::ColorGraphicsAdapter& adapter, int wait) -> std::optional<std::string> {
        const bool with_cursor = wait % 3 != 0;
        kept.update(adapter, with_cursor);
        if (const auto y = first_difference(kept.image(), full_picture(adapter, with_cursor)))
          return "scan line " + std::to_string(*y);
        return std::nullopt;
      },
      [&] { kept = pc::KeptPicture(); }, 40);
}

TEST(TerminalCells, FollowWholeRunsOfTheTool) {
  using host::terminal::CellGrid;
  using host::terminal::CellRendering;
  struct Terminal {
    int columns, rows;
    CellRendering rendering;
  };
  // Fitted characters at 80 x 25 and, scaled up, at 200 x 60; half blocks at 320 x 100.
  const std::vector<Terminal> terminals = {{80, 25, CellRendering::fitted},
                                           {200, 60, CellRendering::fitted},
                                           {320, 100, CellRendering::half_blocks}};
  for (const Terminal& terminal : terminals) {
    std::optional<CellGrid> kept;
    pc::ColorGraphicsAdapter::Shown shown;
    run_random_scripts(
        [&](const pc::ColorGraphicsAdapter& adapter, int) -> std::optional<std::string> {
          const CellGrid full =
              host::terminal::render_screen_cells(adapter, terminal.columns, terminal.rows,
                                                  terminal.rendering);
          const auto changed = adapter.changed_lines_since(shown);
          shown = adapter.shown_now();
          if (!kept || changed.all()) {
            kept = full;
            return std::nullopt;
          }
          host::terminal::update_screen_cells(adapter, terminal.rendering, changed, *kept);
          for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
              if (!(kept->at(x, y) == full.at(x, y)))
                return "cell " + std::to_string(x) + ", " + std::to_string(y) + " at " +
                       std::to_string(terminal.columns) + " x " + std::to_string(terminal.rows);
          return std::nullopt;
        },
        [&] {
          kept.reset();
          shown = {};
        },
        12);
  }
}

// The little of a terminal that the painter's output needs, in 16 colours: cursor moves,
// colours and blink, clearing, and characters written without wrap.
class TerminalScreen {
 public:
  TerminalScreen(int columns, int rows)
      : columns_(columns), cells_(static_cast<std::size_t>(columns * rows)) {}

  void feed(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      // An operating system command (the palette's colours): nothing on the screen.
      if (bytes.substr(at).starts_with("\x1b]")) {
        const std::size_t end = bytes.find("\x1b\\", at);
        at = end == std::string_view::npos ? bytes.size() : end + 2;
        continue;
      }
      if (bytes[at] == '\x1b' && at + 1 < bytes.size() && bytes[at + 1] == '[') {
        std::size_t end = at + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        control(bytes.substr(at + 2, end - at - 2), bytes[end]);
        at = end + 1;
        continue;
      }
      // A character in UTF-8.
      const auto lead = static_cast<unsigned char>(bytes[at]);
      const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
      for (std::size_t i = 1; i < length; ++i)
        c = (c << 6) | (static_cast<unsigned char>(bytes[at + i]) & 0x3F);
      write(c);
      at += length;
    }
  }
  const host::terminal::TermCell& at(int x, int y) const {
    return cells_[static_cast<std::size_t>(y * columns_ + x)];
  }

 private:
  void control(std::string_view parameters, char final) {
    std::vector<int> numbers;
    if (!parameters.starts_with('?')) {
      std::size_t from = 0;
      for (;;) {
        const std::size_t end = std::min(parameters.find(';', from), parameters.size());
        numbers.push_back(end > from ? std::stoi(std::string(parameters.substr(from, end - from)))
                                     : 0);
        if (end == parameters.size()) break;
        from = end + 1;
      }
    }
    if (final == 'H') {
      y_ = numbers.empty() ? 0 : numbers[0] - 1;
      x_ = numbers.size() < 2 ? 0 : numbers[1] - 1;
    } else if (final == 'J') {
      std::fill(cells_.begin(), cells_.end(), host::terminal::TermCell{U' ', 0, 0, false});
    } else if (final == 'm') {
      for (const int n : numbers) {
        // The ANSI colours count red 1, green 2, blue 4; the PC's blue 1, green 2, red 4.
        const auto pc = [](int ansi, bool bright) {
          return static_cast<std::uint8_t>(((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2) |
                                           (bright ? 8 : 0));
        };
        if (n == 0) pen_ = {};
        else if (n == 5) pen_.blink = true;
        else if (n == 25) pen_.blink = false;
        else if (n >= 30 && n <= 37) pen_.fg = pc(n - 30, false);
        else if (n >= 90 && n <= 97) pen_.fg = pc(n - 90, true);
        else if (n >= 40 && n <= 47) pen_.bg = pc(n - 40, false);
        else if (n >= 100 && n <= 107) pen_.bg = pc(n - 100, true);
      }
    }
  }
  void write(char32_t c) {
    cells_[static_cast<std::size_t>(y_ * columns_ + x_)] = {c, pen_.fg, pen_.bg, pen_.blink};
    if (x_ + 1 < columns_) ++x_;  // no wrap: the last column is written over
  }

  int columns_;
  std::vector<host::terminal::TermCell> cells_;
  int x_ = 0, y_ = 0;
  host::terminal::TermCell pen_{};
};

TEST(TerminalPainter, WhatItSendsBuildsTheScreenAtEveryWait) {
  // The painter's output of a whole run, fed to a terminal, shows at every wait the
  // screen rendered afresh: what the record leaves out was indeed unchanged.
  using host::terminal::CellRendering;
  using host::terminal::PictureRendering;
  for (const host::terminal::TerminalGeometry geometry :
       {host::terminal::TerminalGeometry{80, 25}, host::terminal::TerminalGeometry{200, 60},
        host::terminal::TerminalGeometry{320, 100}}) {
    std::optional<host::terminal::ScreenPainter> painter;
    std::optional<TerminalScreen> screen;
    run_random_scripts(
        [&](const pc::ColorGraphicsAdapter& adapter, int) -> std::optional<std::string> {
          screen->feed(painter->paint(adapter, geometry));
          const CellRendering rendering =
              painter->rendering_for(adapter, geometry) == PictureRendering::half_blocks
                  ? CellRendering::half_blocks
                  : CellRendering::fitted;
          const auto full = host::terminal::render_screen_cells(adapter, geometry.columns,
                                                                geometry.rows, rendering);
          for (int y = 0; y < geometry.rows; ++y) {
            for (int x = 0; x < geometry.columns; ++x) {
              const auto& shown = screen->at(x, y);
              const auto& wanted = full.at(x, y);
              const bool blank = wanted.character == U' ';
              if (shown.character != wanted.character || shown.bg != wanted.bg ||
                  (!blank && (shown.fg != wanted.fg || shown.blink != wanted.blink)))
                return "cell " + std::to_string(x) + ", " + std::to_string(y) + " at " +
                       std::to_string(geometry.columns) + " x " + std::to_string(geometry.rows);
            }
          }
          return std::nullopt;
        },
        [&] {
          // A terminal that takes the PC's sixteen colours: the cells alone, no line about
          // approximations under them.
          painter.emplace(host::terminal::GraphicsSupport{.takes_palette = true},
                          host::terminal::ColorDepth::ansi16);
          screen.emplace(geometry.columns, geometry.rows);
        },
        12);
  }
}

// The little of a kitty-protocol terminal that the painter's images need, within the
// image's box: cursor moves, images sent at the cursor (compressed RGB, one image pixel a
// screen pixel), replaced by number, deleted by number, drawn by z-index and then in the
// order sent.
class KittyScreen {
 public:
  explicit KittyScreen(const host::terminal::ImageBox& box) : box_(box) {}

  void feed(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      if (bytes.substr(at).starts_with("\x1b[")) {
        std::size_t end = at + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        if (end < bytes.size() && bytes[end] == 'H') {
          const std::string parameters(bytes.substr(at + 2, end - at - 2));
          std::sscanf(parameters.c_str(), "%d;%d", &row_, &column_);
        }
        at = end + 1;
      } else if (bytes.substr(at).starts_with("\x1b_G")) {
        const std::size_t end = bytes.find("\x1b\\", at);
        command(bytes.substr(at + 3, end - at - 3));
        at = end + 2;
      } else {
        ++at;
      }
    }
  }

  // The box's pixels as the images shown cover them.
  std::vector<pc::Rgb> composed() const {
    std::vector<pc::Rgb> canvas(static_cast<std::size_t>(box_.width_px * box_.height_px));
    std::vector<const Shown*> order;
    for (const auto& [id, image] : images_) order.push_back(&image);
    std::sort(order.begin(), order.end(), [](const Shown* a, const Shown* b) {
      return std::pair{a->z, a->sequence} < std::pair{b->z, b->sequence};
    });
    for (const Shown* image : order) {
      for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
          const int cx = image->left + x, cy = image->top + y;
          if (cx < 0 || cy < 0 || cx >= box_.width_px || cy >= box_.height_px) continue;
          canvas[static_cast<std::size_t>(cy * box_.width_px + cx)] =
              image->pixels[static_cast<std::size_t>(y * image->width + x)];
        }
      }
    }
    return canvas;
  }

 private:
  struct Shown {
    int z = 0, sequence = 0, left = 0, top = 0, width = 0, height = 0;
    std::vector<pc::Rgb> pixels;
  };

  static int key(std::string_view control, std::string_view name, int otherwise) {
    for (std::size_t at = 0; at < control.size();) {
      const std::size_t end = std::min(control.find(',', at), control.size());
      const std::string_view pair = control.substr(at, end - at);
      if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=')
        return std::atoi(std::string(pair.substr(name.size() + 1)).c_str());
      at = end + 1;
    }
    return otherwise;
  }

  void command(std::string_view body) {
    const std::size_t semicolon = body.find(';');
    const std::string_view control = body.substr(0, semicolon);
    if (control.find("a=d") != std::string_view::npos) {
      images_.erase(key(control, "i", 0));
      return;
    }
    if (!started_) {
      pending_control_ = std::string(control);
      started_ = true;
    }
    if (semicolon != std::string_view::npos) payload_ += body.substr(semicolon + 1);
    if (key(control, "m", 0) == 1) return;
    started_ = false;
    Shown image;
    image.z = key(pending_control_, "z", 0);
    image.sequence = ++sequence_;
    image.width = key(pending_control_, "s", 0);
    image.height = key(pending_control_, "v", 0);
    image.left = (column_ - 1 - box_.column) * box_.cell_width_px + key(pending_control_, "X", 0);
    image.top = (row_ - 1 - box_.row) * box_.cell_height_px + key(pending_control_, "Y", 0);
    const std::vector<unsigned char> packed = decoded(payload_);
    payload_.clear();
    image.pixels.resize(static_cast<std::size_t>(image.width * image.height));
    uLongf size = static_cast<uLongf>(image.pixels.size() * sizeof(pc::Rgb));
    ASSERT_EQ(::uncompress(reinterpret_cast<Bytef*>(image.pixels.data()), &size, packed.data(),
                           static_cast<uLong>(packed.size())),
              Z_OK);
    images_[key(pending_control_, "i", 0)] = std::move(image);
  }

  static std::vector<unsigned char> decoded(const std::string& text) {
    static constexpr std::string_view kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<unsigned char> bytes;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
      const std::size_t value = kDigits.find(c);
      if (value == std::string_view::npos) continue;  // the padding
      bits = bits << 6 | static_cast<std::uint32_t>(value);
      count += 6;
      if (count >= 8) {
        count -= 8;
        bytes.push_back(static_cast<unsigned char>(bits >> count));
      }
    }
    return bytes;
  }

  host::terminal::ImageBox box_;
  int row_ = 1, column_ = 1;
  bool started_ = false;
  std::string pending_control_, payload_;
  int sequence_ = 0;
  std::map<int, Shown> images_;
};

TEST(TerminalPainter, KittyImagesBuildThePictureAtEveryWait) {
  // Strips sent for what changed, over the whole image, show at every wait the image that
  // a whole paint of the screen sends: the rows that changed where the terminal tells its
  // cells (10 x 20 pixels), whole cell rows where it does not (6 x 12 taken).
  const host::terminal::GraphicsSupport kitty{.kitty = true};
  for (const auto& [geometry, cell_w, cell_h] :
       {std::tuple{host::terminal::TerminalGeometry{80, 26, 800, 520}, 10, 20},
        std::tuple{host::terminal::TerminalGeometry{80, 26}, 6, 12}}) {
    const host::terminal::ImageBox box = host::terminal::image_box(geometry, cell_w, cell_h);
    std::optional<host::terminal::ScreenPainter> painter;
    std::optional<KittyScreen> screen;
    int strips = 0;
    run_random_scripts(
        [&](const pc::ColorGraphicsAdapter& adapter, int) -> std::optional<std::string> {
          const std::string sent = painter->paint(adapter, geometry);
          if (sent.find("a=T") != std::string::npos && sent.find(",i=1,") == std::string::npos)
            ++strips;
          screen->feed(sent);
          host::terminal::ScreenPainter whole(kitty, host::terminal::ColorDepth::truecolor);
          KittyScreen fresh(box);
          fresh.feed(whole.paint(adapter, geometry));
          const auto shown = screen->composed();
          const auto wanted = fresh.composed();
          for (std::size_t i = 0; i < shown.size(); ++i)
            if (!(shown[i] == wanted[i]))
              return "pixel " + std::to_string(i % static_cast<std::size_t>(box.width_px)) + ", " +
                     std::to_string(i / static_cast<std::size_t>(box.width_px)) + " at " +
                     std::to_string(cell_w) + " x " + std::to_string(cell_h);
          return std::nullopt;
        },
        [&] {
          painter.emplace(kitty, host::terminal::ColorDepth::truecolor);
          screen.emplace(box);
        },
        2);
    EXPECT_GT(strips, 10);  // most keys send strips alone
  }
}

}  // namespace
