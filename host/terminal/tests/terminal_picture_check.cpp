// Holds a real terminal's screen against the headless picture, for the tests that run the
// tool in xterm, mlterm and kitty under Xvfb.
//   terminal_picture_check --winsize FILE
//       (run in the terminal) writes its size: columns rows width_px height_px
//   terminal_picture_check SHOT.ppm PICTURE.ppm WINSIZE BORDER LARGEST_W LARGEST_H TOLERANCE
//                          [MARGIN_PX]
//       finds the image of PICTURE (the headless 320 x 200 screenshot) in SHOT (the screen)
//       where the front-end places it for a terminal of WINSIZE, and checks it: whole
//       cells, the picture's pixels as sharp blocks (a pixel where two blocks meet may be
//       anything between them), and the cells around it in the BORDER colour (RRGGBB);
//       colours within TOLERANCE. With MARGIN_PX, the terminal's own margin of that many
//       pixels left of and above its cells in the BORDER colour too (the terminal takes
//       its background from the front-end). Exit status 0 when all holds.

#include <sys/ioctl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "host/terminal/painter.hpp"
#include "host/picture/layout.hpp"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* at(int x, int y) const {
    return &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)) * 3];
  }
};

// A binary PPM as ImageMagick writes it.
bool read_ppm(const char* path, Picture& picture) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int depth = 0;
  in >> magic >> picture.width >> picture.height >> depth;
  in.get();
  if (magic != "P6" || depth != 255 || picture.width <= 0 || picture.height <= 0) return false;
  picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
  in.read(reinterpret_cast<char*>(picture.rgb.data()), static_cast<std::streamsize>(picture.rgb.size()));
  return static_cast<bool>(in);
}

bool near(int a, int b, int tolerance) {
  return std::abs(a - b) <= tolerance;
}

bool between(int v, int a, int b, int tolerance) {
  return v >= std::min(a, b) - tolerance && v <= std::max(a, b) + tolerance;
}

struct Check {
  long mismatches = 0;
  long border_mismatches = 0;
};

