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
#include <vector>

#include <gtest/gtest.h>

#include "app/soak/random_script.hpp"
#include "host/headless/headless_frontend.hpp"
#include "host/terminal/painter.hpp"
#include "host/terminal/screen_cells.hpp"
#include "pc/machine.hpp"
#include "pc/render.hpp"
#include "pc/tests/picture_checks.hpp"
#include "screen/tests/layer_fixture.hpp"
#include "preview/program.hpp"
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
    try {
      program.start_program();
    } catch (const pc::Halt&) {
    }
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

}  // namespace
