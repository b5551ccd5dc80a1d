#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace screen {

// Text values are byte strings (codes 0-255).

// The leading part of text read as a numeric literal: decimal digits with an optional sign,
// point, type mark (% # !) and D/E exponent, or a 16-bit "&", "&H" or "&O" integer. Blanks,
// tabs and line feeds are passed over wherever they stand; reading stops at the first
// character that does not fit, and a text without digits reads as 0. std::nullopt where
// reading overflows: a decimal scale above 38, a result of 2^127 or more in size, or an "&"
// number of more than 16 bits. A zero result is always +0.
std::optional<double> checked_to_number(std::string_view text);

// value rounded to the nearest integer, halves away from zero; std::nullopt outside
// -32768..32767 after rounding (and for NaN).
std::optional<std::int16_t> checked_to_integer(double value);

}  // namespace screen
