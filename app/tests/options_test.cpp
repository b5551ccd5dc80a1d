#include "app/options.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace app {
namespace {

std::variant<Options, OptionError> parse(std::vector<std::string_view> arguments) {
  return parse_options(arguments);
}

TEST(Options, ReadsEveryHostOption) {
  const auto parsed = parse({"--headless", "--keys", "R{Enter}", "--launch-mode=7", "--dump",
                             "out.json", "--screenshot", "out.png", "--scale", "3"});
  ASSERT_TRUE(std::holds_alternative<Options>(parsed));
  const auto& options = std::get<Options>(parsed);
  EXPECT_EQ(options.frontend, FrontendChoice::headless);
  EXPECT_EQ(options.keys, "R{Enter}");
  EXPECT_EQ(options.launch_mode, 7);
  EXPECT_EQ(options.dump_path, "out.json");
  EXPECT_EQ(options.screenshot_path, "out.png");
  EXPECT_EQ(options.scale, 3);
}

TEST(Options, NoArgumentsPickTheFrontendByWhatIsThere) {
  const auto parsed = parse({});
  ASSERT_TRUE(std::holds_alternative<Options>(parsed));
  EXPECT_EQ(std::get<Options>(parsed).frontend, FrontendChoice::automatic);
  EXPECT_EQ(std::get<Options>(parsed).launch_mode, 3);
}

TEST(Options, BadOptionsAreNamed) {
  const struct {
    std::vector<std::string_view> arguments;
    std::string_view named;
  } cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--launch-mode", "8"}, "--launch-mode"},
      {{"--launch-mode", "x"}, "--launch-mode"},
      {{"--launch-mode"}, "--launch-mode"},
      {{"--scale", "0"}, "--scale"},
      {{"--dump"}, "--dump"},
      {{"--headless=yes"}, "--headless"},
      {{"--window", "--headless"}, "--headless"},
      {{"--keys", "a", "--keys-file", "f"}, "--keys-file"},
      {{"headless"}, "headless"},
      {{"--dump", "out.json"}, "--dump"},
      {{"--window", "--screenshot", "out.png"}, "--screenshot"},
  };
  for (const auto& c : cases) {
    const auto parsed = parse(c.arguments);
    ASSERT_TRUE(std::holds_alternative<OptionError>(parsed)) << c.named;
    EXPECT_NE(std::get<OptionError>(parsed).message.find(c.named), std::string::npos)
        << std::get<OptionError>(parsed).message;
  }
}

}  // namespace
}  // namespace app
