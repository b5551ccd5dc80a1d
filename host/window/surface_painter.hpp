#pragma once

#include <SDL_rect.h>
#include <SDL_surface.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "host/picture/layout.hpp"
#include "pc/adapter.hpp"
#include "pc/monitor.hpp"
#include "pc/render.hpp"

namespace host::window {

// What one paint did to the surface.
struct Painted {
  bool whole = false;            // all of it was painted
  std::optional<SDL_Rect> band;  // else the band of rows painted, if any
};

// Paints the display into an SDL surface as a PC monitor shows it: the picture in the 4:3
// shape of the tube with sharp pixels, the border colour around it, black beyond, as large
// as the surface allows and centred.
//
// The picture is kept from paint to paint in the surface's own pixels, so that only the
// scan lines that changed are rendered, compared and converted again, and of those only
// the ones that differ are scaled into the surface: a typed character costs a band of it.
class SurfacePainter {
 public:
  // Whether the surface already shows the display as it is now.
  bool is_current(const pc::ColorGraphicsAdapter& adapter, bool with_cursor) const {
    return picture_.is_current(adapter, with_cursor);
  }
  // Paints the display on `monitor`, with its cursor or without, into `surface`, which the
  // caller has locked where it must be. `whole` paints all of the surface (a new or resized
  // one, or one whose pixels were lost); so does a new layout, border or picture width.
  Painted paint(SDL_Surface& surface, const pc::ColorGraphicsAdapter& adapter,
                const pc::Monitor& monitor, bool with_cursor, bool whole);
  // Where the last paint put the monitor's face.
  const picture::ScreenLayout& layout() const { return last_layout_; }

 private:
  void paint_frame(SDL_Surface& surface, pc::Rgb border, const picture::ScreenLayout& layout);
  // Paints the output rows that show the picture's changed lines; returns the band of the
  // surface painted, if any.
  std::optional<SDL_Rect> paint_picture(SDL_Surface& surface, const picture::Rect& area);

  // The picture as shown (cursor included) in the surface's own pixels.
  pc::BasicKeptPicture<std::uint32_t> picture_;
  bool packed_in_place_ = false;
  pc::Rgb last_border_{};
  picture::ScreenLayout last_layout_;
  std::vector<picture::Tap> column_taps_, row_taps_;
  int taps_width_ = 0;
  picture::Rect taps_picture_;
  std::vector<std::uint32_t> row_;
};

}  // namespace host::window
