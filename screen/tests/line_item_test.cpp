/*
 * Checks screen::read_item against a table of typed lines, each paired with the item it yields or
 * with nullopt when the line is refused.
 */
#include "screen/line_item.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct ItemCase {
  std::string_view line;
  std::optional<std::string> expected;  // std::nullopt: "?Redo from start"
};

// Only spaces are trimmed, so tabs stay in the item. A quote opens a quoted item just when it is
// the first non-blank character: in 1"2,3" it is plain text, and the comma still rejects the line.
TEST(ReadItem, TakesOneItemAndRejectsTextAfterIt) {
  const std::vector<ItemCase> cases = {
      {"", ""},
      {"   ", ""},
      {"12", "12"},
      {"  12  ", "12"},
      {"1 2", "1 2"},
      {"Q ", "Q"},
      {"\"Q \"", "Q "},
      {"  \"Q \"  ", "Q "},
      {"1,2", std::nullopt},
      {"1 ,2", std::nullopt},
      {"1,", std::nullopt},
      {",", std::nullopt},
      {" , ", std::nullopt},
      {"\"1,2\"", "1,2"},
      {"\"", ""},
      {"\"\"", ""},
      {"\"Q  ", "Q  "},
      {"\"1,2  ", "1,2  "},
      {"\"Q\"x", std::nullopt},
      {"\"Q\" x", std::nullopt},
      {"\"Q\",", std::nullopt},
      {"\"Q\"\"", std::nullopt},
      {"\"Q\"   ", "Q"},
      {"1\"2", "1\"2"},
      {"Q \"x\" ", "Q \"x\""},
      {"1\"2,3\"", std::nullopt},
      {"\t12\t", "\t12\t"},
  };
  for (const auto& [line, expected] : cases) {
    SCOPED_TRACE(testing::Message() << "line [" << line << "]");
    EXPECT_EQ(screen::read_item(line), expected);
  }
}

}  // namespace
