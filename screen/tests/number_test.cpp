#include "screen/number.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::string_view_literals;

struct NumberCase {
  std::string_view text;
  std::optional<double> expected;  // std::nullopt: overflow
};

// Expected values are C++ literals, which the compiler rounds correctly from their full
// decimal text.
const std::vector<NumberCase> number_cases = {
    // Plain numbers and what ends them.
    {"12abc", 12.0},
    {" 7", 7.0},
    {"-3", -3.0},
    {"+3", 3.0},
    {"1e1", 10.0},
    {"2.5", 2.5},
    {"", 0.0},
    {"abc", 0.0},
    {"-", 0.0},
    {"+", 0.0},
    {".", 0.0},
    {"-.", 0.0},
    {"-0", 0.0},
    {"-0.0E5", 0.0},
    {"--3", 0.0},
    {"+-3", 0.0},
    {"32768", 32768.0},
    {"1.2.3", 1.2},
    {"7.5abc", 7.5},
    {".5", 0.5},
    {"5.", 5.0},
    {"1,5", 1.0},
    {"1\0"
     "2"sv,
     1.0},
    {"1\xff", 1.0},

    // Blanks, tabs and line feeds are passed over anywhere inside the number.
    {"1 5", 15.0},
    {"\t\n 7", 7.0},
    {"1\t2\n3", 123.0},
    {"- 3", -3.0},
    {"1 2 . 5", 12.5},
    {"1 e 2", 100.0},
    {"1 E - 2", 0.01},
    {"& H 1 F", 31.0},

    // Type marks end the number; D and E begin an exponent, in either case.
    {"5%", 5.0},
    {"5#3", 5.0},
    {"5!E2", 5.0},
    {"1d2", 100.0},
    {"1D-2", 0.01},
    {"1E+2", 100.0},
    {"1e", 1.0},
    {"1e+", 1.0},
    {"1e-", 1.0},
    {"1e2.5", 100.0},
    {"1e2e3", 100.0},
    {"E5", 0.0},

    // Exponents above 32767 count as 32767; the scale limits come before the value.
    {"1E-32768", 0.0},
    {"1E99999", std::nullopt},
    {"1E32767", std::nullopt},
    {"0E99999", std::nullopt},
    {"1E-99999999999999999999", 0.0},
    {"0E38", 0.0},
    {"0E39", std::nullopt},
    {"E39", std::nullopt},
    {"0.001E41", 1e38},
    {"0.0E40", std::nullopt},
    {"0.00E40", 0.0},
    {"1000E-3", 1.0},
    {"1E39", std::nullopt},
    {"-1E39", std::nullopt},
    {"1E-60", 0.0},
    {"1E-37", 1e-37},
    {"1000000000000000000E-55", 1e-37},
    // A 20-digit mantissa at scale -56 is dropped although its value would be in range.
    {"10000000000000000000E-56", 0.0},

    // The 2^127 overflow bound applies to the rounded result.
    {"1E38", 1e38},
    {"-1E38", -1e38},
    {"2E38", std::nullopt},
    {"1.7014118346046923e38", std::nullopt},
    {"-1.7014118346046923e38", std::nullopt},
    {"1.7014118346046921e38", 1.7014118346046921e38},
    // Just below and just above the midpoint between 2^127 and the double below it.
    {"1.7014118346046922228e38", 1.7014118346046921e38},
    {"1.7014118346046922229e38", std::nullopt},

    // Results below 2^-128 in size read as 0, also in the range where a double still has
    // full precision.
    {"1E-39", 0.0},
    {"-1E-39", 0.0},
    {"3E-39", 3e-39},
    {"2.9387358770557187e-39", 0x1p-128},
    {"2.9387358770557186e-39", 0.0},

    // Rounding happens once, correctly.
    {"0.1", 0.1},
    {"2.675", 2.675},
    {"1e22", 1e22},
    {"1e23", 1e23},
    {"123456789012345678901", 123456789012345678901.0},
    {"12345678901234567890123456789", 12345678901234567890123456789.0},
    {"99999999999999999999999999", 99999999999999999999999999.0},
    {"0.000000000000000000000000000001234", 0.000000000000000000000000000001234},
    {"9007199254740993", 9007199254740992.0},
    {"9007199254740992.5", 9007199254740992.0},
    {"9007199254740993.5", 9007199254740994.0},
    {"9007199254740995", 9007199254740996.0},
    {"-9007199254740993", -9007199254740992.0},
    // A 20-digit halfway case: the mantissa takes a 20th digit while below 0x1999 * 2^48,
    // so this is read exactly and ties to even (upwards here).
    {"1000000000000000.1875", 1000000000000000.25},
    // Halfway cases decided by a dropped non-zero digit far to the right, after the point and
    // before it.
    {"9007199254740993.000000001", 9007199254740994.0},
    {"100000000000000000000000.1", 1.0000000000000001e23},
    {"100000000000000000000001", 1.0000000000000001e23},
    {"100000000000000000000000", 1e23},
    {"-100000000000000000000000.1", -1.0000000000000001e23},
    // Zeros after a full mantissa change nothing.
    {"1000000000000000.18750000000000", 1000000000000000.25},
    // Leading zeros do not fill the mantissa.
    {"00000000000000000000000000000001.5", 1.5},
    {"0.0000000000000000000000000000000000000000000000000001E50", 0.01},

    // "&" integers: 16 bits, two's complement, then type mark or exponent.
    {"&H0F", 15.0},
    {"&h0f", 15.0},
    {"&HFFFF", -1.0},
    {"&H8000", -32768.0},
    {"&H7FFF", 32767.0},
    {"&H0000FFFF", -1.0},
    {"&H10000", std::nullopt},
    {"&HFFFFF", std::nullopt},
    {"&H", 0.0},
    {"&HG", 0.0},
    {"&", 0.0},
    {"&O177777", -1.0},
    {"&o17", 15.0},
    {"&17", 15.0},
    {"&177777", -1.0},
    {"&200000", std::nullopt},
    {"&18", 1.0},
    {"&9", 0.0},
    {"&17E1", 150.0},
    {"&O17D-1", 1.5},
    {"&HFFFF%", -1.0},
    {"&H1E2", 482.0},
    {"&O7E39", std::nullopt},
    {"-&H1", 0.0},
    {"&-1", 0.0},
};

