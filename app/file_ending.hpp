#pragma once

#include <string_view>

namespace app {

// Whether a file's path ends in `ending` (given in lower case, as ".json"), in any case:
// the options and the palette file tell a file's format by it.
inline bool has_file_ending(std::string_view path, std::string_view ending) {
  if (path.size() < ending.size()) return false;
  const std::string_view tail = path.substr(path.size() - ending.size());
  for (std::size_t i = 0; i < ending.size(); ++i) {
    const char c = tail[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != ending[i]) return false;
  }
  return true;
}

}  // namespace app
