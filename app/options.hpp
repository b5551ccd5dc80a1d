#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/terminal/choices.hpp"
#include "pc/monitor.hpp"
#include "sheet/contact_sheet.hpp"
#include "preview/run_tool.hpp"

namespace app {

enum class FrontendChoice { automatic, window, terminal, headless };

// The host's options: how the PC is shown, never what the tool does.
struct Options {
  FrontendChoice frontend = FrontendChoice::automatic;
  std::optional<std::string> keys;       // a key script
  std::optional<std::string> keys_file;  // a file holding one
  int launch_mode = 3;                   // the BIOS video mode found at launch
  // A setting entered before any other key, as R<B>{Enter}<P>{Enter}<D>{Enter} would.
  std::optional<preview::Setting> setting;
  std::optional<std::string> dump_path;
  std::optional<std::string> screenshot_path;
  // The final screen as every monitor shows it, side by side (headless).
  std::optional<std::string> compare_monitors_path;
  // The four colours of the setting in force at the end, as the monitor shows them: a GIMP
  // palette, CSS or JSON by the name's extension ("-": JSON on standard output).
  std::optional<std::string> palette_path;
  // The monitor that shows the picture, and for one on the composite output the card's
  // revision; or, for the sheet's data alone, every monitor and card.
  pc::Monitor monitor;
  bool every_monitor = false;
  // Every setting at once: the sheet's picture, and its data (CSV or JSON by the name's
  // extension, or "-" for CSV on standard output). Either makes a run of its own, headless.
  std::optional<std::string> contact_sheet_path;
  std::optional<std::string> contact_sheet_data_path;
  // The sheet's arrangement: wide (16 backgrounds across) or square (two bands of eight).
  std::optional<sheet::SheetLayout> sheet_layout;
  // In multiples of 320 x 240: the window's starting size (0 picks one), the headless
  // screenshot's size (0 one image pixel a display pixel), the contact sheet's tiles (0 is 1).
  int scale = 0;
  bool fullscreen = false;
  // The terminal's rendering and colours as the command line asks for them; the
  // environment's (kTerminalGraphicsVariable, kTerminalColorsVariable) are read only where
  // the terminal front-end runs.
  std::optional<host::terminal::GraphicsChoice> terminal_graphics;
  std::optional<host::terminal::ColorChoice> terminal_colors;
  bool help = false;
  bool version = false;
};

// A file that an option names, as the checks before a run see it. A file option's row in
// option_table() joins it to those checks. "-" is standard input for a file read and
// standard output for one written, as everywhere; a file named so is "./-".
struct FileOption {
  enum class Use { read, written };
  enum class Format { text, binary };
  std::string_view option;  // "--dump"
  std::string_view what = {};    // "the dump"
  const std::string* path;  // standard input by its descriptor's name, /proc/self/fd/0
  Use use;
  Format format = Format::text;
};

// The files that the options name, in the order of option_table().
std::vector<FileOption> file_options(const Options& options);

enum class DataFormat { csv, json };
// The format of a contact sheet data file by its name: "-" and .csv are CSV, .json JSON.
std::optional<DataFormat> data_format(std::string_view path);

struct OptionError {
  std::string message;  // one line, naming the option
};

std::variant<Options, OptionError> parse_options(std::span<const std::string_view> arguments);

// The environment's say in the terminal's rendering, for a shell profile; the command line
// has the last word.
inline constexpr const char* kTerminalGraphicsVariable = "DOMINO_COLORS_TERMINAL_GRAPHICS";
inline constexpr const char* kTerminalColorsVariable = "DOMINO_COLORS_TERMINAL_COLORS";

// The terminal's settings from the options and the environment's values (null where not
// set); a bad value in the environment is an error that names the variable.
std::variant<host::terminal::TerminalSettings, OptionError> terminal_settings(
    const Options& options, const char* graphics_variable, const char* colors_variable);

// The text of --help, made from option_table().
std::string_view usage_text();

// The host's options, one row each, in the order --help lists them: the parser reads the
// command line by them, --help is made from them, and the tests hold the manual and the
// shells' completions to them. A new option is a new row (and its field in Options).
struct OptionParse;  // the options read so far, as a row's reader sees them
struct OptionRow {
  enum class Section { frontends, host_options, every_setting };
  // What follows the option: nothing, free text (a key script, a setting), a file or one of
  // a few words.
  enum class Value { none, text, file, choice };
  std::string_view name = {};        // "--keys"
  std::string_view short_name = {};  // "-h", or empty
  std::string_view value_name = {};  // as --help names it: "SCRIPT", "FILE.json"; empty for none
  Value value = Value::none;
  // A choice's words, or the endings of a file's name that the completions offer (empty:
  // any file), parted by blanks. A file option also takes -, the standard stream.
  std::string_view words = {};
  Section section = Section::host_options;
  std::string_view help = {};  // its description in --help, filled to the width there
  // Takes the option, as typed, into `parse` with its value (empty for Value::none); an
  // error names the option.
  std::optional<OptionError> (*take)(OptionParse& parse, const OptionRow& row,
                                     std::string_view option, std::string_view value) = nullptr;
  // A file's: where the options keep its name, what the checks before a run call it ("the
  // dump"), whether it is read or written, and how.
  std::optional<std::string> Options::*path = nullptr;
  std::string_view what = {};
  FileOption::Use use = FileOption::Use::written;
  FileOption::Format format = FileOption::Format::text;
};
std::span<const OptionRow> option_table();

}  // namespace app
