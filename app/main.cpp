// domino-colors: the colour-preview tool on a virtual PC.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "app/allocator.hpp"
#include "app/options.hpp"
#include "app/palette_file.hpp"
#include "app/session.hpp"
#include "app/setting.hpp"
#include "host/picture/png.hpp"
#include "host/key_script.hpp"
#include "host/message.hpp"
#include "host/output_file.hpp"
#include "host/quoted.hpp"
#include "host/signals.hpp"
#include "host/terminal/terminal_frontend.hpp"
#include "host/picture/scaled_picture.hpp"
#include "host/window/window_frontend.hpp"
#include "app/icon.hpp"
#include "sheet/contact_sheet.hpp"
#include "sheet/monitor_comparison.hpp"

#ifndef DOMINO_APP_ID
#define DOMINO_APP_ID "domino-colors"
#endif
#ifndef DOMINO_COLORS_VERSION
#define DOMINO_COLORS_VERSION "0"
#endif

namespace {

constexpr int kHostError = 2;
constexpr int kOutputError = 1;
// The comparison of monitors shows each screen at twice the window's smallest size unless
// --scale says otherwise: big enough to see a composite monitor's fringes.
constexpr int kComparisonScale = 2;

void report(const std::string& message) {
  std::fprintf(stderr, "domino-colors: %s\n", message.c_str());
}

// Which of the standard descriptors 0 to 2 were closed at the start.
struct ClosedAtStart {
  bool closed[3] = {false, false, false};
  bool output() const { return closed[1]; }
};

const char* const kStandardNames[3] = {"standard input", "standard output", "standard error"};

// Opens /dev/null on each of descriptors 0 to 2 that is closed, before anything else opens
// a file: otherwise the next file opened (a pipe, the window system's connection) takes its
// number, and what goes to standard output or error would be written into that.
ClosedAtStart open_closed_standard_descriptors() {
  ClosedAtStart closed;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    closed.closed[fd] = true;
    // The lowest free number: this one, as those below it are open by now.
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
  return closed;
}

// Writes all of `text` to standard output; nothing, or why it could not be written.
std::optional<std::string> write_standard_output(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(1, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::string("cannot write to standard output: ") + std::strerror(errno);
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return std::nullopt;
}

// A standard descriptor that an option reads or writes but that was closed at the start
// (and is /dev/null now): what was asked cannot be done.
struct ClosedStream {
  std::string message;
  int status;
};
std::optional<ClosedStream> closed_stream(const app::Options& options,
                                          const ClosedAtStart& closed) {
  if (options.keys_file) {
    // Standard input by "-" or by a name of its descriptor (/dev/stdin, /proc/self/fd/0).
    const auto descriptor =
        *options.keys_file == "-" ? std::optional<int>(0) : host::output_descriptor(*options.keys_file);
    if (descriptor && *descriptor >= 0 && *descriptor <= 2 && closed.closed[*descriptor]) {
      return ClosedStream{"cannot read the key script from " +
                              std::string(kStandardNames[*descriptor]) + ": it is closed",
                          kHostError};
    }
  }
  for (const app::FileOption& file : app::file_options(options)) {
    if (file.use != app::FileOption::Use::written) continue;
    const auto descriptor = host::output_descriptor(*file.path);
    if (descriptor && *descriptor >= 0 && *descriptor <= 2 && closed.closed[*descriptor]) {
      return ClosedStream{"cannot write " + std::string(file.what) + " to " +
                              kStandardNames[*descriptor] + ": it is closed",
                          kOutputError};
    }
  }
  return std::nullopt;
}

// Files that the options name are checked before anything is read or run: two options
// naming one file would overwrite each other (or the key script) unseen, two outputs on one
// descriptor or open file would be mixed, and an output that cannot be written is a bad
// value of its option. Finding that out makes, changes and removes nothing.
std::optional<std::string> file_problem(const app::Options& options) {
  using Use = app::FileOption::Use;
  const std::vector<app::FileOption> files = app::file_options(options);
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      const bool both_written = files[i].use == Use::written && files[j].use == Use::written;
      if (files[i].use == Use::read && files[j].use == Use::read) continue;
      const std::string& a = *files[i].path;
      const std::string& b = *files[j].path;
      if (!(both_written ? host::same_output(a, b) : host::same_file(a, b))) continue;
      const std::string both =
          "options '" + std::string(files[i].option) + "' and '" + std::string(files[j].option);
      if (both_written && host::output_descriptor(a) == 1 && host::output_descriptor(b) == 1) {
        return both + "' both write to standard output";
      }
      return both + "' name the same file " + host::quoted(b);
    }
  }
  for (const app::FileOption& file : files) {
    if (file.use != Use::written) continue;
    if (const auto error = host::check_output_file(*file.path)) {
      return "option '" + std::string(file.option) + "': " + *error;
    }
    // A picture's bytes on a terminal would be taken as commands and garble it.
    if (file.format == app::FileOption::Format::binary && host::output_is_terminal(*file.path)) {
      const auto descriptor = host::output_descriptor(*file.path);
      const std::string where =
          !descriptor        ? host::quoted(*file.path)
          : *descriptor <= 2 ? "on " + std::string(kStandardNames[*descriptor])
                             : "on descriptor " + std::to_string(*descriptor);
      return "option '" + std::string(file.option) + "': will not write a PNG to the terminal " +
             where + "; send it to a file or a pipe";
    }
  }
  return std::nullopt;
}

