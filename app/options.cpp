/*
 * Turns the command line into a checked Options value or one OptionError. Each argument is looked
 * up in a table, whose row names the handler that checks the value and records it in an
 * OptionParse; a handler judges mostly its own value, and rules between options wait until the
 * last argument is read, so that their order on the command line does not matter there. The help
 * text and the list of files named by the options come from the same table, so a new row shows up
 * in all three. Environment variables come in later, when the terminal's settings are made from
 * the finished Options.
 */
#include "app/options.hpp"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <utility>

#include "app/file_ending.hpp"
#include "app/palette_file.hpp"
#include "app/setting.hpp"
#include "host/quoted.hpp"

namespace app {
namespace {

// take_scale tests against this widest limit alone. The two tighter limits are applied in
// checked_together, once it is known whether a sheet or a comparison is asked for.
constexpr int kLargestScale = 16;
constexpr int kLargestSheetScale = 4;
constexpr int kLargestComparisonScale = 4;

// The choices of --monitor and --card, as the errors name them.
constexpr std::string_view kMonitorChoices =
    "rgbi, 5153, no-brown, composite, green, amber or white";
constexpr std::string_view kCompositeMonitors = "composite, green, amber or white";

// The bounds are inclusive and the whole text must be the number: "12x" stops at the x and is
// refused, as are "", " 5" and "+5", since from_chars skips no blanks and takes no plus sign. A
// minus sign is read, which the knobs need, and digits too large for an int come back as an error
// rather than a wrapped value.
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
}  // namespace

// Standard output has no name ending to go by, so "-" stands for CSV. An empty result means the
// name tells no format, which take_data_file turns into an error.
std::optional<DataFormat> data_format(std::string_view path) {
  if (path == "-" || has_file_ending(path, ".csv")) return DataFormat::csv;
  if (has_file_ending(path, ".json")) return DataFormat::json;
  return std::nullopt;
}

// The options read so far.
struct OptionParse {
  // Handlers write straight into this, so an option left out keeps the default that Options gives
  // it.
  Options options;
  // Tells a front-end asked for by name from the starting value, so that take_frontend can compare
  // a second one with the first.
  bool frontend_named = false;
  // The monitor has a card value whether or not one was asked for, so only this flag lets
  // checked_together refuse a '--card' that would change nothing.
  bool card_given = false;
  // Kept apart from options.monitor because '--monitor' and '--card' each build a new Monitor
  // without knobs; checked_together puts them in at the end.
  pc::Knobs knobs;
  std::vector<pc::Knob> knobs_given;     // in the order given
  std::optional<std::string> bad_scale;  // the first value of '--scale' out of every range
};

namespace {

using Error = std::optional<OptionError>;

// Naming the same front-end twice passes, while '--window --headless' fails at the second.
// Front-ends implied by other options are settled later and do not pass through here.
template <FrontendChoice kChoice>
Error take_frontend(OptionParse& parse, const OptionRow&, std::string_view option,
                    std::string_view) {
  if (parse.frontend_named && parse.options.frontend != kChoice) {
    return OptionError{named(option) + " conflicts with another front-end"};
  }
  parse.frontend_named = true;
  parse.options.frontend = kChoice;
  return std::nullopt;
}

// The flag is chosen at compile time by a member pointer, so one body serves each plain switch.
// Repeating the switch changes nothing.
template <bool Options::*kFlag>
Error take_flag(OptionParse& parse, const OptionRow&, std::string_view, std::string_view) {
  parse.options.*kFlag = true;
  return std::nullopt;
}

// The last value given wins. An empty one still counts as given: '--keys=' leaves an engaged,
// empty string, which conflicts with '--keys-file' like any other script.
template <std::optional<std::string> Options::*kText>
Error take_text(OptionParse& parse, const OptionRow&, std::string_view, std::string_view value) {
  parse.options.*kText = std::string(value);
  return std::nullopt;
}

// The row says which member receives the name, so a row that uses this handler, directly or
// through the two below, must set .path. A repeated option replaces the earlier name.
Error take_file(OptionParse& parse, const OptionRow& row, std::string_view option,
                std::string_view value) {
  if (value.empty()) return OptionError{named(option) + " needs a file name"};
  parse.options.*row.path = std::string(value);
  return std::nullopt;
}

// The ending is checked at once, before any run is made. An empty value skips that check so that
// take_file answers it with the plainer error that a file name is needed.
Error take_data_file(OptionParse& parse, const OptionRow& row, std::string_view option,
                     std::string_view value) {
  if (!value.empty() && !data_format(value)) {
    return OptionError{"option '--contact-sheet-data' takes a name ending in .csv or .json, "
                       "or -, not " + host::quoted(value)};
  }
  return take_file(parse, row, option, value);
}

// Works as take_data_file does, with palette_format as the judge of the name; here too an empty
// value is left to take_file.
Error take_palette_file(OptionParse& parse, const OptionRow& row, std::string_view option,
                        std::string_view value) {
  if (!value.empty() && !palette_format(value)) {
    return OptionError{"option '--palette-file' takes a name ending in .gpl, .css or .json, "
                       "or -, not " + host::quoted(value)};
  }
  return take_file(parse, row, option, value);
}

// A later '--monitor' overrides an earlier one, in both directions between a name and "all".
// Whether "all" fits the other options is left to checked_together, since '--contact-sheet-data'
// may still follow.
Error take_monitor(OptionParse& parse, const OptionRow&, std::string_view, std::string_view value) {
  if (value == "all") {
    parse.options.every_monitor = true;
  } else if (const auto kind = pc::monitor_named(value)) {
    // Without this, '--monitor all --monitor green' would still ask for every monitor.
    parse.options.every_monitor = false;
    // The card read so far is carried over, so '--card old --monitor green' and the reverse order
    // give the same monitor.
    parse.options.monitor = pc::Monitor(*kind, parse.options.monitor.card());
  } else {
    return OptionError{"option '--monitor' takes " + std::string(kMonitorChoices) +
                       " (or all, with '--contact-sheet-data'), not " + host::quoted(value)};
  }
  return std::nullopt;
}

// The layout stays empty in Options unless it is given, which is how checked_together notices one
// without a sheet.
Error take_sheet_layout(OptionParse& parse, const OptionRow&, std::string_view,
                        std::string_view value) {
  const auto layout = sheet::sheet_layout_named(value);
  if (!layout) {
    return OptionError{"option '--sheet-layout' takes wide or square, not " + host::quoted(value)};
  }
  parse.options.sheet_layout = *layout;
  return std::nullopt;
}

// The mirror of take_monitor: the kind read so far is kept and only the card changes.
Error take_card(OptionParse& parse, const OptionRow&, std::string_view, std::string_view value) {
  const auto card = pc::card_named(value);
  if (!card) return OptionError{"option '--card' takes old or new, not " + host::quoted(value)};
  parse.card_given = true;
  parse.options.monitor = pc::Monitor(parse.options.monitor.kind(), *card);
  return std::nullopt;
}

// A monitor's knob, by the option's name.
Error take_knob(OptionParse& parse, const OptionRow& row, std::string_view option,
                std::string_view value) {
  // The row's name without its two dashes is the knob's name, "--hue" giving "hue". The result is
  // dereferenced with no test, so a row may use this handler only if pc::knob_named knows its
  // name.
  const pc::Knob knob = *pc::knob_named(row.name.substr(2));
  const pc::KnobRange range = pc::knob_range(knob);
  // The limits come from the knob itself, while those in the help text are written out by hand in
  // kOptions; a change to one needs the other.
  const auto number = whole_number(value, range.lowest, range.highest);
  if (!number) {
    return OptionError{named(option) + " takes a whole number of " +
                       std::string(pc::knob_unit(knob)) + " from " +
                       std::to_string(range.lowest) + " to " + std::to_string(range.highest) +
                       ", not " + host::quoted(value)};
  }
  pc::set_knob(parse.knobs, knob, *number);
  // A knob given twice is listed twice, but its last value stands in parse.knobs. The list serves
  // only the checks and their messages.
  parse.knobs_given.push_back(knob);
  return std::nullopt;
}

// The lookup's result is stored before it is tested. A name it does not know leaves the field
// empty, but the error returned then ends the whole parse, so that empty value goes no further.
Error take_terminal_graphics(OptionParse& parse, const OptionRow&, std::string_view option,
                             std::string_view value) {
  parse.options.terminal_graphics = host::terminal::graphics_choice_named(value);
  if (parse.options.terminal_graphics) return std::nullopt;
  return OptionError{named(option) + " takes " +
                     std::string(host::terminal::kGraphicsChoiceNames) + ", not " +
                     host::quoted(value)};
}

Error take_terminal_colors(OptionParse& parse, const OptionRow&, std::string_view option,
                           std::string_view value) {
  parse.options.terminal_colors = host::terminal::color_choice_named(value);
  if (parse.options.terminal_colors) return std::nullopt;
  return OptionError{named(option) + " takes " + std::string(host::terminal::kColorChoiceNames) +
                     ", not " + host::quoted(value)};
}

// The three numbers are read and checked as one by parse_setting; an empty result is refused with
// the allowed ranges spelled out.
Error take_setting(OptionParse& parse, const OptionRow&, std::string_view, std::string_view value) {
  parse.options.setting = parse_setting(value);
  if (parse.options.setting) return std::nullopt;
  return OptionError{"option '--setting' takes B,P,D: a background 0 to 15, a palette 0 "
                     "or 1 and a domino colour 1 to 3, not " + host::quoted(value)};
}

Error take_launch_mode(OptionParse& parse, const OptionRow&, std::string_view option,
                       std::string_view value) {
  const auto number = whole_number(value, 0, 7);
  if (!number) {
    return OptionError{named(option) + " takes a whole number from 0 to 7, not " +
                       host::quoted(value)};
  }
  parse.options.launch_mode = *number;
  return std::nullopt;
}

Error take_scale(OptionParse& parse, const OptionRow&, std::string_view, std::string_view value) {
  // Its range depends on what it sizes, known only once every option is read.
  const auto number = whole_number(value, 1, kLargestScale);
  // Only the first bad value is kept, and a good one after it does not clear it: '--scale 20
  // --scale 2' is still refused, with 20 in the message.
  if (!number && !parse.bad_scale) parse.bad_scale = std::string(value);
  if (number) parse.options.scale = *number;
  return std::nullopt;
}

using enum OptionRow::Section;
using enum OptionRow::Value;

using Use = FileOption::Use;
using Format = FileOption::Format;

// Within a section, --help lists the rows in this order. A row that takes a value must set .value,
// or parse_options refuses the value; one that names a file must also set .path, or file_options
// passes it over. The initializers must follow the order in which OptionRow declares its members.
constexpr OptionRow kOptions[] = {
    {.name = "--window",
     .section = frontends,
     .help = "show the PC's screen in a window, with sound",
     .take = take_frontend<FrontendChoice::window>},
    {.name = "--terminal",
     .section = frontends,
     .help = "show it in this terminal",
     .take = take_frontend<FrontendChoice::terminal>},
    {.name = "--headless",
     .section = frontends,
     .help = "no display, no sound, a virtual clock (for tests)",
     .take = take_frontend<FrontendChoice::headless>},
    {.name = "--keys",
     .value_name = "SCRIPT",
     .value = text,
     .help = "type these keys first, e.g. 'R12{Enter}{Enter}{Enter}'",
     .take = take_text<&Options::keys>},
    {.name = "--keys-file",
     .value_name = "FILE",
     .value = file,
     .help = "the same, read from FILE (- for standard input)",
     .take = take_file,
     .path = &Options::keys_file,
     .what = "the key script",
     .use = Use::read},
    {.name = "--setting",
     .value_name = "B,P,D",
     .value = text,
     .help = "start with background B (0-15), palette P (0-1) and domino\n"
             "colour D (1-3) entered, as R<B>{Enter}<P>{Enter}<D>{Enter}\n"
             "typed first; the end in the window or terminal tells the\n"
             "last setting",
     .take = take_setting},
    {.name = "--launch-mode",
     .value_name = "N",
     .value = choice,
     .words = "0 1 2 3 4 5 6 7",
     .help = "for tests: the PC's video mode at start (0-7), set again\n"
             "at the end; default 3, 80-column colour text",
     .take = take_launch_mode},
    {.name = "--dump",
     .value_name = "FILE.json",
     .value = file,
     .words = "json",
     .help = "headless (implied): write the machine state at the end",
     .take = take_file,
     .path = &Options::dump_path,
     .what = "the dump"},
    {.name = "--screenshot",
     .value_name = "FILE.png",
     .value = file,
     .words = "png",
     .help = "headless (implied): write the picture at the end (with\n"
             "--scale N: N x 320 x 240, as the window shows it)",
     .take = take_file,
     .path = &Options::screenshot_path,
     .what = "the screenshot",
     .format = Format::binary},
    {.name = "--compare-monitors",
     .value_name = "FILE.png",
     .value = file,
     .words = "png",
     .help = "headless (implied): the picture at the end as every\n"
             "monitor shows it, side by side, each with its grade",
     .take = take_file,
     .path = &Options::compare_monitors_path,
     .what = "the comparison of monitors",
     .format = Format::binary},
    {.name = "--palette-file",
     .value_name = "FILE.gpl|FILE.css|FILE.json|-",
     .value = file,
     .words = "gpl css json",
     .help = "write the four colours of the setting at the end as the\n"
             "monitor shows them: a GIMP palette, CSS custom properties or\n"
             "JSON by the name's ending (- for JSON on standard output)",
     .take = take_palette_file,
     .path = &Options::palette_path,
     .what = "the palette file"},
    {.name = "--monitor",
     .value_name = "NAME",
     .value = choice,
     .words = "rgbi 5153 no-brown composite green amber white all",
     .help = "the display: rgbi (default), 5153, no-brown, composite,\n"
             "green, amber or white (all: every one, for the sheet's data)",
     .take = take_monitor},
    {.name = "--card",
     .value_name = "old|new",
     .value = choice,
     .words = "old new",
     .help = "the card's composite output for composite, green, amber and\n"
             "white: old (before 1983) or new (default)",
     .take = take_card},
    {.name = "--hue",
     .value_name = "DEGREES",
     .value = text,
     .help = "composite: the tint knob, -180 to 180 (default 0)",
     .take = take_knob},
    {.name = "--saturation",
     .value_name = "PERCENT",
     .value = text,
     .help = "composite: the colour knob, 0 to 200 (default 100)",
     .take = take_knob},
    {.name = "--contrast",
     .value_name = "PERCENT",
     .value = text,
     .help = "the contrast knob, 0 to 200 (default 100); on the 5153 it\n"
             "dims colours 0-7 alone",
     .take = take_knob},
    {.name = "--brightness",
     .value_name = "PERCENT",
     .value = text,
     .help = "the brightness knob, -100 to 100 (default 0)",
     .take = take_knob},
    {.name = "--scale",
     .value_name = "N",
     .value = choice,
     .words = "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16",
     .help = "window: starting size, the picture N x 320 x 240 (1-16)",
     .take = take_scale},
    {.name = "--fullscreen",
     .help = "window: start full screen (Alt+Enter toggles)",
     .take = take_flag<&Options::fullscreen>},
    {.name = "--terminal-graphics",
     .value_name = "auto|sixel|kitty|blocks|text",
     .value = choice,
     .words = "auto sixel kitty blocks text",
     .help = "terminal (implied): how to draw the picture; auto picks the\n"
             "best the terminal offers (also DOMINO_COLORS_TERMINAL_GRAPHICS)",
     .take = take_terminal_graphics},
    {.name = "--terminal-colors",
     .value_name = "auto|truecolor|256|16",
     .value = choice,
     .words = "auto truecolor 256 16",
     .help = "terminal (implied): the colours to use; auto goes by the\n"
             "terminal (also DOMINO_COLORS_TERMINAL_COLORS)",
     .take = take_terminal_colors},
    {.name = "--help",
     .short_name = "-h",
     .help = "show this help and exit",
     .take = take_flag<&Options::help>},
    {.name = "--version",
     .help = "show the version and exit",
     .take = take_flag<&Options::version>},
    {.name = "--contact-sheet",
     .value_name = "FILE.png",
     .value = file,
     .words = "png",
     .section = every_setting,
     .help = "the 96 settings side by side, each graded for legibility",
     .take = take_file,
     .path = &Options::contact_sheet_path,
     .what = "the contact sheet",
     .format = Format::binary},
    {.name = "--contact-sheet-data",
     .value_name = "FILE.csv|FILE.json|-",
     .value = file,
     .words = "csv json",
     .section = every_setting,
     .help = "their colours, contrast ratios, grades and ranks (- for CSV\n"
             "on standard output); --scale N (1-4) sizes the sheet's tiles",
     .take = take_data_file,
     .path = &Options::contact_sheet_data_path,
     .what = "the contact sheet data"},
    {.name = "--sheet-layout",
     .value_name = "wide|square",
     .value = choice,
     .words = "wide square",
     .section = every_setting,
     .help = "the sheet's tiles: wide, 16 backgrounds across (default), or\n"
             "square, two bands of eight, for a screen or a page",
     .take = take_sheet_layout},
};

// Where the options' descriptions begin in --help, the least room before one, and the
// column no line goes past, so that it reads whole on an 80-column terminal.
constexpr std::size_t kHelpColumn = 25;
constexpr std::size_t kHelpGap = 2;
constexpr std::size_t kHelpWidth = 79;

// An option's description, its lines taken as one text, filled into lines that end before
// kHelpWidth at its column; the first after `line` (the option, padded to the column).
void append_description(std::string& usage, std::string line, std::string_view help) {
  std::string words(help);
  // The line breaks written in the table count only as blanks here, so where a help string is
  // broken in the source does not affect the output.
  std::replace(words.begin(), words.end(), '\n', ' ');
  std::string_view rest = words;
  constexpr std::size_t kRoom = kHelpWidth - kHelpColumn;
  while (rest.size() > kRoom) {
    // The search starts at index 54, one past the last character that fits, so a line of exactly
    // 54 characters followed by a blank is kept whole: 25 + 54 fills the 79 columns.
    const std::size_t cut = rest.rfind(' ', kRoom);
    // With no usable blank the loop could not shorten the text, so it stops and the rest goes out
    // on one long line.
    if (cut == std::string_view::npos || cut == 0) break;  // a word longer than the room
    usage += line + std::string(rest.substr(0, cut)) + '\n';
    line.assign(kHelpColumn, ' ');
    // The blank at the cut is dropped with the line, so the next one starts on a word.
    rest.remove_prefix(cut + 1);
  }
  usage += line + std::string(rest) + '\n';
}

// The front matter and the closing notes are fixed text; the option lists between them are built
// from kOptions, one pass over the table for each heading.
std::string make_usage_text() {
  std::string usage = R"(Usage: domino-colors [OPTION]...
Try background, palette and domino colours for the dominoes game.
)";
  const std::pair<OptionRow::Section, std::string_view> headings[] = {
      {frontends, "Front-ends (the window when a display is available, otherwise the terminal):"},
      {host_options, "Host options:"},
      {every_setting, "Every setting at once (headless, on its own):"},
  };
  for (const auto& [section, heading] : headings) {
    usage += '\n';
    usage += heading;
    usage += '\n';
    for (const OptionRow& row : kOptions) {
      if (row.section != section) continue;
      std::string line = "  ";
      if (!row.short_name.empty()) line += std::string(row.short_name) + ", ";
      line += row.name;
      if (!row.value_name.empty()) line += " " + std::string(row.value_name);
      // An option too long for the column gets a line of its own. '--screenshot FILE.png' takes 23
      // columns with its indent and just fits with the gap of 2; '--contact-sheet FILE.png' takes
      // 26 and does not.
      if (line.size() + kHelpGap > kHelpColumn) {
        usage += line + '\n';
        line.clear();
      }
      // Pads a short option to the column; after the clear above it yields 25 blanks, so the
      // description starts in the same place either way.
      line.resize(kHelpColumn, ' ');
      append_description(usage, std::move(line), row.help);
    }
  }
  // This part is printed as it stands, without append_description, so its lines must be kept
  // within the width by hand.
  usage += R"(
The tool's keys, at its command prompt: R enters new values (background,
palette, domino colour, each line ended with Enter), V puts the colours back to
a visible state, H shows the help page, Q quits.
The host's keys, which the tool never sees: Ctrl+Pause or Ctrl+ScrollLock is
Ctrl-Break (so is Ctrl-C in the terminal); in the window Alt+Enter switches
full screen, PrintScreen saves the screen as a PNG in the pictures folder, and
Ctrl+Alt+M steps through the monitors and Ctrl+Alt+C through the cards;
Ctrl+Alt+K chooses the knob to turn (hue, saturation, contrast, brightness),
Ctrl+Alt+minus and Ctrl+Alt+equals (plus) turn it down and up.
One key a step, typed as an R entry at the command prompt: in the window
Ctrl+Alt+B steps the background up (with Shift down), Ctrl+Alt+P the palette
and Ctrl+Alt+D the domino colour (with Shift down); in the terminal the same
keys step up and Alt+Shift+B and Alt+Shift+D step down.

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
  return usage;
}

