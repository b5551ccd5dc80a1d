#pragma once

#include "pc/render.hpp"

namespace host::picture {

// The picture as the window shows it, without the border: stretched to the 4:3 shape of
// the tube at `scale` x 320 by `scale` x 240 pixels (scale at least 1), with the window's
// sharp scaling, so every display pixel is a solid block and only where two blocks meet may
// one row or column of pixels blend them.
pc::Image scale_picture(const pc::Image& picture, int scale);

}  // namespace host::picture
