#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace preview {

// The board's tables as the tool carries them: x then y of the 17 positions, then left
// then right pips of the 11 dominoes, comma-separated, read as one stream.
inline constexpr std::string_view kTableLines[] = {
    "56,119,84,119,112,119,56,134,84,134,112,134,56,149,84,149,112,149,56,164,84,164,112,164,56,"
    "179,84,179,112,179,28,119,28,134",
    "3,3,6,6,3,6,0,3,1,6,0,2,0,5,0,1,0,6,5,6,2,3",
};

// Reads comma-separated integers from lines, one after another: a comma separates two
// numbers, and the end of a line leads straight on to the next line.
class NumberStream {
 public:
  explicit NumberStream(std::span<const std::string_view> lines) : lines_(lines) {}

  // The next number; the tool reads exactly as many as the lines hold.
  std::int16_t read();
  bool at_end() const;

 private:
  std::span<const std::string_view> lines_;
  std::size_t line_ = 0;
  std::size_t at_ = 0;
};

}  // namespace preview
