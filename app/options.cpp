#include "app/options.hpp"

#include <charconv>

#include "app/setting.hpp"
#include "host/quoted.hpp"

namespace app {
namespace {

constexpr int kLargestScale = 16;
constexpr int kLargestSheetScale = 4;
constexpr int kLargestComparisonScale = 4;

// The choices of --monitor and --card, as the errors name them.
constexpr std::string_view kMonitorChoices =
    "rgbi, 5153, no-brown, composite, green, amber or white";
constexpr std::string_view kCompositeMonitors = "composite, green, amber or white";

std::optional<int> whole_number(std::string_view text, int lowest, int highest) {
  int value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || stop != text.data() + text.size() || value < lowest ||
      value > highest) {
    return std::nullopt;
  }
  return value;
}

std::string named(std::string_view option) {
  return "option " + host::quoted(option);
}

bool ends_with_folded(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  const std::string_view tail = text.substr(text.size() - ending.size());
  for (std::size_t i = 0; i < ending.size(); ++i) {
    const char c = tail[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != ending[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<DataFormat> data_format(std::string_view path) {
  if (path == "-" || ends_with_folded(path, ".csv")) return DataFormat::csv;
  if (ends_with_folded(path, ".json")) return DataFormat::json;
  return std::nullopt;
}

std::vector<FileOption> file_options(const Options& options) {
  using Use = FileOption::Use;
  using Format = FileOption::Format;
  static const std::string standard_input = "/proc/self/fd/0";
  const std::pair<const std::optional<std::string>*, FileOption> all[] = {
      {&options.keys_file, {"--keys-file", "the key script", nullptr, Use::read}},
      {&options.dump_path, {"--dump", "the dump", nullptr, Use::written}},
      {&options.screenshot_path,
       {"--screenshot", "the screenshot", nullptr, Use::written, Format::binary}},
      {&options.compare_monitors_path,
       {"--compare-monitors", "the comparison of monitors", nullptr, Use::written,
        Format::binary}},
      {&options.contact_sheet_path,
       {"--contact-sheet", "the contact sheet", nullptr, Use::written, Format::binary}},
      {&options.contact_sheet_data_path,
       {"--contact-sheet-data", "the contact sheet data", nullptr, Use::written}},
  };
  std::vector<FileOption> named_files;
  for (auto [path, file] : all) {
    if (!*path) continue;
    file.path = file.use == Use::read && **path == "-" ? &standard_input : &**path;
    named_files.push_back(file);
  }
  return named_files;
}

std::string_view usage_text() {
  return R"(Usage: domino-colors [OPTION]...
Try background, palette and domino colours for the dominoes game.

Front-ends (the window when a display is available, otherwise the terminal):
  --window               show the PC's screen in a window, with sound
  --terminal             show it in this terminal
  --headless             no display, no sound, a virtual clock (for tests)

Host options:
  --keys SCRIPT          type these keys first, e.g. 'R12{Enter}{Enter}{Enter}'
  --keys-file FILE       the same, read from FILE (- for standard input)
  --setting B,P,D        start with background B (0-15), palette P (0-1) and domino
                         colour D (1-3) entered, as R<B>{Enter}<P>{Enter}<D>{Enter}
                         typed first; the end in the window or terminal tells the
                         last setting
  --launch-mode N        the BIOS video mode (0-7) found at launch; default 3
  --dump FILE.json       headless: write the machine state at the end
  --screenshot FILE.png  headless: write the picture at the end (with --scale N:
                         N x 320 x 240, as the window shows it)
  --compare-monitors FILE.png
                         headless: the picture at the end as every monitor shows
                         it, side by side, each with its grade
  --monitor NAME         the display: rgbi (default), 5153, no-brown, composite,
                         green, amber or white (all: every one, for the sheet's data)
  --card old|new         the card's composite output for composite, green, amber and
                         white: old (before 1983) or new (default)
  --hue DEGREES          composite: the tint knob, -180 to 180 (default 0)
  --saturation PERCENT   composite: the colour knob, 0 to 200 (default 100)
  --contrast PERCENT     the contrast knob, 0 to 200 (default 100); on the 5153 it
                         dims colours 0-7 alone
  --brightness PERCENT   the brightness knob, -100 to 100 (default 0)
  --scale N              window: starting size, the picture N x 320 x 240 (1-16)
  --fullscreen           window: start full screen (Alt+Enter toggles)
  --terminal-graphics auto|sixel|kitty|blocks|text
                         terminal (implied): how to draw the picture; auto picks the
                         best the terminal offers (also DOMINO_COLORS_TERMINAL_GRAPHICS)
  --terminal-colors auto|truecolor|256|16
                         terminal (implied): the colours to use; auto goes by the
                         terminal (also DOMINO_COLORS_TERMINAL_COLORS)
  -h, --help             show this help and exit
  --version              show the version and exit

Every setting at once (headless, on its own):
  --contact-sheet FILE.png
                         the 96 settings side by side, each graded for legibility
  --contact-sheet-data FILE.csv|FILE.json|-
                         their colours, contrast ratios, grades and ranks (- for CSV
                         on standard output); --scale N (1-4) sizes the sheet's tiles

The tool's keys, at its command prompt: R enters new values (background,
palette, domino colour, each line ended with Enter), V puts the colours back to
a visible state, H shows the help page, Q quits.
The host's keys, which the tool never sees: Ctrl+Pause or Ctrl+ScrollLock is
Ctrl-Break (so is Ctrl-C in the terminal); in the window Alt+Enter switches full
screen, PrintScreen saves the screen as a PNG in the pictures folder, and
Ctrl+Alt+M steps through the monitors and Ctrl+Alt+C through the cards;
Ctrl+Alt+K chooses the knob to turn (hue, saturation, contrast, brightness),
Ctrl+Alt+minus and Ctrl+Alt+equals (plus) turn it down and up.

Key scripts: characters type themselves; {Enter} {Esc} {Backspace} {Tab} {Left}
{Right} {Up} {Down} {Home} {End} {PgUp} {PgDn} {Ins} {Del} {Ctrl-Left}
{Ctrl-Right} {Ctrl-Home} {Ctrl-End} {Ctrl-PgDn} {F1}..{F10} {Ctrl-A}..{Ctrl-Z}
{Char N} {Scan HH} name keys; {Break} is Ctrl-Break and {Wait MS} waits.
A script is at most 64 MiB long; its waits add up to at most 1000 days.

Output files appear whole or not at all. A FILE of - is standard output (for
--keys-file standard input); a file named - is ./-. Standard output and other
descriptors (/dev/stdout, /dev/fd/N) are written as they are open: >> appends.
Exit status: 0 after a run, 1 when an output could not be written, 2 for a bad
option, file or key script.
)";
}

std::variant<Options, OptionError> parse_options(std::span<const std::string_view> arguments) {
  Options options;
  bool frontend_named = false;
  bool card_given = false;
  pc::Knobs knobs;
  std::vector<pc::Knob> knobs_given;
  std::optional<std::string> bad_scale;  // the first value of '--scale' out of every range
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view option = arguments[i];
    std::optional<std::string_view> inline_value;
    if (const auto equals = option.find('='); option.starts_with("--") && equals != option.npos) {
      inline_value = option.substr(equals + 1);
      option = option.substr(0, equals);
    }
    const auto value = [&]() -> std::optional<std::string_view> {
      if (inline_value) return inline_value;
      if (i + 1 < arguments.size()) return arguments[++i];
      return std::nullopt;
    };
    const auto missing = [&] {
      return OptionError{named(option) + " needs a value"};
    };
    const auto flag = [&](bool& target) -> std::optional<OptionError> {
      if (inline_value) return OptionError{named(option) + " takes no value"};
      target = true;
      return std::nullopt;
    };
    const auto choose = [&](FrontendChoice choice) -> std::optional<OptionError> {
      if (inline_value) return OptionError{named(option) + " takes no value"};
      if (frontend_named && options.frontend != choice) {
        return OptionError{named(option) + " conflicts with another front-end"};
      }
      frontend_named = true;
      options.frontend = choice;
      return std::nullopt;
    };

    std::optional<OptionError> error;
    if (option == "--window") {
      error = choose(FrontendChoice::window);
    } else if (option == "--terminal") {
      error = choose(FrontendChoice::terminal);
    } else if (option == "--headless") {
      error = choose(FrontendChoice::headless);
    } else if (option == "--fullscreen") {
      error = flag(options.fullscreen);
    } else if (option == "--help" || option == "-h") {
      error = flag(options.help);
    } else if (option == "--version") {
      error = flag(options.version);
    } else if (option == "--monitor") {
      const auto text = value();
      if (!text) return missing();
      if (*text == "all") {
        options.every_monitor = true;
      } else if (const auto kind = pc::monitor_named(*text)) {
        options.every_monitor = false;
        options.monitor = pc::Monitor(*kind, options.monitor.card());
      } else {
        return OptionError{"option '--monitor' takes " + std::string(kMonitorChoices) +
                           " (or all, with '--contact-sheet-data'), not " + host::quoted(*text)};
      }
    } else if (option == "--card") {
      const auto text = value();
      if (!text) return missing();
      const auto card = pc::card_named(*text);
      if (!card) return OptionError{"option '--card' takes old or new, not " + host::quoted(*text)};
      card_given = true;
      options.monitor = pc::Monitor(options.monitor.kind(), *card);
    } else if (option.starts_with("--") && pc::knob_named(option.substr(2))) {
      const pc::Knob knob = *pc::knob_named(option.substr(2));
      const auto text = value();
      if (!text) return missing();
      const pc::KnobRange range = pc::knob_range(knob);
      const auto number = whole_number(*text, range.lowest, range.highest);
      if (!number) {
        return OptionError{named(option) + " takes a whole number of " +
                           std::string(pc::knob_unit(knob)) + " from " +
                           std::to_string(range.lowest) + " to " + std::to_string(range.highest) +
                           ", not " + host::quoted(*text)};
      }
      pc::set_knob(knobs, knob, *number);
      knobs_given.push_back(knob);
    } else if (option == "--keys" || option == "--keys-file" || option == "--dump" ||
               option == "--screenshot" || option == "--compare-monitors" ||
               option == "--contact-sheet" || option == "--contact-sheet-data") {
      const auto text = value();
      if (!text) return missing();
      if (option != "--keys" && text->empty()) {
        return OptionError{named(option) + " needs a file name"};
      }
      if (option == "--contact-sheet-data" && !data_format(*text)) {
        return OptionError{"option '--contact-sheet-data' takes a name ending in .csv or .json, "
                           "or -, not " + host::quoted(*text)};
      }
      auto& target = option == "--keys"                ? options.keys
                     : option == "--keys-file"         ? options.keys_file
                     : option == "--dump"              ? options.dump_path
                     : option == "--screenshot"        ? options.screenshot_path
                     : option == "--compare-monitors"  ? options.compare_monitors_path
                     : option == "--contact-sheet"     ? options.contact_sheet_path
                                                       : options.contact_sheet_data_path;
      target = std::string(*text);
    } else if (option == "--terminal-graphics" || option == "--terminal-colors") {
      const auto text = value();
      if (!text) return missing();
      if (option == "--terminal-graphics") {
        options.terminal_graphics = host::terminal::graphics_choice_named(*text);
        if (!options.terminal_graphics)
          return OptionError{named(option) + " takes " +
                             std::string(host::terminal::kGraphicsChoiceNames) + ", not " +
                             host::quoted(*text)};
      } else {
        options.terminal_colors = host::terminal::color_choice_named(*text);
        if (!options.terminal_colors)
          return OptionError{named(option) + " takes " +
                             std::string(host::terminal::kColorChoiceNames) + ", not " +
                             host::quoted(*text)};
      }
    } else if (option == "--setting") {
      const auto text = value();
      if (!text) return missing();
      options.setting = parse_setting(*text);
      if (!options.setting) {
        return OptionError{"option '--setting' takes B,P,D: a background 0 to 15, a palette 0 "
                           "or 1 and a domino colour 1 to 3, not " + host::quoted(*text)};
      }
    } else if (option == "--launch-mode") {
      const auto text = value();
      if (!text) return missing();
      const auto number = whole_number(*text, 0, 7);
      if (!number) {
        return OptionError{named(option) + " takes a whole number from 0 to 7, not " +
                           host::quoted(*text)};
      }
      options.launch_mode = *number;
    } else if (option == "--scale") {
      // Its range depends on what it sizes, known only once every option is read.
      const auto text = value();
      if (!text) return missing();
      const auto number = whole_number(*text, 1, kLargestScale);
      if (!number && !bad_scale) bad_scale = std::string(*text);
      if (number) options.scale = *number;
    } else {
      return OptionError{"unknown option " + host::quoted(arguments[i])};
    }
    if (error) return *error;
  }
  // A sheet at scale 4 is 23168 x 7472 pixels; larger ones would take far more memory, for
  // pictures no viewer shows whole.
  if (options.contact_sheet_path && !bad_scale && options.scale > kLargestSheetScale) {
    bad_scale = std::to_string(options.scale);
  }
  // Each of the eleven screens of the comparison at scale 4 is already larger than most
  // displays show.
  if (options.compare_monitors_path && !bad_scale && options.scale > kLargestComparisonScale) {
    bad_scale = std::to_string(options.scale);
  }
  if (bad_scale) {
    return OptionError{
        "option '--scale' takes a whole number from 1 to " +
        (options.contact_sheet_path ? std::to_string(kLargestSheetScale) + " with '--contact-sheet'"
         : options.compare_monitors_path
             ? std::to_string(kLargestComparisonScale) + " with '--compare-monitors'"
             : std::to_string(kLargestScale)) +
        ", not " + host::quoted(*bad_scale)};
  }
  if (options.keys && options.keys_file) {
    return OptionError{"options '--keys' and '--keys-file' cannot be used together"};
  }
  if (options.every_monitor) {
    if (!options.contact_sheet_data_path || options.contact_sheet_path) {
      return OptionError{
          "option '--monitor' takes all only with '--contact-sheet-data' alone, for every "
          "monitor's data"};
    }
    if (card_given) {
      return OptionError{"option '--card' cannot be used with '--monitor all', which takes "
                         "both cards"};
    }
    if (!knobs_given.empty()) {
      return OptionError{"option '--" + std::string(pc::knob_name(knobs_given.front())) +
                         "' cannot be used with '--monitor all', which keeps every monitor's "
                         "knobs at their defaults"};
    }
  } else if (card_given && !options.monitor.decodes_dots()) {
    return OptionError{"option '--card' needs a monitor on the composite output: " +
                       std::string(kCompositeMonitors) + ", not " +
                       host::quoted(pc::monitor_name(options.monitor.kind()))};
  }
  // A knob the monitor does not have is refused as a card is on an RGBI monitor.
  for (const pc::Knob knob : knobs_given) {
    if (options.every_monitor || pc::has_knob(options.monitor.kind(), knob)) continue;
    return OptionError{"option '--" + std::string(pc::knob_name(knob)) +
                       "' needs the composite colour monitor, which has a " +
                       std::string(pc::knob_name(knob)) + " knob, not " +
                       host::quoted(pc::monitor_name(options.monitor.kind()))};
  }
  options.monitor = pc::Monitor(options.monitor.kind(), options.monitor.card(), knobs);
  // The contact sheet makes runs of its own, each with its own keys, and writes only itself.
  if (options.contact_sheet_path || options.contact_sheet_data_path) {
    const std::string sheet =
        options.contact_sheet_path ? "--contact-sheet" : "--contact-sheet-data";
    const std::pair<bool, std::string_view> others[] = {
        {options.frontend == FrontendChoice::window, "--window"},
        {options.terminal_graphics.has_value(), "--terminal-graphics"},
        {options.terminal_colors.has_value(), "--terminal-colors"},
        {options.frontend == FrontendChoice::terminal, "--terminal"},
        {options.keys.has_value(), "--keys"},
        {options.keys_file.has_value(), "--keys-file"},
        {options.setting.has_value(), "--setting"},
        {options.dump_path.has_value(), "--dump"},
        {options.screenshot_path.has_value(), "--screenshot"},
        {options.compare_monitors_path.has_value(), "--compare-monitors"},
    };
    for (const auto& [given, other] : others) {
      if (given) {
        return OptionError{"option '" + sheet + "' cannot be used with '" + std::string(other) +
                           "'"};
      }
    }
    options.frontend = FrontendChoice::headless;
  }
  // The terminal's rendering belongs to the terminal front-end alone, which it chooses
  // where no front-end is named (a display beside the terminal, X over SSH, changes
  // nothing then).
  for (const auto& [given, terminal_option] :
       {std::pair{options.terminal_graphics.has_value(), "--terminal-graphics"},
        std::pair{options.terminal_colors.has_value(), "--terminal-colors"}}) {
    if (!given) continue;
    if (options.frontend == FrontendChoice::window || options.frontend == FrontendChoice::headless)
      return OptionError{"option '" + std::string(terminal_option) + "' is for the terminal, not '" +
                         (options.frontend == FrontendChoice::window ? "--window" : "--headless") +
                         "'"};
    options.frontend = FrontendChoice::terminal;
  }
  // Full screen is the window's alone: elsewhere there is nothing to fill.
  if (options.fullscreen && (options.frontend == FrontendChoice::headless ||
                             options.frontend == FrontendChoice::terminal)) {
    return OptionError{"option '--fullscreen' is for the window, not '" +
                       std::string(options.contact_sheet_path        ? "--contact-sheet"
                                   : options.contact_sheet_data_path ? "--contact-sheet-data"
                                   : options.frontend == FrontendChoice::headless ? "--headless"
                                                                                  : "--terminal") +
                       "'"};
  }
  // Only the headless front-end stops a run where it can write the state or the picture.
  if (options.frontend != FrontendChoice::headless) {
    if (options.dump_path) return OptionError{"option '--dump' needs '--headless'"};
    if (options.screenshot_path) return OptionError{"option '--screenshot' needs '--headless'"};
    if (options.compare_monitors_path) {
      return OptionError{"option '--compare-monitors' needs '--headless'"};
    }
  }
  return options;
}

namespace {

// A terminal choice from its option, else from its environment variable when that is set,
// else left as it is; an error for a variable that names no choice.
template <typename Choice>
std::optional<OptionError> take_choice(const std::optional<Choice>& option,
                                       const char* variable_value, std::string_view variable,
                                       std::optional<Choice> (*named)(std::string_view),
                                       std::string_view names, Choice& choice) {
  if (option) {
    choice = *option;
  } else if (variable_value != nullptr && *variable_value != '\0') {
    const auto from_variable = named(variable_value);
    if (!from_variable) {
      return OptionError{std::string(variable) + " takes " + std::string(names) + ", not " +
                         host::quoted(variable_value)};
    }
    choice = *from_variable;
  }
  return std::nullopt;
}

}  // namespace

std::variant<host::terminal::TerminalSettings, OptionError> terminal_settings(
    const Options& options, const char* graphics_variable, const char* colors_variable) {
  host::terminal::TerminalSettings settings;
  settings.monitor = options.monitor;
  if (auto error = take_choice(options.terminal_graphics, graphics_variable,
                               kTerminalGraphicsVariable, host::terminal::graphics_choice_named,
                               host::terminal::kGraphicsChoiceNames, settings.graphics)) {
    return *error;
  }
  if (auto error = take_choice(options.terminal_colors, colors_variable, kTerminalColorsVariable,
                               host::terminal::color_choice_named,
                               host::terminal::kColorChoiceNames, settings.colors)) {
    return *error;
  }
  return settings;
}

}  // namespace app
