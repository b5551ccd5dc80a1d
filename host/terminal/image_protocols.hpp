#pragma once

#include <string>
#include <vector>

#include "pc/render.hpp"

namespace host::terminal {

// An image as sixels, to be written at the cursor: the rows from `first_row_px` on, as
// many as `rows_px`, so that a strip of it can be sent again alone. `colors` holds every
// colour of the image (at most 256), one colour register each; without them each pixel
// takes the nearest of the sixteen colours.
std::string encode_sixel_image(const pc::Image& image, int first_row_px, int rows_px,
                               const std::vector<pc::Rgb>& colors);

// The kitty image that holds the whole picture; a strip of it sent again over one cell
// row is an image of its own, numbered from kKittyStripImageId on by its row, above it.
inline constexpr int kKittyPictureImageId = 1;
inline constexpr int kKittyStripImageId = 1000;

// Where and how a kitty image is shown: scaled over `columns` x `rows` cells from the
// cursor (at its own pixel size where those are 0), `x_offset_px` across and `y_offset_px`
// down in the cursor's cell, as image `image_id` at `z_index`.
struct KittyPlacement {
  int columns = 0, rows = 0;
  int image_id = kKittyPictureImageId;
  int z_index = 0;
  int y_offset_px = 0;
  int x_offset_px = 0;
};
// The most strips sent over the kitty image before it is sent whole again, so that the
// terminal keeps few images.
inline constexpr int kMostKittyStrips = 64;

// An image in the kitty graphics protocol (compressed RGB), shown as `placement` says from
// the cursor, which stays where it is. Sending an image of the same number again
// replaces it.
std::string encode_kitty_picture(const pc::Image& picture, const KittyPlacement& placement);

// Removes a kitty image again, for the text screens and the end of the run.
std::string kitty_delete_picture(int image_id = kKittyPictureImageId);

}  // namespace host::terminal