// The palette file of --palette-file for the setting at the end of a run on `monitor`: the
// exit status it leaves, 0 or kOutputError. A run that ended before start-up had set a
// setting has none to write.
int write_palette_file(const app::Options& options, const preview::Setting& setting,
                       const pc::Monitor& monitor) {
  if (!options.palette_path) return 0;
  const auto text =
      app::palette_text(setting, monitor, *app::palette_format(*options.palette_path));
  if (!text) {
    report("no palette file written: the run ended before the tool had set its colours");
    return kOutputError;
  }
  if (const auto error = host::write_output_file(*options.palette_path, *text)) {
    report(*error);
    return kOutputError;
  }
  return 0;
}

int run_headless(const app::Options& options, host::KeyScript script) {
  // Held until the files are written: a termination signal stops the run at its next wait,
  // and one that comes later does not cut the dump or the screenshot short.
  host::HostSignals signals;
  const auto session = app::run_headless_session(
      std::move(script), static_cast<std::uint8_t>(options.launch_mode),
      options.dump_path ? app::ToneRecord::on : app::ToneRecord::off, &signals, options.monitor,
      options.dump_path ? app::DumpKept::text : app::DumpKept::none);
  int status = 0;
  if (options.dump_path) {
    if (const auto error = host::write_output_file(*options.dump_path, session.dump_text + '\n')) {
      report(*error);
      status = kOutputError;
    }
  }
  if (options.screenshot_path) {
    std::string error;
    // Scaled, the picture is as the window shows it, square pixels at the tube's 4:3; else
    // one image pixel a display pixel (on a composite-fed monitor a dot), whose shape the
    // file tells.
    const bool written =
        options.scale > 0
            ? host::write_png(host::picture::scale_picture(session.picture, options.scale),
                              *options.screenshot_path, error)
            : host::write_png(session.picture, *options.screenshot_path, error,
                              host::display_pixel_shape(session.picture));
    if (!written) {
      report(error);
      status = kOutputError;
    }
  }
  if (options.compare_monitors_path) {
    std::string error;
    const int scale = options.scale > 0 ? options.scale : kComparisonScale;
    if (!host::write_png(sheet::draw_monitor_comparison(*session.adapter,
                                                        session.drawn_domino_color, scale,
                                                        options.monitor.knobs()),
                         *options.compare_monitors_path, error)) {
      report(error);
      status = kOutputError;
    }
  }
  if (write_palette_file(options, session.setting, options.monitor) != 0) status = kOutputError;
  return status;
}

