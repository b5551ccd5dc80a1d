/*
 * Checks how a list of command-line arguments becomes either an `Options` value or a one-line
 * `OptionError`, and how the terminal's settings are worked out from those options and two
 * environment values. The argument lists go through `parse`; accepted ones are read back field by
 * field, and the tables of refused ones go through `expect_refused`. Environment values are passed
 * in as plain arguments, so the cases don't set real variables. The tests share no state and can
 * run in any order. Many expectations are pieces of the message's wording, so rewording an error
 * in the parser can fail cases here.
 */
#include "app/options.hpp"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace app {
namespace {

// Taking a vector by value lets each test write its command line as a braced list. The views don't
// own their text: the arguments used here are string literals, which outlive whatever the parser
// returns.
std::variant<Options, OptionError> parse(std::vector<std::string_view> arguments) {
  return parse_options(arguments);
}

// The command line is refused, before anything runs, in one line that says `said`.
void expect_refused(const std::vector<std::string_view>& arguments, std::string_view said) {
  const auto parsed = parse(arguments);
  // A failed ASSERT returns from this helper alone, so the loop that called it goes on to its next
  // case. It has to come before `std::get`, which would throw if the line had been accepted.
  ASSERT_TRUE(std::holds_alternative<OptionError>(parsed)) << said;
  const std::string& message = std::get<OptionError>(parsed).message;
  EXPECT_NE(message.find(said), std::string::npos) << message;
  // This also rules out a trailing newline: the message is the bare text, and ending the line is
  // left to whoever prints it.
  EXPECT_EQ(message.find('\n'), std::string::npos) << message;
}

TEST(Options, ReadsEveryHostOption) {
  // Both spellings of a value are mixed on purpose of coverage: `--keys R{Enter}` as two arguments
  // and `--launch-mode=7` as one. Each must end up in its field the same way.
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
  // With nothing given the launch mode is 3. Mode 7 is accepted in the test above and 8 is refused
  // below, so 7 is the upper limit.
  EXPECT_EQ(std::get<Options>(parsed).launch_mode, 3);
}

// The outputs that only a headless run writes choose it where no front-end is named.
TEST(Options, TheHeadlessOutputsRunHeadlessWithoutAsking) {
  const std::vector<std::string_view> outputs[] = {
      {"--dump", "d.json"},
      {"--screenshot", "s.png", "--scale", "2"},
      {"--compare-monitors", "c.png"},
      {"--keys", "Q", "--dump=-", "--screenshot", "s.png"},
  };
  for (const auto& arguments : outputs) {
    const auto parsed = parse(arguments);
    // The message is streamed only when the assertion fails, which is when the variant holds an
    // `OptionError`. Evaluated on a success, this `std::get` would throw.
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<OptionError>(parsed).message;
    EXPECT_EQ(std::get<Options>(parsed).frontend, FrontendChoice::headless) << arguments[0];
  }
  // All six pairings of a front-end with an output are tried, with the output first. The front-end
  // is thus unknown when the output is read, and the conflict must still be found.
  // `BadOptionsAreNamed` has the opposite order, such as `--terminal --dump out.json`.
  for (const std::string_view frontend : {"--window", "--terminal"}) {
    for (const std::string_view output : {"--dump", "--screenshot", "--compare-monitors"}) {
      const auto parsed = parse({output, "out", frontend});
      ASSERT_TRUE(std::holds_alternative<OptionError>(parsed)) << frontend << ' ' << output;
      // The whole message is compared here, not a piece of it as in `expect_refused`, so it must
      // blame the output and not the front-end.
      EXPECT_EQ(std::get<OptionError>(parsed).message,
                "option '" + std::string(output) + "' needs '--headless'");
    }
  }
}

TEST(Options, BadOptionsAreNamed) {
  const struct {
    std::vector<std::string_view> arguments;
    // The piece of text the message must contain: often just the option to blame, or a longer
    // phrase where the wording matters. For a conflict it can name something never typed:
    // `--terminal-colors 16 --fullscreen` is refused with "not '--terminal'", because the colours
    // option has already chosen the terminal.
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
      {{"--terminal", "--dump", "out.json"}, "--dump"},
      {{"--dump", "out.json", "--terminal-colors", "16"}, "--dump"},
      {{"--window", "--screenshot", "out.png"}, "--screenshot"},
      {{"--terminal-graphics", "sixels"}, "--terminal-graphics"},
      {{"--terminal-graphics"}, "--terminal-graphics"},
      {{"--terminal-colors=24bit"}, "--terminal-colors"},
      {{"--headless", "--terminal-graphics", "text"}, "--terminal-graphics"},
      {{"--window", "--terminal-colors", "16"}, "--terminal-colors"},
      {{"--contact-sheet", "s.png", "--terminal-graphics", "kitty"}, "--terminal-graphics"},
      // Full screen is for the window alone.
      {{"--headless", "--fullscreen"}, "'--fullscreen' is for the window, not '--headless'"},
      {{"--fullscreen", "--terminal"}, "'--fullscreen' is for the window, not '--terminal'"},
      {{"--terminal-colors", "16", "--fullscreen"}, "not '--terminal'"},
      {{"--contact-sheet", "s.png", "--fullscreen"}, "not '--contact-sheet'"},
      {{"--fullscreen", "--screenshot", "s.png"}, "'--fullscreen' is for the window, not '--screenshot'"},
      // The layout arranges the sheet's picture alone.
      {{"--sheet-layout", "square"}, "'--sheet-layout' needs '--contact-sheet'"},
      {{"--contact-sheet-data", "-", "--sheet-layout", "wide"}, "needs '--contact-sheet'"},
      {{"--contact-sheet", "s.png", "--sheet-layout", "tall"}, "takes wide or square, not 'tall'"},
  };
  for (const auto& c : cases)
    expect_refused(c.arguments, c.named);
}

// The terminal's rendering comes from the command line, else from the environment (for a
// shell profile), else it is the best the terminal offers; a bad value in the environment
// is named as the variable.
TEST(Options, TheTerminalsRenderingComesFromTheOptionsOrTheEnvironment) {
  using host::terminal::ColorChoice;
  using host::terminal::GraphicsChoice;
  // Runs the two stages in turn, parsing and then resolving against the environment values, with
  // graphics before colours. The result is again a variant, of `TerminalSettings` or
  // `OptionError`.
  const auto settings = [](std::vector<std::string_view> arguments, const char* graphics,
                           const char* colors) {
    const auto parsed = parse(std::move(arguments));
    // EXPECT is used because ASSERT expands to a bare `return`, which doesn't compile in a lambda
    // that returns a value. If parsing did fail, the `std::get` below throws and the test fails
    // there.
    EXPECT_TRUE(std::holds_alternative<Options>(parsed));
    return terminal_settings(std::get<Options>(parsed), graphics, colors);
  };
  const struct {
    std::vector<std::string_view> arguments;
    // `nullptr` stands for a variable that is not set, as `getenv` reports it. The second case
    // passes empty strings and expects the same automatic result, so an empty variable counts as
    // unset.
    const char* graphics;
    const char* colors;
    // An explicit `auto` is a choice, not an absence: `--terminal-colors=auto` with "16" in the
    // environment gives automatic, not `ansi16`. The options must therefore keep "given as auto"
    // apart from "not given", or the environment would win.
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
  // Either option chooses the terminal where no front-end is named.
  for (const std::string_view option : {"--terminal-graphics=text", "--terminal-colors=16"}) {
    const auto parsed = parse({option});
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << option;
    EXPECT_EQ(std::get<Options>(parsed).frontend, FrontendChoice::terminal) << option;
  }
  for (const auto& c : cases) {
    const auto got = settings(c.arguments, c.graphics, c.colors);
    ASSERT_TRUE(std::holds_alternative<host::terminal::TerminalSettings>(got))
        << std::get<OptionError>(got).message;
    EXPECT_EQ(std::get<host::terminal::TerminalSettings>(got).graphics, c.graphics_wanted);
    EXPECT_EQ(std::get<host::terminal::TerminalSettings>(got).colors, c.colors_wanted);
  }
  using Bad = std::tuple<const char*, const char*, const char*>;
  // Near misses must not be accepted: "sixels" is one letter longer than the valid "sixel", and
  // "true" is only the start of "truecolor". The third member is the variable's name, which the
  // message must contain.
  for (const auto& [graphics, colors, named] :
       {Bad{"sixels", nullptr, kTerminalGraphicsVariable},
        Bad{nullptr, "true", kTerminalColorsVariable}}) {
    // No options are given, so the environment is consulted, and just one of the two values is set
    // and bad. The error can only come from that one.
    const auto got = settings({}, graphics, colors);
    ASSERT_TRUE(std::holds_alternative<OptionError>(got)) << named;
    const std::string& message = std::get<OptionError>(got).message;
    EXPECT_NE(message.find(named), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

TEST(Options, TheContactSheetIsARunOfItsOwn) {
  // Naming `--headless` as well is redundant but not a conflict, and the scale of 2 lies within
  // the 1 to 4 that the sheet allows.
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
    // The data's file name needs an ending that tells its format, so the two options can't share
    // one name here: "a.png" would not do for the data.
    const auto one = parse({alone, alone == "--contact-sheet" ? "a.png" : "a.json"});
    ASSERT_TRUE(std::holds_alternative<Options>(one)) << alone;
    EXPECT_EQ(std::get<Options>(one).frontend, FrontendChoice::headless);
  }

  const struct {
    // Among these, `d.txt` has an ending that is no data format, and `csv` is a bare word without
    // an ending, so neither tells the format. An empty path is refused just as a missing one is.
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
  for (const auto& c : refused)
    expect_refused(c.arguments, c.named);
  // The ending is matched without regard to case. "-" has no ending to go by and means CSV.
  EXPECT_EQ(data_format("out.CSV"), DataFormat::csv);
  EXPECT_EQ(data_format("out.Json"), DataFormat::json);
  EXPECT_EQ(data_format("-"), DataFormat::csv);
  // The data alone has no tiles to size.
  EXPECT_TRUE(std::holds_alternative<Options>(parse({"--contact-sheet-data", "-", "--scale", "16"})));
}

TEST(Options, TheMonitorAndTheCard) {
  const struct {
    // Where no card is named, the composite monitor is expected with the new card. `--card` may
    // stand before or after `--monitor`, so whether the two fit can't be decided until both have
    // been read.
    std::vector<std::string_view> arguments;
    pc::Monitor monitor;
  } chosen[] = {
      {{}, pc::Monitor()},
      {{"--monitor", "5153"}, pc::Monitor(pc::MonitorKind::ibm_5153)},
      {{"--monitor=no-brown"}, pc::Monitor(pc::MonitorKind::no_brown)},
      {{"--monitor", "composite"},
       pc::Monitor(pc::MonitorKind::composite, pc::CardRevision::new_card)},
      {{"--card", "old", "--monitor", "green"},
       pc::Monitor(pc::MonitorKind::green, pc::CardRevision::old_card)},
      {{"--monitor", "white", "--card=old"},
       pc::Monitor(pc::MonitorKind::white, pc::CardRevision::old_card)},
  };
  for (const auto& c : chosen) {
    const auto parsed = parse(c.arguments);
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<OptionError>(parsed).message;
    EXPECT_TRUE(std::get<Options>(parsed).monitor == c.monitor);
    EXPECT_FALSE(std::get<Options>(parsed).every_monitor);
  }
  // "all" is not a monitor of its own: it sets the separate flag `every_monitor`, which stays
  // false for each single monitor above.
  const auto all = parse({"--monitor", "all", "--contact-sheet-data", "-"});
  ASSERT_TRUE(std::holds_alternative<Options>(all));
  EXPECT_TRUE(std::get<Options>(all).every_monitor);

  // One line that names the choices.
  const struct {
    // `--card old` alone is refused with "not 'rgbi'" although no monitor was typed, since rgbi is
    // the default that the card is checked against.
    std::vector<std::string_view> arguments;
    std::string_view said;
  } refused[] = {
      {{"--monitor", "tv"}, "takes rgbi, 5153, no-brown, composite, green, amber or white"},
      {{"--monitor"}, "'--monitor' needs a value"},
      {{"--card", "1982", "--monitor", "composite"}, "'--card' takes old or new, not '1982'"},
      {{"--card", "old"}, "needs a monitor on the composite output: composite, green, amber or "
                          "white, not 'rgbi'"},
      {{"--monitor", "5153", "--card", "new"}, "not '5153'"},
      {{"--monitor", "all", "--headless"}, "all only with '--contact-sheet-data'"},
      {{"--monitor", "all", "--contact-sheet", "s.png", "--contact-sheet-data", "-"},
       "all only with '--contact-sheet-data' alone"},
      {{"--monitor", "all", "--card", "old", "--contact-sheet-data", "-"}, "both cards"},
      {{"--window", "--compare-monitors", "c.png"}, "'--compare-monitors' needs '--headless'"},
      {{"--headless", "--compare-monitors", "c.png", "--scale", "5"}, "from 1 to 4"},
      {{"--contact-sheet", "s.png", "--compare-monitors", "c.png"}, "'--compare-monitors'"},
  };
  for (const auto& c : refused)
    expect_refused(c.arguments, c.said);
}

TEST(Options, TheKnobs) {
  const struct {
    // The values include both ends of each knob's range, such as hue -180 and 180. A value may
    // begin with a dash, so the argument after `--hue` must be taken as its value and not as
    // another option. In the second case the knobs come before `--monitor composite`, so whether
    // the monitor has them must be checked after the whole line is read.
    std::vector<std::string_view> arguments;
    // The members of `Knobs` run hue, saturation, contrast, brightness, with defaults 0, 100, 100,
    // 0. So `--contrast 0 --brightness -100` gives {0, 100, 0, -100}: the first two keep their
    // defaults.
    pc::Monitor monitor;
  } chosen[] = {
      {{"--monitor", "composite", "--hue", "-180", "--saturation=0"},
       pc::Monitor(pc::MonitorKind::composite, pc::CardRevision::new_card,
                   pc::Knobs{-180, 0, 100, 0})},
      {{"--hue", "180", "--saturation", "200", "--card", "old", "--monitor", "composite"},
       pc::Monitor(pc::MonitorKind::composite, pc::CardRevision::old_card,
                   pc::Knobs{180, 200, 100, 0})},
      {{"--contrast", "0", "--brightness", "-100"},
       pc::Monitor(pc::MonitorKind::rgbi, pc::CardRevision::new_card, pc::Knobs{0, 100, 0, -100})},
      {{"--monitor", "amber", "--contrast", "200", "--brightness", "100"},
       pc::Monitor(pc::MonitorKind::amber, pc::CardRevision::new_card, pc::Knobs{0, 100, 200, 100})},
      // At their defaults, given or not, the monitor is the one without them.
      {{"--monitor", "5153", "--contrast", "100", "--brightness", "0"},
       pc::Monitor(pc::MonitorKind::ibm_5153)},
  };
  for (const auto& c : chosen) {
    const auto parsed = parse(c.arguments);
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<OptionError>(parsed).message;
    // The label is the first option's value, so every case in this table needs at least two
    // arguments; an empty list would be read out of bounds.
    EXPECT_TRUE(std::get<Options>(parsed).monitor == c.monitor) << c.arguments[1];
  }
  const struct {
    // The bad numbers lie one step outside the accepted ends (181, -1, 201, -101), and 1.5 is not
    // whole. The hue and saturation refusals on rgbi and amber use values that are in range, so
    // there the monitor is at fault.
    std::vector<std::string_view> arguments;
    std::string_view said;
  } refused[] = {
      {{"--hue", "10"}, "'--hue' needs the composite colour monitor, which has a hue knob, not "
                        "'rgbi'"},
      {{"--monitor", "amber", "--saturation", "50"}, "'--saturation' needs the composite colour "
                                                     "monitor, which has a saturation knob, not "
                                                     "'amber'"},
      {{"--monitor", "composite", "--hue", "181"},
       "'--hue' takes a whole number of degrees from -180 to 180, not '181'"},
      {{"--monitor", "composite", "--saturation", "-1"}, "from 0 to 200, not '-1'"},
      {{"--contrast", "201"}, "'--contrast' takes a whole number of percent from 0 to 200"},
      {{"--brightness", "-101"}, "from -100 to 100, not '-101'"},
      {{"--brightness", "1.5"}, "not '1.5'"},
      {{"--hue"}, "'--hue' needs a value"},
      {{"--monitor", "all", "--contrast", "50", "--contact-sheet-data", "-"},
       "'--contrast' cannot be used with '--monitor all'"},
  };
  for (const auto& c : refused)
    expect_refused(c.arguments, c.said);
}

TEST(Options, ABadScaleIsToldTheRangeOfWhatItSizes) {
  const struct {
    // The range told depends on the whole line: `--scale 0` gets "1 to 16" alone but "1 to 4" when
    // `--contact-sheet` follows it. A bad scale must therefore be remembered and reported only
    // after the last argument, and a later good value must not clear it.
    std::vector<std::string_view> arguments;
    std::string_view said;
  } cases[] = {
      {{"--scale", "0"}, "from 1 to 16, not '0'"},
      {{"--scale", "17", "--headless"}, "from 1 to 16, not '17'"},
      {{"--contact-sheet-data", "-", "--scale", "-1"}, "from 1 to 16, not '-1'"},
      // The sheet's tiles take 1 to 4, wherever the sheet is named.
      {{"--scale", "0", "--contact-sheet", "s.png"}, "from 1 to 4 with '--contact-sheet', not '0'"},
      {{"--contact-sheet", "s.png", "--scale", "0"}, "from 1 to 4 with '--contact-sheet', not '0'"},
      {{"--contact-sheet", "s.png", "--scale=x"}, "from 1 to 4 with '--contact-sheet', not 'x'"},
      {{"--contact-sheet", "s.png", "--scale", "16"}, "from 1 to 4 with '--contact-sheet', not '16'"},
      // The first bad value is the one told, even when a good one follows.
      {{"--scale", "99", "--scale", "2"}, "from 1 to 16, not '99'"},
  };
  for (const auto& c : cases)
    expect_refused(c.arguments, c.said);
}

}  // namespace
}  // namespace app