// Names must match in full, so '--head' is not taken for '--headless'. The pointer leads into the
// constant table and stays good for the whole run; null means no such option.
const OptionRow* row_named(std::string_view option) {
  for (const OptionRow& row : kOptions) {
    // The test for an empty short name matters: without it an empty argument would equal the
    // missing short name of the first such row and be taken for that option.
    if (option == row.name || (!row.short_name.empty() && option == row.short_name)) return &row;
  }
  return nullptr;
}

// What the options say together, once each is read.
std::variant<Options, OptionError> checked_together(OptionParse& parse) {
  // A reference, so the front-end and monitor settled below are written into the parse itself. The
  // steps depend on their order: later ones rely on the front-end that earlier ones chose.
  Options& options = parse.options;
  // Also a reference, so a value stored in parse.bad_scale by the two checks below is seen by the
  // test that reports it.
  const std::optional<std::string>& bad_scale = parse.bad_scale;
  // A sheet at scale 4 is 23168 x 7472 pixels; larger ones would take far more memory, for
  // pictures no viewer shows whole.
  if (options.contact_sheet_path && !bad_scale && options.scale > kLargestSheetScale) {
    // Reached by scales 5 to 16, which take_scale let through. '--scale 5' with a sheet is then
    // reported with the limit of 4, just as 20 would be.
    parse.bad_scale = std::to_string(options.scale);
  }
  // Each of the eleven screens of the comparison at scale 4 is already larger than most
  // displays show.
  if (options.compare_monitors_path && !bad_scale && options.scale > kLargestComparisonScale) {
    parse.bad_scale = std::to_string(options.scale);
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
  // The layout arranges the sheet's picture; nothing else has one.
  if (options.sheet_layout && !options.contact_sheet_path) {
    return OptionError{"option '--sheet-layout' needs '--contact-sheet'"};
  }
  if (options.keys && options.keys_file) {
    return OptionError{"options '--keys' and '--keys-file' cannot be used together"};
  }
  if (options.every_monitor) {
    // "All" makes sense only for the table of data: a sheet's picture shows one monitor, so having
    // the picture as well is refused.
    if (!options.contact_sheet_data_path || options.contact_sheet_path) {
      return OptionError{
          "option '--monitor' takes all only with '--contact-sheet-data' alone, for every "
          "monitor's data"};
    }
    if (parse.card_given) {
      return OptionError{"option '--card' cannot be used with '--monitor all', which takes "
                         "both cards"};
    }
    // The knob given first is the one the message names.
    if (!parse.knobs_given.empty()) {
      return OptionError{"option '--" + std::string(pc::knob_name(parse.knobs_given.front())) +
                         "' cannot be used with '--monitor all', which keeps every monitor's "
                         "knobs at their defaults"};
    }
  } else if (parse.card_given && !options.monitor.decodes_dots()) {
    // The monitor quoted may be one the user never typed, since the default is checked like a
    // named one.
    return OptionError{"option '--card' needs a monitor on the composite output: " +
                       std::string(kCompositeMonitors) + ", not " +
                       host::quoted(pc::monitor_name(options.monitor.kind()))};
  }
  // A knob the monitor does not have is refused as a card is on an RGBI monitor.
  for (const pc::Knob knob : parse.knobs_given) {
    if (options.every_monitor || pc::has_knob(options.monitor.kind(), knob)) continue;
    return OptionError{"option '--" + std::string(pc::knob_name(knob)) +
                       "' needs the composite colour monitor, which has a " +
                       std::string(pc::knob_name(knob)) + " knob, not " +
                       host::quoted(pc::monitor_name(options.monitor.kind()))};
  }
  // Only now are the kind, the card and the knobs all final and known to fit together, so the
  // monitor is built once more with the three of them.
  options.monitor = pc::Monitor(options.monitor.kind(), options.monitor.card(), parse.knobs);
  // The contact sheet makes runs of its own, each with its own keys, and writes only itself.
  if (options.contact_sheet_path || options.contact_sheet_data_path) {
    // When both the sheet and its data are asked for, the messages speak of '--contact-sheet'.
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
        {options.palette_path.has_value(), "--palette-file"},
    };
    // The first clash in the order of this list is reported, whatever the order on the command
    // line. '--headless' is not in the list, so naming it beside a sheet is allowed.
    for (const auto& [given, other] : others) {
      if (given) {
        return OptionError{"option '" + sheet + "' cannot be used with '" + std::string(other) +
                           "'"};
      }
    }
    // Settles the front-end for the checks below, so that '--fullscreen' beside a sheet is refused
    // too.
    options.frontend = FrontendChoice::headless;
  }
  // The terminal's rendering belongs to the terminal front-end alone, which it chooses
  // where no front-end is named (a display beside the terminal, X over SSH, changes
  // nothing then).
  for (const auto& [given, terminal_option] :
       {std::pair{options.terminal_graphics.has_value(), "--terminal-graphics"},
        std::pair{options.terminal_colors.has_value(), "--terminal-colors"}}) {
    if (!given) continue;
    // By this point a sheet with a terminal option has already been turned away, so headless here
    // means that the user named it.
    if (options.frontend == FrontendChoice::window || options.frontend == FrontendChoice::headless)
      return OptionError{"option '" + std::string(terminal_option) + "' is for the terminal, not '" +
                         (options.frontend == FrontendChoice::window ? "--window" : "--headless") +
                         "'"};
    // The second terminal option then finds the terminal already chosen and passes. It also has to
    // come before the headless choice below: '--terminal-colors 16 --dump a.json' becomes a
    // terminal run, and the dump is refused.
    options.frontend = FrontendChoice::terminal;
  }
  // Only the headless front-end stops a run where it can write the state or the picture:
  // asking for either chooses it where no front-end is named.
  std::string_view headless_by = "--headless";
  // The palette file is left out of this list on purpose of the rule above: asking for it alone
  // does not make the run headless.
  if (options.frontend == FrontendChoice::automatic) {
    for (const auto& [given, output] :
         {std::pair{options.dump_path.has_value(), "--dump"},
          std::pair{options.screenshot_path.has_value(), "--screenshot"},
          std::pair{options.compare_monitors_path.has_value(), "--compare-monitors"}}) {
      if (!given) continue;
      options.frontend = FrontendChoice::headless;
      // Remembered for the '--fullscreen' error, so that '--dump a.json --fullscreen' is told of
      // '--dump', which was typed, and not of '--headless', which was not.
      headless_by = output;
      break;
    }
  }
  // Full screen is the window's alone: elsewhere there is nothing to fill.
  if (options.fullscreen && (options.frontend == FrontendChoice::headless ||
                             options.frontend == FrontendChoice::terminal)) {
    return OptionError{"option '--fullscreen' is for the window, not '" +
                       std::string(options.contact_sheet_path        ? "--contact-sheet"
                                   : options.contact_sheet_data_path ? "--contact-sheet-data"
                                   : options.frontend == FrontendChoice::headless ? headless_by
                                                                                  : "--terminal") +
                       "'"};
  }
  // An automatic front-end with one of these outputs has become headless above, so these errors
  // are met only where the window or the terminal was named or implied.
  if (options.frontend != FrontendChoice::headless) {
    if (options.dump_path) return OptionError{"option '--dump' needs '--headless'"};
    if (options.screenshot_path) return OptionError{"option '--screenshot' needs '--headless'"};
    if (options.compare_monitors_path) {
      return OptionError{"option '--compare-monitors' needs '--headless'"};
    }
  }
  return options;
}

}  // namespace