TEST(CheckedToNumber, ReadsTheLeadingNumber) {
  for (const auto& [text, expected] : number_cases) {
    SCOPED_TRACE(testing::Message() << "text \"" << text << "\"");
    const std::optional<double> result = screen::checked_to_number(text);
    EXPECT_EQ(result.has_value(), expected.has_value());
    if (!result || !expected) continue;
    EXPECT_EQ(*result, *expected);
    // Zero is always +0, whatever sign was typed or lost to underflow.
    if (*result == 0.0) {
      EXPECT_FALSE(std::signbit(*result));
    }
  }
}

// Decimal texts of every size the reader keeps whole (18 digits, and 19 whose 20th digit is
// the 1 that stands for dropped digits), with the point anywhere and exponents across the
// range, each read as the standard library's correctly rounding reader reads the same text.
TEST(CheckedToNumber, RoundsAsTheStandardLibraryReadsTheSameText) {
  std::mt19937_64 random(20240105);
  const auto digits = [&](int count, std::string first) {
    std::string text = std::move(first);
    while (static_cast<int>(text.size()) < count)
      text += static_cast<char>('0' + random() % 10);
    return text;
  };
  std::vector<std::string> texts = {
      "9007199254740993",  "9007199254740995",  "18014398509481986", "1.7976931348623157",
      "9007199254740993E20", "4503599627370497.5", "2.2250738585072014E-30",
      "1844424930131968001", "9999999999999999991E-36", "1E-55", "17014118346046923E22",
  };
  for (int i = 0; i < 20000; ++i) {
    const bool long_one = i % 2 == 1;
    std::string text = long_one ? digits(19, "19") + "1" : digits(1 + static_cast<int>(random() % 18), "");
    const auto point = random() % (text.size() + 1);
    const auto after_point = static_cast<int>(text.size() - point);
    if (point < text.size()) text.insert(point, ".");
    // The tool reads a number with more than 55 places after the point, all told, as 0.
    text += "E" + std::to_string(after_point - 55 + static_cast<int>(random() % 95));
    texts.push_back(text);
  }
  int read = 0;
  for (const std::string& text : texts) {
    double expected = 0.0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), expected);
    ASSERT_EQ(error, std::errc{}) << text;
    ASSERT_EQ(stop, text.data() + text.size()) << text;
    // Only the texts within the tool's range, short of its overflow and above its
    // underflow to zero.
    if (expected >= 0x1p127 || expected < 0x1p-128) continue;
    ++read;
    const std::optional<double> result = screen::checked_to_number(text);
    ASSERT_TRUE(result.has_value()) << text;
    EXPECT_EQ(*result, expected) << text;
    EXPECT_EQ(screen::checked_to_number("-" + text), -expected) << text;
  }
  EXPECT_GT(read, 15000);
}

struct IntegerCase {
  double value;
  std::optional<std::int16_t> expected;  // std::nullopt: overflow
};

TEST(CheckedToInteger, RoundsHalvesAwayFromZeroWithinSixteenBits) {
  const std::vector<IntegerCase> cases = {
      {2.5, 3},
      {-2.5, -3},
      {0.5, 1},
      {0.49, 0},
      {-0.5, -1},
      {-0.49, 0},
      {0.49999999999999994, 0},
      {1.5, 2},
      {-0.0, 0},
      {7.5, 8},
      {32767.4, 32767},
      {32767.49999999999, 32767},
      {32767.5, std::nullopt},
      {32768.0, std::nullopt},
      {-32768.4, -32768},
      {-32768.5, std::nullopt},
      {-32769.0, std::nullopt},
      {1e38, std::nullopt},
      {-1e38, std::nullopt},
      {INFINITY, std::nullopt},
      {NAN, std::nullopt},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(testing::Message() << "value " << value);
    EXPECT_EQ(screen::checked_to_integer(value), expected);
  }
}

}  // namespace