// Every setting, each in a run of its own: the sheet's picture and its data.
int run_contact_sheet(const app::Options& options) {
  app::allocate_for_the_sheet();
  sheet::ContactSheet sheet;
  int status = 0;
  try {
    std::vector<std::uint8_t> png;
    {
      // Held while the sheet is made (the threads that make it hold them too); one that
      // came meanwhile ends the process here, before any file is begun. Each file then
      // holds them while it is put in place.
      const host::HeldSignals held;
      sheet = sheet::make_contact_sheet(static_cast<std::uint8_t>(options.launch_mode),
                                        options.monitor);
      if (options.contact_sheet_path) {
        png = sheet::contact_sheet_png(sheet, std::max(options.scale, 1),
                                        options.sheet_layout.value_or(sheet::SheetLayout::wide));
      }
    }
    if (options.contact_sheet_path) {
      if (const auto error = host::write_output_file(
              *options.contact_sheet_path,
              std::string_view(reinterpret_cast<const char*>(png.data()), png.size()))) {
        report(*error);
        status = kOutputError;
      }
    }
  } catch (const std::exception& failure) {  // a run gone wrong, or out of memory
    report(std::string("cannot make the contact sheet: ") + failure.what());
    return kOutputError;
  }
  if (const auto& path = options.contact_sheet_data_path) {
    // Every monitor and card: the same screens, graded again on each.
    std::vector<sheet::SheetRecord> records;
    if (options.every_monitor) {
      for (const pc::Monitor& monitor : sheet::compared_monitors()) {
        const auto on_monitor = sheet::records_on(sheet, monitor);
        records.insert(records.end(), on_monitor.begin(), on_monitor.end());
      }
    } else {
      records = std::move(sheet.records);
    }
    sheet::add_hue_circle_grades(records);
    const std::string text = app::data_format(*path) == app::DataFormat::json
                                 ? sheet::records_json(records)
                                 : sheet::records_csv(records);
    if (const auto error = host::write_output_file(*path, text)) {
      report(*error);
      status = kOutputError;
    }
  }
  return status;
}

// After a run on a screen that is given back at its end (the window's, the terminal's), a
// person at a terminal is told the setting last in force, its verdict on the monitor last
// shown and how to bring it back there, so that a choice made by eye is not lost with the
// screen. Nothing goes into a pipe or a file.
void tell_last_setting(const preview::Setting& last, const pc::Monitor& monitor) {
  if (::isatty(1) == 0) return;
  if (const auto line = app::setting_line(last, monitor)) {
    // A terminal that has stopped taking output (Ctrl-S, a stalled link) does not hold the
    // end up: the line is dropped once it takes nothing for half a second.
    host::write_message(1, *line + "\n", std::chrono::milliseconds(500));
  }
}

// The terminal front-end on standard input and output.
int run_terminal(const app::Options& options, host::KeyScript script) {
  const auto settings = app::terminal_settings(options, std::getenv(app::kTerminalGraphicsVariable),
                                               std::getenv(app::kTerminalColorsVariable));
  if (const auto* error = std::get_if<app::OptionError>(&settings)) {
    report(error->message);
    return kHostError;
  }
  if (const auto reason = host::terminal::terminal_unusable_reason(0, 1)) {
    report(*reason);
    return kHostError;
  }
  preview::Setting last;
  std::string refusal;
  const int status = app::run_terminal_session(
      std::move(script), static_cast<std::uint8_t>(options.launch_mode), &last,
      std::get<host::terminal::TerminalSettings>(settings), &refusal);
  if (!refusal.empty()) {
    report(refusal);
    return kHostError;
  }
  tell_last_setting(last, options.monitor);
  if (write_palette_file(options, last, options.monitor) != 0) return kOutputError;
  return status;
}

bool terminal_available() {
  return ::isatty(0) && ::isatty(1);
}

bool display_named() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

enum class WindowNeeded { yes, if_it_opens };

// The window's icons, drawn as the desktop entry's are: from the start-up board of a fresh
// headless run (a few milliseconds of virtual time).
std::vector<pc::Image> window_icons() {
  const pc::Image board = app::run_headless_session(host::KeyScript(""), 3, app::ToneRecord::off,
                                                    nullptr, {}, app::DumpKept::none)
                              .picture;
  std::vector<pc::Image> icons;
  for (const int size : {16, 22, 32, 48, 64})
    icons.push_back(app::tool_icon(board, size));
  return icons;
}

