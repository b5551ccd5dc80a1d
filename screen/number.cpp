#include "screen/number.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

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

// A whole number of up to 384 bits, as little as the exact rounding below needs: 32-bit
// limbs, the lowest first.
class WideInteger {
 public:
  static constexpr int kBits = 384;

  explicit WideInteger(std::uint64_t value) {
    limbs_[0] = static_cast<std::uint32_t>(value);
    limbs_[1] = static_cast<std::uint32_t>(value >> 32);
  }

  // this = this * factor + addend; the product must stay within kBits.
  void multiply_add(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::uint32_t& limb : limbs_) {
      carry += static_cast<std::uint64_t>(limb) * factor;
      limb = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
  }

  int bit_length() const {
    for (int i = kLimbs - 1; i >= 0; --i) {
      if (limbs_[i] != 0) return 32 * i + std::bit_width(limbs_[i]);
    }
    return 0;
  }

  bool bit(int index) const { return (limbs_[index / 32] >> (index % 32)) & 1u; }

  // Bits [from, from + count) as a number; count at most 64.
  std::uint64_t bits(int from, int count) const {
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
      value = value << 1 | (from + i < kBits && bit(from + i) ? 1u : 0u);
    return value;
  }

  // Whether any bit below `index` is set.
  bool any_below(int index) const {
    for (int i = 0; i < index; ++i) {
      if (bit(i)) return true;
    }
    return false;
  }

  // this = this * 2 + low_bit.
  void shift_in(bool low_bit) {
    std::uint32_t carry = low_bit ? 1u : 0u;
    for (std::uint32_t& limb : limbs_) {
      const std::uint32_t next = limb >> 31;
      limb = limb << 1 | carry;
      carry = next;
    }
  }

  bool at_least(const WideInteger& other) const {
    for (int i = kLimbs - 1; i >= 0; --i) {
      if (limbs_[i] != other.limbs_[i]) return limbs_[i] > other.limbs_[i];
    }
    return true;
  }

  void subtract(const WideInteger& other) {
    std::uint64_t borrow = 0;
    for (int i = 0; i < kLimbs; ++i) {
      const std::uint64_t difference =
          static_cast<std::uint64_t>(limbs_[i]) - other.limbs_[i] - borrow;
      limbs_[i] = static_cast<std::uint32_t>(difference);
      borrow = (difference >> 32) & 1u;
    }
  }

  bool is_zero() const { return bit_length() == 0; }

 private:
  static constexpr int kLimbs = kBits / 32;
  std::array<std::uint32_t, kLimbs> limbs_{};
};

// value * 2^exponent rounded to 53 bits, ties to even; `inexact` says that value stands
// for a number a little above it. value must have more than 53 bits when it is inexact.
double rounded(const WideInteger& value, int exponent, bool inexact) {
  const int length = value.bit_length();
  if (length <= 53) return std::ldexp(static_cast<double>(value.bits(0, 53)), exponent);
  const int dropped = length - 53;
  std::uint64_t kept = value.bits(dropped, 53);
  const bool half = value.bit(dropped - 1);
  const bool above_half = inexact || value.any_below(dropped - 1);
  if (half && (above_half || (kept & 1u) != 0)) ++kept;  // 2^53 at most, still exact
  return std::ldexp(static_cast<double>(kept), exponent + dropped);
}

// mantissa * 10^scale rounded once to the nearest double, ties to even, worked out exactly
// in whole numbers. scale lies within [min_scale - 1, max_scale].
double exact_double(WideInteger mantissa, std::int64_t scale) {
  if (scale >= 0) {
    for (std::int64_t i = 0; i < scale; ++i)
      mantissa.multiply_add(10, 0);
    return rounded(mantissa, 0, false);
  }
  WideInteger divisor(1);
  for (std::int64_t i = 0; i < -scale; ++i)
    divisor.multiply_add(10, 0);
  // The quotient of mantissa * 2^shift by the divisor has 56 or 57 bits: enough for the
  // rounding, with the remainder's being non-zero as the rest.
  const int shift = std::max(0, divisor.bit_length() + 56 - mantissa.bit_length());
  WideInteger quotient(0);
  WideInteger remainder(0);
  const int length = mantissa.bit_length() + shift;
  for (int i = length - 1; i >= 0; --i) {
    remainder.shift_in(i >= shift && mantissa.bit(i - shift));
    const bool fits = remainder.at_least(divisor);
    if (fits) remainder.subtract(divisor);
    quotient.shift_in(fits);
  }
  return rounded(quotient, -shift, !remainder.is_zero());
}

// The number rounded once to the nearest double (ties to even). A non-zero remainder is
// stood for by a trailing digit 1, so that a mantissa that lies exactly halfway between two
// doubles rounds up in size when digits were dropped after it.
std::optional<double> to_double(const DecimalNumber& number) {
  if (number.scale > max_scale) return std::nullopt;
  if (number.mantissa == 0 || number.scale < min_scale) return 0.0;

  WideInteger mantissa(number.mantissa);
  std::int64_t scale = number.scale;
  if (number.sticky) {
    mantissa.multiply_add(10, 1);
    --scale;
  }
  const double magnitude = exact_double(mantissa, scale);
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
