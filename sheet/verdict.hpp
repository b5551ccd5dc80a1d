#pragma once

#include <optional>
#include <string>

#include "sheet/contact_sheet.hpp"

namespace sheet {

// The grade with the figures it goes by: "readable: text 7.5, dominoes 7.5".
std::string grade_text(const SheetRecord& record);
// The same contrasts measured on the picture as shown: "shown: text 7.5, dominoes 3.4".
std::string shown_text(const SheetRecord& record);
// APCA's Lc of the text and the dominoes as shown: "APCA Lc: text 62, dominoes 48".
std::string apca_text(const SheetRecord& record);
// When the text or the dominoes lose more than kLostMark percent of their lines on the
// monitor, the figures: "lines lost: dominoes 16%"; else nothing.
std::optional<std::string> lost_text(const SheetRecord& record);

// The verdict on one line, as the live views show it: the setting, the monitor, the grade
// with each ratio beside its Lc, and the lines lost where they are marked:
// "8,1,3 on RGBI: readable (text 7.5 Lc 103, dominoes 7.5 Lc 103)".
std::string verdict_line(const SheetRecord& record);

}  // namespace sheet
