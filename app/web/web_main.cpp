// domino-colors in a web page: the tool on the virtual PC, with the page as its front-end.

#include <emscripten.h>

#include <optional>
#include <string>

#include "app/dump.hpp"
#include "host/web/web_frontend.hpp"
#include "pc/machine.hpp"
#include "preview/run_tool.hpp"
#include "screen/screen.hpp"

extern "C" {
// Tells the page how the run ended: "normal", "error" or "break", with the report.
void domino_web_ended(const char* end, const char* report);
}

namespace {

// The one machine of the page, for the whole life of the page.
struct Page {
  pc::Machine machine{3};
  host::web::WebFrontend frontend{machine};
  screen::Screen screen{machine};
  std::optional<pc::Halt::Cause> halted;
  std::string dump_text;
};

Page* page = nullptr;

// The block that a typed line shows at its cursor in graphics mode is in display memory
// while the line waits for a key. A run stopped at that wait takes it away on its way out,
// so the headless dump never has it; the page's run is only paused there, so its dump
// takes the block away for the moment of the dump. The block is there exactly when the
// BIOS cursor is shown in graphics mode during the run (at the cursor's cell; in insert
// mode, shown as the cursor's lower half, only the cell's lower four pixel rows).
template <typename Body>
void without_typed_line_mark(pc::ColorGraphicsAdapter& adapter, bool running, Body body) {
  const auto shape = adapter.cursor_shape();
  const bool marked = running && adapter.is_four_color_graphics() && !shape.hidden;
  const auto toggle = [&] {
    const int x = adapter.cursor_column() * 8;
    const int y = adapter.cursor_row() * 8;
    auto memory = adapter.memory_for_write();
    for (int row = shape.start_line == 4 ? 4 : 0; row < 8; ++row) {
      const std::size_t at = pc::ColorGraphicsAdapter::pixel_offset(x, y + row);
      memory[at] ^= 0xFF;
      memory[at + 1] ^= 0xFF;
    }
  };
  if (marked) toggle();
  body();
  if (marked) toggle();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int domino_web_key_down(const char* key, const char* code, int modifiers,
                                             int repeat) {
  if (page == nullptr) return 0;
  return page->frontend.key_down({key, code, static_cast<std::uint8_t>(modifiers),
                                  repeat != 0 ? host::Repeat::yes : host::Repeat::no})
             ? 1
             : 0;
}

EMSCRIPTEN_KEEPALIVE void domino_web_break() {
  if (page != nullptr) page->frontend.break_button();
}

// The machine state in the headless dump's format: as a run stopped at its wait would
// leave it, while the tool runs; its end, after it.
EMSCRIPTEN_KEEPALIVE const char* domino_web_dump() {
  if (page == nullptr) return "null";
  const pc::Halt::Cause cause = page->halted.value_or(pc::Halt::Cause::stopped_waiting);
  without_typed_line_mark(page->machine.adapter(), !page->halted, [&] {
    page->dump_text = app::machine_dump(page->machine, page->screen, cause).dump();
  });
  return page->dump_text.c_str();
}

}  // extern "C"

int main() {
  static Page the_page;
  page = &the_page;
  page->machine.attach(page->frontend);
  page->machine.speaker().keep_record(true);
  page->halted = preview::run_tool(page->screen);
  page->frontend.finish();
  const screen::RunState& run = page->screen.run_state();
  domino_web_ended(run.end ? app::end_kind_name(*run.end) : "normal", run.report.c_str());
  return 0;
}
