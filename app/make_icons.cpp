// Writes the desktop icons from the start-up board, as the tool itself draws it on a fresh
// headless machine, at each size given: the domino box, or one domino at the small sizes.
//   make_icons OUTPUT_PREFIX SIZE...   writes OUTPUT_PREFIX<SIZE>.png for each size

#include <charconv>
#include <iostream>
#include <string>
#include <string_view>

#include "app/headless_session.hpp"
#include "host/picture/png.hpp"
#include "app/icon.hpp"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: make_icons OUTPUT_PREFIX SIZE...\n";
    return 2;
  }
  // No keys: the run stops at the first command prompt, with the board drawn.
  const pc::Image board = app::run_headless_session(host::KeyScript(""), 3, app::ToneRecord::off,
                                                    nullptr, {}, app::DumpKept::none)
                              .picture;
  const std::string prefix = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string_view text = argv[i];
    int size = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (error != std::errc{} || stop != text.data() + text.size() || size < 1 || size > 1024) {
      std::cerr << "make_icons: not an icon size: '" << text << "'\n";
      return 2;
    }
    std::string message;
    const std::string path = prefix + std::string(text) + ".png";
    if (!host::write_png(app::tool_icon(board, size), path, message)) {
      std::cerr << "make_icons: " << message << '\n';
      return 1;
    }
  }
  return 0;
}
