#include "app/options.hpp"

#include <gtest/gtest.h>

#include <tuple>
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
      {{"--terminal-graphics", "sixels"}, "--terminal-graphics"},
      {{"--terminal-graphics"}, "--terminal-graphics"},
      {{"--terminal-colors=24bit"}, "--terminal-colors"},
      {{"--headless", "--terminal-graphics", "text"}, "--terminal-graphics"},
      {{"--window", "--terminal-colors", "16"}, "--terminal-colors"},
      {{"--contact-sheet", "s.png", "--terminal-graphics", "kitty"}, "--terminal-graphics"},
  };
  for (const auto& c : cases) {
    const auto parsed = parse(c.arguments);
    ASSERT_TRUE(std::holds_alternative<OptionError>(parsed)) << c.named;
    EXPECT_NE(std::get<OptionError>(parsed).message.find(c.named), std::string::npos)
        << std::get<OptionError>(parsed).message;
  }
}

// The terminal's rendering comes from the command line, else from the environment (for a
// shell profile), else it is the best the terminal offers; a bad value in the environment
// is named as the variable.
TEST(Options, TheTerminalsRenderingComesFromTheOptionsOrTheEnvironment) {
  using host::terminal::ColorChoice;
  using host::terminal::GraphicsChoice;
  const auto settings = [](std::vector<std::string_view> arguments, const char* graphics,
                           const char* colors) {
    const auto parsed = parse(std::move(arguments));
    EXPECT_TRUE(std::holds_alternative<Options>(parsed));
    return terminal_settings(std::get<Options>(parsed), graphics, colors);
  };
  const struct {
    std::vector<std::string_view> arguments;
    const char* graphics;
    const char* colors;
    GraphicsChoice graphics_wanted;
    ColorChoice colors_wanted;
  } cases[] = {
      {{}, nullptr, nullptr, GraphicsChoice::automatic, ColorChoice::automatic},
      {{"--terminal"}, "", "", GraphicsChoice::automatic, ColorChoice::automatic},
      {{"--terminal-graphics", "sixel", "--terminal-colors", "256"}, nullptr, nullptr,
       GraphicsChoice::sixel, ColorChoice::palette256},
      {{}, "kitty", "16", GraphicsChoice::kitty, ColorChoice::ansi16},
      {{"--terminal-graphics=text"}, "blocks", "truecolor", GraphicsChoice::text,
       ColorChoice::truecolor},
      {{"--terminal-colors=auto"}, "auto", "16", GraphicsChoice::automatic, ColorChoice::automatic},
      // The command line's value stands, whatever the environment holds.
      {{"--terminal-graphics", "blocks"}, "bogus", nullptr, GraphicsChoice::blocks,
       ColorChoice::automatic},
  };
  for (const auto& c : cases) {
    const auto got = settings(c.arguments, c.graphics, c.colors);
    ASSERT_TRUE(std::holds_alternative<host::terminal::TerminalSettings>(got))
        << std::get<OptionError>(got).message;
    EXPECT_EQ(std::get<host::terminal::TerminalSettings>(got).graphics, c.graphics_wanted);
    EXPECT_EQ(std::get<host::terminal::TerminalSettings>(got).colors, c.colors_wanted);
  }
  using Bad = std::tuple<const char*, const char*, const char*>;
  for (const auto& [graphics, colors, named] :
       {Bad{"sixels", nullptr, kTerminalGraphicsVariable},
        Bad{nullptr, "true", kTerminalColorsVariable}}) {
    const auto got = settings({}, graphics, colors);
    ASSERT_TRUE(std::holds_alternative<OptionError>(got)) << named;
    const std::string& message = std::get<OptionError>(got).message;
    EXPECT_NE(message.find(named), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

TEST(Options, TheContactSheetIsARunOfItsOwn) {
  const auto parsed = parse({"--contact-sheet", "sheet.png", "--contact-sheet-data", "-",
                             "--scale", "2", "--headless"});
  ASSERT_TRUE(std::holds_alternative<Options>(parsed));
  const auto& options = std::get<Options>(parsed);
  EXPECT_EQ(options.frontend, FrontendChoice::headless);
  EXPECT_EQ(options.contact_sheet_path, "sheet.png");
  EXPECT_EQ(options.contact_sheet_data_path, "-");
  EXPECT_EQ(options.scale, 2);
  // Either stands alone, and makes the run headless.
  for (const std::string_view alone : {"--contact-sheet", "--contact-sheet-data"}) {
    const auto one = parse({alone, alone == "--contact-sheet" ? "a.png" : "a.json"});
    ASSERT_TRUE(std::holds_alternative<Options>(one)) << alone;
    EXPECT_EQ(std::get<Options>(one).frontend, FrontendChoice::headless);
  }

  const struct {
    std::vector<std::string_view> arguments;
    std::string_view named;
  } refused[] = {
      {{"--contact-sheet", "s.png", "--window"}, "--window"},
      {{"--terminal", "--contact-sheet", "s.png"}, "--terminal"},
      {{"--contact-sheet", "s.png", "--keys", "Q"}, "--keys"},
      {{"--contact-sheet-data", "-", "--keys-file", "k"}, "--keys-file"},
      {{"--contact-sheet", "s.png", "--dump", "d.json"}, "--dump"},
      {{"--contact-sheet-data", "d.csv", "--headless", "--screenshot", "s.png"}, "--screenshot"},
      {{"--contact-sheet-data", "d.txt"}, "--contact-sheet-data"},
      {{"--contact-sheet-data", "csv"}, "--contact-sheet-data"},
      {{"--contact-sheet"}, "--contact-sheet"},
      {{"--contact-sheet", ""}, "--contact-sheet"},
      {{"--contact-sheet", "s.png", "--scale", "5"}, "--scale"},
  };
  for (const auto& c : refused) {
    const auto result = parse(c.arguments);
    ASSERT_TRUE(std::holds_alternative<OptionError>(result)) << c.named;
    const std::string& message = std::get<OptionError>(result).message;
    EXPECT_NE(message.find(c.named), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
  EXPECT_EQ(data_format("out.CSV"), DataFormat::csv);
  EXPECT_EQ(data_format("out.Json"), DataFormat::json);
  EXPECT_EQ(data_format("-"), DataFormat::csv);
  // The data alone has no tiles to size.
  EXPECT_TRUE(std::holds_alternative<Options>(parse({"--contact-sheet-data", "-", "--scale", "16"})));
}

}  // namespace
}  // namespace app
