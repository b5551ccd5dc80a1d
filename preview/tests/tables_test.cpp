/*
 * Checks number order across line breaks and the exact length of the built-in tables.
 */
#include "preview/tables.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace preview {
namespace {

TEST(NumberStream, ReadsAcrossLinesAsOneStream) {
  // The empty line must yield no number.
  constexpr std::string_view lines[] = {"1,-2,30", "4", "", "5,6"};
  NumberStream numbers(lines);
  std::vector<int> read;
  while (!numbers.at_end())
    read.push_back(numbers.read());
  EXPECT_EQ(read, (std::vector<int>{1, -2, 30, 4, 5, 6}));
}

TEST(NumberStream, TheToolsLinesHoldExactlyTheTables) {
  NumberStream numbers(kTableLines);
  // 17 positions and 11 dominoes, two numbers each: 34 + 22 = 56.
  for (int i = 0; i < 34 + 22; ++i) {
    ASSERT_FALSE(numbers.at_end()) << "number " << i;
    numbers.read();
  }
  EXPECT_TRUE(numbers.at_end());
}

}  // namespace
}  // namespace preview