// Runs the tool in a window; without one, the exit status of the one-line error, or nothing
// when a window was only worth a try.
std::optional<int> run_window(const app::Options& options, host::KeyScript& script,
                              WindowNeeded needed) {
  pc::Machine machine(static_cast<std::uint8_t>(options.launch_mode));
  host::WindowSettings settings;
  settings.scale = options.scale;
  settings.fullscreen = options.fullscreen ? host::Fullscreen::on : host::Fullscreen::off;
  settings.class_name = DOMINO_APP_ID;
  settings.icons = window_icons();
  settings.monitor = options.monitor;
  auto opened = host::WindowFrontend::open(machine, settings);
  if (const auto* error = std::get_if<std::string>(&opened)) {
    if (needed == WindowNeeded::if_it_opens) return std::nullopt;
    report("cannot open a window: " + *error);
    return kHostError;
  }
  auto& window = std::get<std::unique_ptr<host::WindowFrontend>>(opened);
  window->type_first(std::move(script));
  preview::Setting last;
  app::run_window_session(machine, *window, stderr, &last);
  const pc::Monitor shown_on = window->monitor();  // as the keys left it
  window.reset();
  tell_last_setting(last, shown_on);
  return write_palette_file(options, last, shown_on);
}

// The whole run of the executable: its exit status.
int run(int argc, char** argv) {
  const ClosedAtStart closed = open_closed_standard_descriptors();
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const auto parsed = app::parse_options(arguments);
  if (const auto* error = std::get_if<app::OptionError>(&parsed)) {
    report(error->message + " (see --help)");
    return kHostError;
  }
  const auto& options = std::get<app::Options>(parsed);
  if ((options.help || options.version) && closed.output()) {
    report("cannot write to standard output: it is closed");
    return kOutputError;
  }
  if (options.help || options.version) {
    // Output that is lost (a full disk, a closed pipe) is a failure, not a quiet success.
    const std::string text = options.help ? std::string(app::usage_text())
                                          : "domino-colors " DOMINO_COLORS_VERSION "\n";
    if (const auto error = write_standard_output(text)) {
      report(*error);
      return kOutputError;
    }
    return 0;
  }
  if (const auto stream = closed_stream(options, closed)) {
    report(stream->message);
    return stream->status;
  }
  if (const auto problem = file_problem(options)) {
    report(*problem);
    return kHostError;
  }

  std::string script_text = options.keys.value_or("");
  if (options.keys_file) {
    if (const auto error = host::read_key_script_file(*options.keys_file, script_text)) {
      report("option '--keys-file': " + *error);
      return kHostError;
    }
  }
  // The setting is typed before every other key.
  if (options.setting) script_text.insert(0, app::setting_keys(*options.setting));
  host::KeyScript script;
  try {
    script = host::KeyScript(std::move(script_text));
  } catch (const host::KeyScriptError& error) {
    report(error.what());
    return kHostError;
  }

  if (options.contact_sheet_path || options.contact_sheet_data_path) {
    return run_contact_sheet(options);
  }
  switch (options.frontend) {
    case app::FrontendChoice::headless:
      return run_headless(options, std::move(script));
    case app::FrontendChoice::window:
      return *run_window(options, script, WindowNeeded::yes);
    case app::FrontendChoice::terminal:
      return run_terminal(options, std::move(script));
    case app::FrontendChoice::automatic:
      if (display_named()) {
        if (const auto status = run_window(options, script, WindowNeeded::if_it_opens)) {
          return *status;
        }
      }
      break;
  }
  // No display: the terminal, when standard input and output are one.
  if (terminal_available()) return run_terminal(options, std::move(script));
  report("no display and no terminal to show the screen in; use --headless");
  return kHostError;
}

}  // namespace

int main(int argc, char** argv) {
  // Nothing that goes wrong ends the process in an abort: whatever the front-end held is
  // given back as the exception leaves it, and the failure is told in one line.
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    report("out of memory");
  } catch (const std::exception& error) {
    report(std::string("stopped by an unexpected error: ") + error.what());
  }
  return kOutputError;
}
