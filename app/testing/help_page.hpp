#pragma once

#include <array>
#include <string_view>

namespace app::testing {

// The help page as it must stand on the 80-column screen, rows 1 to 25, written out
// independently of the tool's own table.
inline constexpr std::array<std::string_view, 25> kHelpPage{
    "     The  background color may be any of the following:",
    "",
    "            0 - black           8  - gray",
    "            1 - blue            9  - light blue",
    "            2 - green           10 - light green",
    "            3 - cyan            11 - light cyan",
    "            4 - red             12 - light red",
    "            5 - magenta         13 - light magenta",
    "            6 - brown           14 - yellow",
    "            7 - white           15 - high intensity white",
    "",
    "     The 'palette' is a set  of  three  IBM-selected colors from which",
    "     the domino color must be chosen, and the 'domino color' merely ",
    "     specifies which of the pallette colors to use. (Some  combinations",
    "     result  in  totally illegible screens; pressing 'V' will restore ",
    "     the screen to visibility, though not in the selected colors.) ",
    "",
    "     The palettes are:",
    "           0 - green, red, brown        1 - cyan, magenta, white",
    "",
    "     There are not many pleasing combinations of colors available. This",
    "     program allows you to preview possible choices.",
    "",
    "",
    "Press any key to continue",
};

}  // namespace app::testing
