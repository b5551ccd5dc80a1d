// The window's painter on software surfaces: no display needed.

#include "host/window/surface_painter.hpp"

#include <SDL.h>

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/headless_session.hpp"
#include "host/picture/scaled_picture.hpp"

namespace host::window {
namespace {

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

Surface make_surface(int w, int h, Uint32 format) {
  return Surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, SDL_BITSPERPIXEL(format), format),
                 &SDL_FreeSurface);
}

Uint32 pixel_at(const SDL_Surface& surface, int x, int y) {
  const auto* at = static_cast<const std::uint8_t*>(surface.pixels) + y * surface.pitch +
                   x * surface.format->BytesPerPixel;
  Uint32 pixel = 0;
  std::memcpy(&pixel, at, surface.format->BytesPerPixel);
  return pixel;
}

Uint32 mapped(const SDL_Surface& surface, pc::Rgb c) {
  return SDL_MapRGB(surface.format, c.r, c.g, c.b);
}

// The first pixel of `surface` that differs from what the window must show of `adapter`
// on `monitor`: the picture as the screenshot at `scale` has it, the border around it,
// black beyond; empty when there is none.
std::string first_difference(const SDL_Surface& surface, const pc::ColorGraphicsAdapter& adapter,
                             const pc::Monitor& monitor, int scale) {
  const picture::ScreenLayout layout = picture::layout_screen(surface.w, surface.h);
  if (layout.picture.w != picture::kPictureUnitsWide * scale ||
      layout.picture.h != picture::kPictureUnitsHigh * scale) {
    return "the picture is not at scale " + std::to_string(scale);
  }
  const pc::Image expected = picture::scale_picture(pc::render_picture(adapter, monitor), scale);
  const Uint32 border = mapped(surface, pc::border_color(adapter, monitor));
  const Uint32 black = mapped(surface, {0, 0, 0});
  const auto inside = [](const picture::Rect& r, int x, int y) {
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
  };
  for (int y = 0; y < surface.h; ++y) {
    for (int x = 0; x < surface.w; ++x) {
      Uint32 want = black;
      if (inside(layout.picture, x, y)) {
        want = mapped(surface, expected.pixels[static_cast<std::size_t>(y - layout.picture.y) *
                                                   expected.width +
                                               (x - layout.picture.x)]);
      } else if (inside(layout.frame, x, y)) {
        want = border;
      }
      if (pixel_at(surface, x, y) != want) {
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
               std::to_string(pixel_at(surface, x, y)) + ", not " + std::to_string(want);
      }
    }
  }
  return "";
}

std::unique_ptr<pc::ColorGraphicsAdapter> screen_after(const char* keys) {
  return app::run_headless_session(host::KeyScript(keys), 3, app::ToneRecord::off).adapter;
}

const struct {
  const char* what;
  Uint32 format;
} kFormats[] = {
    {"ARGB8888", SDL_PIXELFORMAT_ARGB8888},  // the usual X11 surface, blended in place
    {"ABGR8888", SDL_PIXELFORMAT_ABGR8888},  // channels the other way round, in place
    {"RGB565", SDL_PIXELFORMAT_RGB565},      // converted pixel by pixel
};

// Whatever the surface's pixels, its size or the monitor, the window shows the picture
// that the screenshot at the same scale holds, in the border colour, black beyond.
TEST(SurfacePainter, PaintsThePictureOfTheScreenshotInItsBorderAndBlackBeyond) {
  const auto board = screen_after("");
  const auto help = screen_after("H");
  const struct {
    const char* what;
    const pc::ColorGraphicsAdapter& adapter;
    pc::Monitor monitor;
    int w, h, scale;
  } cases[] = {
      {"the board at scale 2", *board, {}, 704, 528, 2},
      {"the board, wider than the frame", *board, {}, 3 * 352 + 101, 3 * 264, 3},
      {"the board, taller than the frame", *board, {}, 352, 264 + 40, 1},
      {"the help page, a text mode", *help, {}, 704, 528, 2},
      {"the board on a composite monitor", *board, pc::Monitor(pc::MonitorKind::composite),
       704, 528, 2},
  };
  for (const auto& format : kFormats) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", " + format.what);
      const Surface surface = make_surface(c.w, c.h, format.format);
      ASSERT_NE(surface, nullptr) << SDL_GetError();
      SurfacePainter painter;
      const Painted painted = painter.paint(*surface, c.adapter, c.monitor, false, false);
      EXPECT_TRUE(painted.whole);
      EXPECT_EQ(first_difference(*surface, c.adapter, c.monitor, c.scale), "");
      EXPECT_TRUE(painter.is_current(c.adapter, false));
      EXPECT_FALSE(painter.is_current(c.adapter, true));
    }
  }
}

