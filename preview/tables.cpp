/*
 * Parses numbers on demand, keeping a line index and an offset between reads.
 */
#include "preview/tables.hpp"

#include <cassert>
#include <charconv>

namespace preview {

bool NumberStream::at_end() const {
  // Works on copies, so asking moves nothing; trailing empty lines count as the end.
  std::size_t line = line_;
  std::size_t at = at_;
  while (line < lines_.size() && at >= lines_[line].size()) {
    ++line;
    at = 0;
  }
  return line == lines_.size();
}

std::int16_t NumberStream::read() {
  while (line_ < lines_.size() && at_ >= lines_[line_].size()) {
    ++line_;
    at_ = 0;
  }
  assert(line_ < lines_.size() && "the tables hold every number the tool reads");
  const std::string_view line = lines_[line_];
  std::int16_t value = 0;
  const auto [stop, error] = std::from_chars(line.data() + at_, line.data() + line.size(), value);
  assert(error == std::errc{});
  at_ = static_cast<std::size_t>(stop - line.data());
  // from_chars would fail on a comma: after 56 in "56,119", at_ steps from 2 to 3.
  if (at_ < line.size() && line[at_] == ',') ++at_;
  return value;
}

}  // namespace preview
