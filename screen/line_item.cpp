#include "screen/line_item.hpp"

#include <cstddef>

namespace screen {
namespace {

// Only the blank itself (code 32) is skipped around an item; other control characters are
// part of the text.
constexpr char blank = ' ';
constexpr char quote = '"';
constexpr char comma = ',';

}  // namespace

std::optional<std::string> read_item(std::string_view line) {
  const std::size_t start = line.find_first_not_of(blank);
  if (start == std::string_view::npos) return std::string();

  std::string_view item;
  std::string_view rest;
  if (line[start] == quote) {
    // Everything up to the closing quote, commas and blanks included; without one, the rest
    // of the line.
    const std::string_view quoted = line.substr(start + 1);
    const std::size_t close = quoted.find(quote);
    item = quoted.substr(0, close);
    if (close != std::string_view::npos) rest = quoted.substr(close + 1);
  } else {
    // Up to the first comma; a quote further on is an ordinary character.
    const std::string_view unquoted = line.substr(start);
    const std::size_t end = unquoted.find(comma);
    item = unquoted.substr(0, end);
    if (end != std::string_view::npos) rest = unquoted.substr(end);
    // start points at a non-blank, so item holds one unless it is empty (a leading comma).
    item = item.substr(0, item.find_last_not_of(blank) + 1);
  }

  if (rest.find_first_not_of(blank) != std::string_view::npos) return std::nullopt;
  return std::string(item);
}

}  // namespace screen
