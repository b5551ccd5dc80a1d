#pragma once

#include <optional>
#include <string>

#include "sheet/contact_sheet.hpp"

namespace sheet {

// A number to `places` decimals (0 to 3), as printf's "%.*f" writes it: the exact value
// rounded half to even, a minus sign on a negative one even where it rounds to 0 ("-0").
std::string fixed_text(double value, int places);

// The grade with the figures it goes by: "readable: text 7.5, dominoes 7.5".
std::string grade_text(const SheetRecord& record);
// The same contrasts measured on the picture as shown: "shown: text 7.5, dominoes 3.4".
std::string shown_text(const SheetRecord& record);
// APCA's Lc of the text and the dominoes as shown: "APCA Lc: text 62, dominoes 48".
std::string apca_text(const SheetRecord& record);
// When the text or the dominoes lose more than kLostMark percent of their lines on the
// monitor, the figures: "lines lost: dominoes 16%"; else nothing.
std::optional<std::string> lost_text(const SheetRecord& record);

// The verdict on one line, as the live views show it: the setting, the monitor (with its
// knobs where they are turned: "on composite, new card (hue 30)"), the grade
// with each ratio beside its Lc, and the lines lost where they are marked:
// "8,1,3 on RGBI: readable (text 7.5 Lc 103, dominoes 7.5 Lc 103)".
std::string verdict_line(const SheetRecord& record);

// The colours of pixel values 0 to 3 as the record's monitor shows them for solid areas:
// "#555555 #55FFFF #FF55FF #FFFFFF".
std::string colors_text(const SheetRecord& record);

// The verdict on the setting that a running tool holds, on the monitor that shows it: the
// tool's board for the setting is made once a setting, the record once a monitor, so that
// asking at every key costs nothing while neither changes.
class LiveVerdict {
 public:
  // Nothing for values that are not a setting (before start-up has set one).
  const SheetRecord* record(const Setting& setting, const pc::Monitor& monitor);
  // The record's verdict_line, or empty.
  const std::string& line(const Setting& setting, const pc::Monitor& monitor);

 private:
  std::optional<Setting> board_setting_;
  BoardScreen board_;
  std::optional<SheetRecord> record_;
  std::string line_;  // the record's
};

}  // namespace sheet