// After a change on a few scan lines only the output rows that show them are painted, and
// the surface is then what a fresh paint makes of the screen; a new border paints it all.
TEST(SurfacePainter, AChangeOfAFewLinesPaintsOnlyTheirBand) {
  for (const auto& format : kFormats) {
    SCOPED_TRACE(format.what);
    auto adapter = screen_after("");
    const Surface surface = make_surface(704, 528, format.format);
    const Surface fresh = make_surface(704, 528, format.format);
    SurfacePainter painter;
    painter.paint(*surface, *adapter, {}, false, false);
    EXPECT_FALSE(painter.paint(*surface, *adapter, {}, false, false).band) << "nothing changed";

    // Lines 101 and 102 drawn in colour 3.
    const auto memory = adapter->memory_for_write(101, 102);
    for (int x = 40; x < 280; ++x) {
      pc::ColorGraphicsAdapter::set_pixel(memory, x, 101, 3);
      pc::ColorGraphicsAdapter::set_pixel(memory, x, 102, 3);
    }
    EXPECT_FALSE(painter.is_current(*adapter, false));
    const Painted painted = painter.paint(*surface, *adapter, {}, false, false);
    EXPECT_FALSE(painted.whole);
    ASSERT_TRUE(painted.band);
    const picture::Rect area = painter.layout().picture;
    // 200 lines over 480 rows: lines 101 and 102 take rows 242.4 to 247.2, blended at
    // each end.
    EXPECT_EQ(painted.band->x, area.x);
    EXPECT_EQ(painted.band->w, area.w);
    EXPECT_EQ(painted.band->y, area.y + 242);
    EXPECT_EQ(painted.band->h, 6);
    EXPECT_EQ(first_difference(*surface, *adapter, {}, 2), "");

    // A new background: the border too.
    adapter->set_color_select(pc::ColorSelect{static_cast<std::uint8_t>(
        (adapter->color_select().value & 0xF0) | 4)});
    EXPECT_TRUE(painter.paint(*surface, *adapter, {}, false, false).whole);
    EXPECT_EQ(first_difference(*surface, *adapter, {}, 2), "");
    SurfacePainter other;
    other.paint(*fresh, *adapter, {}, false, false);
    EXPECT_EQ(std::memcmp(surface->pixels, fresh->pixels,
                          static_cast<std::size_t>(surface->pitch) * surface->h),
              0);
  }
}

// Asked to, the painter paints the whole surface again, whatever it held: a surface whose
// pixels were lost.
TEST(SurfacePainter, AWholePaintRestoresALostSurface) {
  const auto board = screen_after("");
  const Surface surface = make_surface(704, 528, SDL_PIXELFORMAT_ARGB8888);
  SurfacePainter painter;
  painter.paint(*surface, *board, {}, false, false);
  SDL_FillRect(surface.get(), nullptr, 0x12345678);
  EXPECT_FALSE(painter.paint(*surface, *board, {}, false, false).band);
  EXPECT_NE(first_difference(*surface, *board, {}, 2), "");
  EXPECT_TRUE(painter.paint(*surface, *board, {}, false, true).whole);
  EXPECT_EQ(first_difference(*surface, *board, {}, 2), "");
}

}  // namespace
}  // namespace host::window