// The span views the constant table, so it stays valid for the whole run.
std::span<const OptionRow> option_table() {
  return kOptions;
}

// Lists the files in the table's order, not the command line's. Each entry is given a pointer to
// the path inside `options`, so the caller must keep that object alive and unchanged while it uses
// the list.
std::vector<FileOption> file_options(const Options& options) {
  // Static because its address is handed out below and must outlast the call.
  static const std::string standard_input = "/proc/self/fd/0";
  std::vector<FileOption> named_files;
  for (const OptionRow& row : kOptions) {
    // Skips the rows that name no file and the files that were not asked for.
    if (row.path == nullptr || !(options.*row.path)) continue;
    const std::string& path = *(options.*row.path);
    // Only an input's "-" is replaced, by the path under which Linux offers standard input as a
    // file; an output's "-" is passed on as it is.
    named_files.push_back({row.name, row.what,
                           row.use == FileOption::Use::read && path == "-" ? &standard_input : &path,
                           row.use, row.format});
  }
  return named_files;
}

// The text is built on the first call and kept, so the view returned stays valid until the program
// ends.
std::string_view usage_text() {
  static const std::string text = make_usage_text();
  return text;
}

// Reading starts at the first element, so the program's own name must not be among the arguments.
// The first error ends the parse, and '--help' does not cut it short: a bad option after it is
// still an error.
std::variant<Options, OptionError> parse_options(std::span<const std::string_view> arguments) {
  OptionParse parse;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view option = arguments[i];
    std::optional<std::string_view> inline_value;
    // Only long options take a value after an equals sign, and the first sign divides them:
    // '--keys=a=b' gives "a=b". '-h=x' is left whole and so is unknown.
    if (const auto equals = option.find('='); option.starts_with("--") && equals != option.npos) {
      inline_value = option.substr(equals + 1);
      option = option.substr(0, equals);
    }
    const OptionRow* row = row_named(option);
    if (row == nullptr) return OptionError{"unknown option " + host::quoted(arguments[i])};
    std::string_view value;
    if (row->value == OptionRow::Value::none) {
      // Even '--help=' is refused, because an empty value after the sign is still a value.
      if (inline_value) return OptionError{named(option) + " takes no value"};
    } else if (inline_value) {
      value = *inline_value;
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken whatever it looks like, which lets '--hue -30' work; it also
      // means that '--keys --headless' types "--headless" as the script. Moving i on keeps the
      // value from being read as an option.
      value = arguments[++i];
    } else {
      return OptionError{named(option) + " needs a value"};
    }
    if (auto error = row->take(parse, *row, option, value)) return *error;
  }
  // Called only after every argument has passed its own handler, so it can rely on each value
  // being well formed, the scale apart, whose error is still waiting.
  return checked_together(parse);
}

namespace {

// A terminal choice from its option, else from its environment variable when that is set,
// else left as it is; an error for a variable that names no choice.
template <typename Choice>
std::optional<OptionError> take_choice(const std::optional<Choice>& option,
                                       const char* variable_value, std::string_view variable,
                                       std::optional<Choice> (*named)(std::string_view),
                                       std::string_view names, Choice& choice) {
  // With the option given the variable is not looked at, so a bad value in the environment cannot
  // stop a run that does not use it.
  if (option) {
    choice = *option;
  } else if (variable_value != nullptr && *variable_value != '\0') {
    // An empty variable has been treated as unset by now, so this text has at least one character.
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

// Either variable may be null when it is not set. When neither option nor variable speaks, the
// default in TerminalSettings stands, and if both variables are wrong the graphics one is
// reported.
std::variant<host::terminal::TerminalSettings, OptionError> terminal_settings(
    const Options& options, const char* graphics_variable, const char* colors_variable) {
  host::terminal::TerminalSettings settings;
  // The monitor comes with its card and knobs, which checked_together has already put in.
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
