/*
 * Reads the adapter's display back as one string per row, cell by cell, leaving to
 * pc::shown_character the question of which character a cell holds.
 */
#include "host/web/screen_text.hpp"

#include "pc/screen_text.hpp"

namespace host::web {

std::vector<std::string> screen_text(const pc::ColorGraphicsAdapter& adapter) {
  std::vector<std::string> rows;
  // The two-colour mode shows no text that the tool writes.
  if (adapter.is_graphics() && !adapter.is_four_color_graphics()) {
    return std::vector<std::string>(pc::ColorGraphicsAdapter::kRows);
  }
  for (int row = 0; row < pc::ColorGraphicsAdapter::kRows; ++row) {
    std::string line;
    for (int column = 0; column < adapter.text_columns(); ++column) {
      const auto code = pc::shown_character(adapter, row, column);
      line += code && *code >= ' ' && *code <= '~' ? static_cast<char>(*code) : ' ';
    }
    // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line
    // is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    rows.push_back(std::move(line));
  }
  return rows;
}

}  // namespace host::web
