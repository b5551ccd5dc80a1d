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

// The picture in the kitty graphics protocol (compressed RGB), shown scaled over
// `columns` x `rows` cells from the cursor, which stays where it is. Sending it again
// replaces the image shown before.
std::string encode_kitty_picture(const pc::Image& picture, int columns, int rows);

// Removes the kitty image again, for the text screens and the end of the run.
std::string_view kitty_delete_picture();

}  // namespace host::terminal
