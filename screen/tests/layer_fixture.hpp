#pragma once

// The screen layer running on a real virtual PC with the headless front-end, started as a
// run starts, for tests that drive the layer's operations and then look at the machine.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/headless/headless_frontend.hpp"
#include "host/key_script.hpp"
#include "pc/machine.hpp"
#include "screen/screen.hpp"

namespace screen::testing {

// Stands between the machine and the headless front-end: counts the waits and lets a test
// look at the machine at each wait (and at each key wait), before the wait is answered.
class WatchingFrontend final : public pc::Frontend {
 public:
  explicit WatchingFrontend(pc::Frontend& inner) : inner_(inner) {}

  pc::MachineTime now() const override { return inner_.now(); }
  void wait(pc::WaitKind kind, pc::MachineTime deadline) override {
    if (kind == pc::WaitKind::key) {
      ++key_waits;
      if (at_key_wait) at_key_wait();
    } else {
      ++timer_waits;
    }
    if (at_wait) at_wait(key_waits + timer_waits);
    inner_.wait(kind, deadline);
  }

  std::function<void()> at_key_wait;
  std::function<void(int wait)> at_wait;  // the waits counted from 1
  int key_waits = 0;
  int timer_waits = 0;

 private:
  pc::Frontend& inner_;
};

// The machine with the headless front-end and a key script, watched at its waits.
struct HeadlessMachine {
  // `launch_mode` is the BIOS mode found at launch; `keys` a key script for key waits.
  explicit HeadlessMachine(std::uint8_t launch_mode, std::string_view keys)
      : machine(launch_mode), frontend(machine, host::KeyScript(std::string(keys))) {
    machine.attach(watch);
  }
  HeadlessMachine(const HeadlessMachine&) = delete;
  HeadlessMachine& operator=(const HeadlessMachine&) = delete;

  pc::Machine machine;
  host::HeadlessFrontend frontend;
  WatchingFrontend watch{frontend};
};

struct Layer : HeadlessMachine {
  Screen screen{machine};

  explicit Layer(std::uint8_t launch_mode = 3, std::string_view keys = "")
      : HeadlessMachine(launch_mode, keys) {
    machine.speaker().keep_record(true);
    screen.start_layer();
  }

  // Runs `steps` as the rest of the run, on the machine: an operation that ends the run
  // halts it. Returns why the machine halted, or nothing when the steps returned.
  std::optional<pc::Halt::Cause> run(const std::function<void(Screen&)>& steps) {
    bool returned = false;
    const pc::Halt::Cause cause = machine.run([&] {
      steps(screen);
      returned = true;
    });
    if (returned) return std::nullopt;
    return cause;
  }

  // The two modes the tool works in: graphics as at its start-up, and the 80-column
  // text mode as at its help page.
  void enter_graphics() {
    screen.set_screen_mode(1);
    screen.clear_screen();
  }
  void enter_text80() {
    screen.set_screen_mode(0);
    screen.set_width(80);
  }

  const DisplayState& state() const { return screen.display_state(); }
  const pc::ColorGraphicsAdapter& adapter() const { return machine.adapter(); }
  std::uint8_t pixel(int x, int y) const { return machine.adapter().pixel(x, y); }

  // The text of a row (counted from 1). In graphics mode each cell is read back by its
  // glyph, drawn in pixel value 3 on 0; a cell that shows no character of the font reads
  // as '?'.
  std::string text_at(int row) const {
    const pc::ColorGraphicsAdapter& a = machine.adapter();
    std::string text;
    for (int column = 0; column < a.text_columns(); ++column) {
      if (!a.is_graphics()) {
        text += static_cast<char>(a.cell(row - 1, column).code);
        continue;
      }
      char shown = '?';
      for (int code = 32; code < 127 && shown == '?'; ++code) {
        if (cell_shows(row, column + 1, static_cast<std::uint8_t>(code))) {
          shown = static_cast<char>(code);
        }
      }
      text += shown;
    }
    return text;
  }

  // Graphics mode: whether the 8 x 8 cell at (row, column) holds exactly the glyph of
  // `code` in pixel value 3, every other pixel 0.
  bool cell_shows(int row, int column, std::uint8_t code) const {
    const pc::Glyph& glyph = machine.adapter().font()[code];
    for (int dy = 0; dy < 8; ++dy) {
      for (int dx = 0; dx < 8; ++dx) {
        const bool lit = (glyph[static_cast<std::size_t>(dy)] & (0x80 >> dx)) != 0;
        if (pixel(8 * (column - 1) + dx, 8 * (row - 1) + dy) != (lit ? 3 : 0)) return false;
      }
    }
    return true;
  }
};

}  // namespace screen::testing
