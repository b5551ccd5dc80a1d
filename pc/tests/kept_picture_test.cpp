// The adapter's record of the scan lines each write touched, as the front-ends use it: the
// picture kept from frame to frame, redone only where the record says, against the whole
// rendered afresh, after random writes through the video services and to the memory.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "pc/machine.hpp"
#include "pc/render.hpp"
#include "pc/tests/picture_checks.hpp"

namespace {

using pc::testing::first_difference;
using pc::testing::full_picture;


std::uint32_t pack(pc::Rgb c) {
  return (static_cast<std::uint32_t>(c.r) << 16) | (static_cast<std::uint32_t>(c.g) << 8) | c.b;
}

// What the changed rows of an update claim: every line that differs from the picture
// before it is among them.
bool changed_rows_cover(const pc::Image& before, const pc::KeptPicture& kept) {
  const pc::Image& after = kept.image();
  if (before.width != after.width) return true;  // a new size: all of it is new
  for (int y = 0; y < after.height; ++y) {
    for (int x = 0; x < after.width; ++x) {
      if (!(before.at(x, y) == after.at(x, y)) &&
          !kept.changed_rows()[static_cast<std::size_t>(y)])
        return false;
    }
  }
  return true;
}

// A number in [low, high].
int between(std::mt19937_64& random, int low, int high) {
  return low + static_cast<int>(random() % static_cast<std::uint64_t>(high - low + 1));
}

// One random change of the display: a character, a scroll, a line of pixels as a box's side
// writes them, colours, the cursor, now and then a new mode.
void random_change(std::mt19937_64& random, pc::Machine& machine) {
  pc::VideoBios& video = machine.video();
  pc::ColorGraphicsAdapter& adapter = machine.adapter();
  const auto row = [&] { return between(random, 0, 24); };
  const auto column = [&] { return between(random, 0, adapter.text_columns() - 1); };
  const auto byte = [&] { return static_cast<std::uint8_t>(between(random, 0, 255)); };
  switch (between(random, 0, 11)) {
    case 0:
    case 1:
    case 2:
      video.set_cursor_position(row(), column());
      video.write_char(byte(), byte());
      return;
    case 3:
      video.scroll_up(between(random, 0, 5), row(), column(), row(), column(), byte());
      return;
    case 4:
    case 5: {
      if (!adapter.is_four_color_graphics()) return;
      // A side of a box: a run across one scan line, or down a column of them.
      const int x = between(random, 0, 319), y = between(random, 0, 199);
      const int length = between(random, 1, 120);
      const auto value = static_cast<std::uint8_t>(between(random, 0, 3));
      const bool across = between(random, 0, 1) == 0;
      const int last_y = across ? y : std::min(199, y + length - 1);
      const auto memory = adapter.memory_for_write(y, last_y);
      for (int i = 0; i < length; ++i) {
        const int px = across ? x + i : x, py = across ? y : y + i;
        if (px > 319 || py > last_y) break;
        std::uint8_t& cell = memory[pc::ColorGraphicsAdapter::pixel_offset(px, py)];
        const int shift = 6 - 2 * (px % 4);
        cell = static_cast<std::uint8_t>((cell & ~(3 << shift)) | value << shift);
      }
      return;
    }
    case 6:
      video.set_color_palette(static_cast<std::uint8_t>(between(random, 0, 1)), byte());
      return;
    case 7:
      video.set_cursor_shape(static_cast<std::uint8_t>(between(random, 0, 63)),
                             static_cast<std::uint8_t>(between(random, 0, 31)));
      return;
    case 8:
    case 9:
      video.set_cursor_position(row(), column());
      return;
    case 10:
      if (between(random, 0, 3) == 0) video.set_mode(static_cast<std::uint8_t>(between(random, 0, 7)));
      return;
    default:
      return;  // a frame with nothing new
  }
}

TEST(KeptPicture, EqualsTheFullPictureAfterRandomWrites) {
  // On the default monitor, and on the composite ones that decode every line's dots.
  const pc::Monitor monitors[] = {
      pc::Monitor(), pc::Monitor(pc::MonitorKind::composite, pc::CardRevision::old_card),
      pc::Monitor(pc::MonitorKind::amber, pc::CardRevision::new_card)};
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    const pc::Monitor& monitor = monitors[seed % 3];
    std::mt19937_64 random(seed);
    pc::Machine machine(4);
    // From the four-colour graphics mode; the video services change the adapter beneath.
    machine.video().set_mode(4);
    pc::KeptPicture kept;
    kept.set_monitor(monitor);
    // As the window keeps it: in pixels of its own, by default 0x00RRGGBB.
    pc::BasicKeptPicture<std::uint32_t> packed;
    packed.set_monitor(monitor);
    for (int frame = 0; frame < 200; ++frame) {
      const int changes = between(random, 0, 4);
      for (int i = 0; i < changes; ++i) random_change(random, machine);
      const bool with_cursor = between(random, 0, 2) != 0;
      const pc::Image before = kept.image();
      kept.update(machine.adapter(), with_cursor);
      packed.update(machine.adapter(), with_cursor);
      const pc::Image full = full_picture(machine.adapter(), with_cursor, monitor);
      const auto differs = first_difference(kept.image(), full);
      ASSERT_FALSE(differs) << "seed " << seed << ", frame " << frame << ": scan line "
                            << *differs << " in mode " << int{machine.adapter().mode()};
      ASSERT_TRUE(changed_rows_cover(before, kept)) << "seed " << seed << ", frame " << frame;
      const auto& own = packed.image().pixels;
      ASSERT_TRUE(own.size() == full.pixels.size() &&
                  std::equal(own.begin(), own.end(), full.pixels.begin(),
                             [](std::uint32_t a, pc::Rgb b) { return a == pack(b); }))
          << "seed " << seed << ", frame " << frame << ": in the window's own pixels";
    }
  }
}

TEST(KeptPicture, AnotherAdapterIsRedoneWhole) {
  // Two adapters at the same generation with different pictures: what was kept of one
  // says nothing about the other.
  pc::ColorGraphicsAdapter first;
  pc::ColorGraphicsAdapter second;
  first.set_mode_register(4);
  second.set_mode_register(4);
  second.memory_for_write(10, 10)[pc::ColorGraphicsAdapter::pixel_offset(0, 10)] = 0xFF;
  first.memory_for_write(0, 0);
  ASSERT_EQ(first.generation(), second.generation());
  pc::KeptPicture kept;
  kept.update(first, false);
  EXPECT_TRUE(kept.update(second, false));
  EXPECT_FALSE(first_difference(kept.image(), pc::render_picture(second)));
  const pc::ColorGraphicsAdapter copy = second;
  EXPECT_FALSE(kept.is_current(copy, false));
}

}  // namespace
