#pragma once

#include <string>

#include "pc/render.hpp"

namespace host::terminal {

// The picture as a sixel image of `width_px` x `height_px` (scaled with sharp pixels, in
// the sixteen colours), to be written at the cursor: the rows from `first_row_px` on, as
// many as `rows_px`, so that a strip of it can be sent again alone.
std::string encode_sixel_picture(const pc::Image& picture, int width_px, int height_px,
                                 int first_row_px, int rows_px);

// The picture in the kitty graphics protocol (compressed RGB), shown scaled over
// `columns` x `rows` cells from the cursor, which stays where it is. Sending it again
// replaces the image shown before.
std::string encode_kitty_picture(const pc::Image& picture, int columns, int rows);

// Removes the kitty image again, for the text screens and the end of the run.
std::string_view kitty_delete_picture();

}  // namespace host::terminal
