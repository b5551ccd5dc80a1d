// The raising forms of the number conversions.

#include "screen/number.hpp"
#include "screen/screen.hpp"

namespace screen {

// Each conversion runs its checked form and turns an empty result into an overflow error, which
// ends the run, so the dereference always finds a value.
double Screen::to_number(std::string_view text, Where where) {
  const auto value = checked_to_number(text);
  if (!value) raise_error(ErrorCode::overflow, where);
  return *value;
}

std::int16_t Screen::to_integer(double value, Where where) {
  const auto integer = checked_to_integer(value);
  if (!integer) raise_error(ErrorCode::overflow, where);
  return *integer;
}

}  // namespace screen
