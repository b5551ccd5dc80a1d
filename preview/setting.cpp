/*
 * Range-checks a setting and spells it as prompt keystrokes.
 */
#include "preview/setting.hpp"

namespace preview {

bool in_range(const Setting& setting) {
  // A default Setting fails, as its domino colour 0 is below 1.
  return setting.background >= 0 && setting.background <= 15 && setting.palette >= 0 &&
         setting.palette <= 1 && setting.domino_color >= 1 && setting.domino_color <= 3;
}

std::string entry_characters(const Setting& setting) {
  std::string keys = "R";
  // Order follows the panel's fields: 15, 0, 2 gives "R15\r0\r2\r".
  for (const int value : {setting.background, setting.palette, setting.domino_color})
    keys += std::to_string(value) + '\r';
  return keys;
}

}  // namespace preview
