// Feeds arbitrary bytes to the line item reader and the number conversions and checks the
// properties every result must have.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "screen/line_item.hpp"
#include "screen/number.hpp"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void check_number(std::string_view text) {
  const std::optional<double> number = screen::checked_to_number(text);
  if (!number) return;
  const double magnitude = std::fabs(*number);
  check(std::isfinite(*number));
  check(magnitude < 0x1p127);
  // Anything smaller in size reads as 0, and 0 is never negative.
  check(magnitude >= 0x1p-128 || (*number == 0.0 && !std::signbit(*number)));

  const std::optional<std::int16_t> integer = screen::checked_to_integer(*number);
  if (integer) {
    check(std::fabs(*number - *integer) <= 0.5);
  } else {
    check(std::fabs(*number) >= 32767.5);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);

  check_number(line);

  const std::optional<std::string> item = screen::read_item(line);
  if (item) {
    check(item->size() <= line.size());
    // The item is a piece of the line, taken whole.
    check(line.find(*item) != std::string_view::npos);
    check_number(*item);
  }
  return 0;
}
