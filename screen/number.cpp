#include "screen/number.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <system_error>

namespace screen {
namespace {

// Digits go into the mantissa only while it is below this bound, which keeps
// mantissa * 10 + 9 inside 64 bits.
constexpr std::uint64_t mantissa_limit = 0x1999000000000000;
// Exponent digits beyond this value are read as this value.
constexpr std::int64_t exponent_limit = 32767;
constexpr std::int64_t max_scale = 38;
constexpr std::int64_t min_scale = -55;
// Results of this size or more overflow; results below min_magnitude read as 0.
constexpr double max_magnitude = 0x1p127;
constexpr double min_magnitude = 0x1p-128;
// What peek() gives past the last character; no byte has this value.
constexpr int end_of_text = -1;

// Walks the characters of a number, passing over blanks, tabs and line feeds wherever they
// stand.
class NumberReader {
 public:
  explicit NumberReader(std::string_view text) : text_(text) {}

  // The next character that counts, as a code 0-255 with letters in upper case, or
  // end_of_text. It is not taken.
  int peek() {
    while (pos_ < text_.size() && is_passed_over(text_[pos_]))
      ++pos_;
    if (pos_ == text_.size()) return end_of_text;
    const int code = static_cast<unsigned char>(text_[pos_]);
    return code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
  }

  // Takes the character that peek() gave.
  void take() { ++pos_; }

  // Takes the next character if it is code.
  bool take_if(int code) {
    if (peek() != code) return false;
    take();
    return true;
  }

 private:
  static bool is_passed_over(char c) { return c == ' ' || c == '\t' || c == '\n'; }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// The value of code as a digit of base (8, 10 or 16), or -1 when it is none.
int digit_value(int code, int base) {
  int value = -1;
  if (code >= '0' && code <= '9') {
    value = code - '0';
  } else if (code >= 'A' && code <= 'F') {
    value = code - 'A' + 10;
  }
  return value < base ? value : -1;
}

// A number as read, before it is rounded: (-1 if negative) * (mantissa + a fraction
// strictly between 0 and 1 if sticky) * 10^scale.
struct DecimalNumber {
  bool negative = false;
  std::uint64_t mantissa = 0;
  bool sticky = false;
  std::int64_t scale = 0;
};

// The "&", "&H" or "&O" integer after the "&" has been taken: its 16 bits as two's
// complement. std::nullopt when it needs more than 16 bits.
std::optional<DecimalNumber> read_based_integer(NumberReader& reader) {
  int base = 8;
  if (reader.take_if('H')) {
    base = 16;
  } else {
    reader.take_if('O');
  }
  std::uint32_t bits = 0;
  for (int digit; (digit = digit_value(reader.peek(), base)) >= 0; reader.take()) {
    bits = bits * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    if (bits > 0xFFFF) return std::nullopt;
  }
  const auto value = static_cast<std::int16_t>(static_cast<std::uint16_t>(bits));
  DecimalNumber number;
  number.negative = value < 0;
  number.mantissa = static_cast<std::uint64_t>(std::abs(static_cast<std::int32_t>(value)));
  return number;
}

// An optional sign, then digits with at most one point.
DecimalNumber read_decimal(NumberReader& reader) {
  DecimalNumber number;
  if (reader.take_if('-')) {
    number.negative = true;
  } else {
    reader.take_if('+');
  }
  bool after_point = false;
  for (;;) {
    const int code = reader.peek();
    if (const int digit = digit_value(code, 10); digit >= 0) {
      if (number.mantissa < mantissa_limit) {
        number.mantissa = number.mantissa * 10 + static_cast<std::uint64_t>(digit);
        if (after_point) --number.scale;
      } else {
        // The mantissa is full: the digit only moves the point (before it) or is dropped
        // (after it), and a non-zero one is remembered for the rounding.
        if (!after_point) ++number.scale;
        if (digit != 0) number.sticky = true;
      }
    } else if (code == '.' && !after_point) {
      after_point = true;
    } else {
      // A second point ends the number like any other character.
      return number;
    }
    reader.take();
  }
}

// A type mark, which ends the number, or a D/E exponent, which is added to the scale.
void read_type_mark_or_exponent(NumberReader& reader, DecimalNumber& number) {
  const int code = reader.peek();
  if (code == '%' || code == '#' || code == '!') {
    reader.take();
    return;
  }
  if (code != 'D' && code != 'E') return;
  reader.take();
  bool negative = false;
  if (reader.take_if('-')) {
    negative = true;
  } else {
    reader.take_if('+');
  }
  std::int64_t exponent = 0;
  for (int digit; (digit = digit_value(reader.peek(), 10)) >= 0; reader.take()) {
    exponent = std::min(exponent * 10 + digit, exponent_limit);
  }
  number.scale += negative ? -exponent : exponent;
}

// The number rounded once to the nearest double (ties to even). A non-zero remainder is
// stood for by a trailing digit 1, so that a mantissa that lies exactly halfway between two
// doubles rounds up in size when digits were dropped after it.
std::optional<double> to_double(const DecimalNumber& number) {
  if (number.scale > max_scale) return std::nullopt;
  if (number.mantissa == 0 || number.scale < min_scale) return 0.0;

  std::string text = std::to_string(number.mantissa);
  std::int64_t exponent = number.scale;
  if (number.sticky) {
    text += '1';
    --exponent;
  }
  text += 'e';
  text += std::to_string(exponent);

  // The text is a well-formed positive number between 1e-55 and 2e57, so reading it cannot
  // fail; both readers round it correctly.
  double magnitude = 0.0;
#if defined(__cpp_lib_to_chars)
  const auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (result.ec != std::errc{}) return std::nullopt;
#else
  // A standard library without from_chars for doubles (the WebAssembly build's) has strtod,
  // which never meets a locale's decimal point here: the text has none.
  char* stop = nullptr;
  magnitude = std::strtod(text.c_str(), &stop);
  if (stop != text.c_str() + text.size()) return std::nullopt;
#endif

  if (magnitude >= max_magnitude) return std::nullopt;
  if (magnitude < min_magnitude) return 0.0;
  return number.negative ? -magnitude : magnitude;
}

}  // namespace

std::optional<double> checked_to_number(std::string_view text) {
  NumberReader reader(text);
  DecimalNumber number;
  if (reader.take_if('&')) {
    const auto based = read_based_integer(reader);
    if (!based) return std::nullopt;
    number = *based;
  } else {
    number = read_decimal(reader);
  }
  read_type_mark_or_exponent(reader, number);
  return to_double(number);
}

std::optional<std::int16_t> checked_to_integer(double value) {
  // std::round rounds halves away from zero and is exact; NaN fails both comparisons below.
  const double rounded = std::round(value);
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) return std::nullopt;
  return static_cast<std::int16_t>(rounded);
}

}  // namespace screen
