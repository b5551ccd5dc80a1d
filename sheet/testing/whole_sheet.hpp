#pragma once

#include "pc/render.hpp"
#include "sheet/contact_sheet.hpp"

namespace sheet {

// The sheet drawn whole as an RGB image, the simplest way: each of its items in turn, every
// tile scaled whole from its screen. What the file the program writes is held against.
pc::Image draw_whole_sheet(const ContactSheet& sheet, int scale,
                           SheetLayout layout = SheetLayout::wide);

}  // namespace sheet
