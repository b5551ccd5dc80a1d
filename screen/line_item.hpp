#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace screen {

// The item of a typed line: leading blanks skipped; a double quote takes the text up to the
// next double quote (or the end of the line) unchanged; otherwise the text up to the first
// comma or the end, trailing blanks removed. std::nullopt when anything but blanks follows
// the item (the line is then rejected with "?Redo from start").
std::optional<std::string> read_item(std::string_view line);

}  // namespace screen
