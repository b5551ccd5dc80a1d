/*
 * Paints a contact sheet into one image in memory. One geometry both sizes the image and places
 * the items, so boxes and canvas agree; boxes and characters go through a shared clipped fill,
 * while screens are copied pixel by pixel.
 */
#include "sheet/testing/whole_sheet.hpp"

#include <algorithm>
#include <cstddef>

#include "host/picture/scaled_picture.hpp"

namespace sheet {

pc::Image draw_whole_sheet(const ContactSheet& sheet, int scale, SheetLayout layout) {
  // An empty sheet has no first record to ask, so a default monitor stands in for the geometry.
  const SheetGeometry g = sheet_geometry(
      scale, layout, sheet.records.empty() ? pc::Monitor() : sheet.records[0].monitor);
  pc::Image image;
  image.width = g.width;
  image.height = g.height;
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  const auto fill = [&](const host::picture::Rect& rect, pc::Rgb color) {
    const int x0 = std::max(rect.x, 0), x1 = std::min(rect.x + rect.w, image.width);
    const int y0 = std::max(rect.y, 0), y1 = std::min(rect.y + rect.h, image.height);
    for (int y = y0; y < y1; ++y) {
      auto* row = &image.pixels[static_cast<std::size_t>(y) * image.width];
      std::fill(row + x0, row + x1, color);
    }
  };
  // The order counts: a later item overwrites what lies beneath it.
  for (const SheetItem& item : lay_out_contact_sheet(sheet, g)) {
    switch (item.kind) {
      case SheetItem::Kind::fill:
        fill(item.box, item.color);
        break;
      case SheetItem::Kind::glyph:
        for (int gy = 0; gy < 8; ++gy) {
          for (int gx = 0; gx < 8; ++gx) {
            // The top bit is the leftmost column: with k = 2, bit 0x10 of row 1 (gx = 3) fills a 2
            // x 2 square at box.x + 6, box.y + 2.
            if ((item.glyph[static_cast<std::size_t>(gy)] & (0x80 >> gx)) != 0) {
              fill({item.box.x + gx * item.k, item.box.y + gy * item.k, item.k, item.k},
                   item.color);
            }
          }
        }
        break;
      case SheetItem::Kind::tile: {
        const pc::Image scaled =
            host::picture::scale_picture(sheet.pictures[item.picture], g.scale);
        for (int row = 0; row < scaled.height; ++row) {
          const int y = item.box.y + row;
          // Rows and columns outside the image are skipped; the scaled picture, not the box's
          // size, sets the extent.
          if (y < 0 || y >= image.height) continue;
          for (int column = 0; column < scaled.width; ++column) {
            const int x = item.box.x + column;
            if (x < 0 || x >= image.width) continue;
            image.pixels[static_cast<std::size_t>(y) * image.width + x] = scaled.at(column, row);
          }
        }
        break;
      }
    }
  }
  return image;
}

}  // namespace sheet
