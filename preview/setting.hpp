#pragma once

#include <string>

namespace preview {

// The setting the tool's three fields hold: background 0-15, palette 0-1, domino colour
// 1-3; all 0 until start-up has set them.
struct Setting {
  int background = 0;
  int palette = 0;
  int domino_color = 0;
  friend bool operator==(const Setting&, const Setting&) = default;
};

// Whether each value lies in its field's range, as the tool takes it.
bool in_range(const Setting& setting);

// The keys that enter the setting at the command prompt, as the characters they type: R,
// then each value in decimal followed by Enter (code 13).
std::string entry_characters(const Setting& setting);

}  // namespace preview