Check check_at(const Picture& shot, const Picture& picture, const host::terminal::ImageBox& box,
               int left, int top, const unsigned char* border, int tolerance, int room_w,
               int room_h, bool quick) {
  const auto columns = host::picture::sharp_taps(picture.width, box.picture_width_px);
  const auto rows = host::picture::sharp_taps(picture.height, box.picture_height_px);
  Check check;
  const int step = quick ? 7 : 1;
  for (int y = 0; y < box.height_px; y += step) {
    for (int x = 0; x < box.width_px; x += step) {
      const unsigned char* seen = shot.at(left + x, top + y);
      const int px = x - box.picture_x, py = y - box.picture_y;
      bool fine = true;
      if (px < 0 || py < 0 || px >= box.picture_width_px || py >= box.picture_height_px) {
        for (int c = 0; c < 3; ++c) fine = fine && near(seen[c], border[c], tolerance);
      } else {
        const auto& tx = columns[static_cast<std::size_t>(px)];
        const auto& ty = rows[static_cast<std::size_t>(py)];
        // Every colour the pixel may show lies between the source pixels its taps read.
        for (int c = 0; c < 3; ++c) {
          const int a = picture.at(tx.first, ty.first)[c], b = picture.at(tx.second, ty.first)[c],
                    d = picture.at(tx.first, ty.second)[c], e = picture.at(tx.second, ty.second)[c];
          fine = fine && between(seen[c], std::min({a, b, d, e}), std::max({a, b, d, e}), tolerance);
        }
      }
      if (!fine) ++check.mismatches;
    }
  }
  if (quick) return check;
  // One cell's width and height beyond the image, where the terminal has cells.
  for (int y = -box.cell_height_px; y < box.height_px + box.cell_height_px; ++y) {
    for (int x = -box.cell_width_px; x < box.width_px + box.cell_width_px; ++x) {
      if (x >= 0 && y >= 0 && x < box.width_px && y < box.height_px) continue;
      const int sx = left + x, sy = top + y;
      const int cell_x = box.column * box.cell_width_px + x, cell_y = box.row * box.cell_height_px + y;
      if (cell_x < 0 || cell_y < 0 || cell_x >= room_w || cell_y >= room_h) continue;
      if (sx < 0 || sy < 0 || sx >= shot.width || sy >= shot.height) continue;
      const unsigned char* seen = shot.at(sx, sy);
      for (int c = 0; c < 3; ++c) {
        if (!near(seen[c], border[c], tolerance)) {
          ++check.border_mismatches;
          break;
        }
      }
    }
  }
  return check;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--winsize") {
    winsize size{};
    if (::ioctl(1, TIOCGWINSZ, &size) != 0) return 1;
    std::ofstream(argv[2]) << size.ws_col << ' ' << size.ws_row << ' ' << size.ws_xpixel << ' '
                           << size.ws_ypixel << '\n';
    return 0;
  }
  if (argc != 8 && argc != 9) {
    std::cerr << "usage: terminal_picture_check SHOT.ppm PICTURE.ppm WINSIZE BORDER LARGEST_W "
                 "LARGEST_H TOLERANCE [MARGIN_PX]\n";
    return 2;
  }
  Picture shot, picture;
  if (!read_ppm(argv[1], shot) || !read_ppm(argv[2], picture)) {
    std::cerr << "cannot read the pictures\n";
    return 2;
  }
  int columns = 0, rows = 0, width_px = 0, height_px = 0;
  std::ifstream(argv[3]) >> columns >> rows >> width_px >> height_px;
  if (columns <= 0 || rows <= 0 || width_px <= 0 || height_px <= 0) {
    std::cerr << "the terminal tells no size in pixels\n";
    return 2;
  }
  const unsigned long border_rgb = std::strtoul(argv[4], nullptr, 16);
  const unsigned char border[3] = {static_cast<unsigned char>(border_rgb >> 16),
                                   static_cast<unsigned char>(border_rgb >> 8),
                                   static_cast<unsigned char>(border_rgb)};
  const int tolerance = std::atoi(argv[7]);
  const host::terminal::TerminalGeometry geometry{columns, rows, width_px, height_px};
  const int cell_w = width_px / columns, cell_h = height_px / rows;
  const host::terminal::ImageBox box =
      host::terminal::image_box(geometry, cell_w, cell_h, std::atoi(argv[5]), std::atoi(argv[6]));
  // The terminal's cells start a few pixels in (its inner border): found where the image
  // matches.
  long best = -1;
  int best_x = 0, best_y = 0;
  for (int oy = 0; oy <= 40; ++oy) {
    for (int ox = 0; ox <= 40; ++ox) {
      const int left = ox + box.column * cell_w, top = oy + box.row * cell_h;
      if (left + box.width_px > shot.width || top + box.height_px > shot.height) continue;
      const Check quick = check_at(shot, picture, box, left, top, border, tolerance, 0, 0, true);
      if (best < 0 || quick.mismatches < best) {
        best = quick.mismatches;
        best_x = ox;
        best_y = oy;
      }
    }
  }
  if (best < 0) {
    std::cerr << "the screen is smaller than the image\n";
    return 1;
  }
  const Check whole =
      check_at(shot, picture, box, best_x + box.column * cell_w, best_y + box.row * cell_h, border,
               tolerance, columns * cell_w, rows * cell_h, false);
  // The terminal's margin beside and above its cells.
  const int margin = argc == 9 ? std::atoi(argv[8]) : 0;
  long margin_mismatches = 0;
  for (int y = best_y - margin; y < best_y + rows * cell_h; ++y) {
    for (int x = best_x - margin; x < best_x + columns * cell_w; ++x) {
      if ((x >= best_x && y >= best_y) || x < 0 || y < 0 || x >= shot.width || y >= shot.height)
        continue;
      const unsigned char* seen = shot.at(x, y);
      for (int c = 0; c < 3; ++c) {
        if (!near(seen[c], border[c], tolerance)) {
          ++margin_mismatches;
          break;
        }
      }
    }
  }
  if (margin > 0 && margin_mismatches > 0) {
    std::cout << margin_mismatches << " pixels of the terminal's margin are not the border's\n";
    return 1;
  }
  std::cout << "image " << box.width_px << " x " << box.height_px << " on " << box.columns << " x "
            << box.rows << " cells of " << cell_w << " x " << cell_h << ", picture "
            << box.picture_width_px << " x " << box.picture_height_px << ", cells from "
            << best_x << "," << best_y << ": " << whole.mismatches << " pixels differ, "
            << whole.border_mismatches << " around it\n";
  return whole.mismatches == 0 && whole.border_mismatches == 0 ? 0 : 1;
}
