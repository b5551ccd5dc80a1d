// domino-colors: the colour-preview tool on a virtual PC.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/contact_sheet.hpp"
#include "app/options.hpp"
#include "app/session.hpp"
#include "host/headless/screenshot.hpp"
#include "host/key_script.hpp"
#include "host/output_file.hpp"
#include "host/signals.hpp"
#include "host/terminal/terminal_frontend.hpp"
#include "host/window/scaled_picture.hpp"
#include "host/window/window_frontend.hpp"

#ifndef DOMINO_COLORS_VERSION
#define DOMINO_COLORS_VERSION "0"
#endif

namespace {

constexpr int kHostError = 2;
constexpr int kOutputError = 1;
constexpr int kRunFailed = 1;

void report(const std::string& message) {
  std::cerr << "domino-colors: " << message << '\n';
}

// What of the standard descriptors was closed at the start.
struct ClosedAtStart {
  bool output = false;
};

// Opens /dev/null on each of descriptors 0 to 2 that is closed, before anything else opens
// a file: otherwise the next file opened (a pipe, the window system's connection) takes its
// number, and what goes to standard output or error would be written into that.
ClosedAtStart open_closed_standard_descriptors() {
  ClosedAtStart closed;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == 1) closed.output = true;
    // The lowest free number: this one, as those below it are open by now.
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
  return closed;
}

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) return std::nullopt;
  return text.str();
}

// An output file that cannot be written is a bad value of its option, told before the run
// rather than after it; finding that out makes, changes and removes nothing.
std::optional<std::string> unwritable_output(const app::Options& options) {
  const std::pair<std::string_view, const std::optional<std::string>*> outputs[] = {
      {"--dump", &options.dump_path},
      {"--screenshot", &options.screenshot_path},
      {"--contact-sheet", &options.contact_sheet_path},
      {"--contact-sheet-data", &options.contact_sheet_data_path}};
  for (const auto& [option, path] : outputs) {
    if (!*path || **path == "-") continue;
    if (const auto error = host::check_output_file(**path)) {
      return "option '" + std::string(option) + "': " + *error;
    }
  }
  return std::nullopt;
}

int run_headless(const app::Options& options, host::KeyScript script) {
  // Held until the files are written: a termination signal stops the run at its next wait,
  // and one that comes later does not cut the dump or the screenshot short.
  host::HostSignals signals;
  const auto session = app::run_headless_session(
      std::move(script), static_cast<std::uint8_t>(options.launch_mode),
      options.dump_path ? app::ToneRecord::on : app::ToneRecord::off, &signals);
  int status = 0;
  if (options.dump_path) {
    if (const auto error = host::write_output_file(*options.dump_path, session.dump.dump() + '\n')) {
      report(*error);
      status = kOutputError;
    }
  }
  if (options.screenshot_path) {
    std::string error;
    // Scaled, the picture is as the window shows it, square pixels at the tube's 4:3; else
    // one image pixel a display pixel, whose shape the file tells.
    const bool written =
        options.scale > 0
            ? host::write_png(host::window::scale_picture(session.picture, options.scale),
                              *options.screenshot_path, error)
            : host::write_png(session.picture, *options.screenshot_path, error,
                              host::display_pixel_shape(session.picture));
    if (!written) {
      report(error);
      status = kOutputError;
    }
  }
  return status;
}

// Every setting, each in a run of its own: the sheet's picture and its data.
int run_contact_sheet(const app::Options& options) {
  const app::ContactSheet sheet =
      app::make_contact_sheet(static_cast<std::uint8_t>(options.launch_mode));
  int status = 0;
  if (options.contact_sheet_path) {
    std::string error;
    if (!host::write_png(app::draw_contact_sheet(sheet, std::max(options.scale, 1)),
                         *options.contact_sheet_path, error)) {
      report(error);
      status = kOutputError;
    }
  }
  if (const auto& path = options.contact_sheet_data_path) {
    const std::string text = app::data_format(*path) == app::DataFormat::json
                                 ? app::records_json(sheet.records)
                                 : app::records_csv(sheet.records);
    if (*path == "-") {
      std::cout << text << std::flush;
      if (!std::cout) {
        report("cannot write the contact sheet data to standard output");
        status = kOutputError;
      }
    } else if (const auto error = host::write_output_file(*path, text)) {
      report(*error);
      status = kOutputError;
    }
  }
  return status;
}

// The terminal front-end on standard input and output.
int run_terminal(const app::Options& options, host::KeyScript script) {
  if (const auto reason = host::terminal::terminal_unusable_reason(0, 1)) {
    report(*reason);
    return kHostError;
  }
  try {
    return app::run_terminal_session(std::move(script),
                                     static_cast<std::uint8_t>(options.launch_mode));
  } catch (const std::exception& error) {
    // Caught, so that the front-end gives the terminal back on the way here.
    report(std::string("the terminal run failed: ") + error.what());
    return kRunFailed;
  }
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

// Runs the tool in a window; without one, the exit status of the one-line error, or nothing
// when a window was only worth a try.
std::optional<int> run_window(const app::Options& options, host::KeyScript& script,
                              WindowNeeded needed) {
  host::Machine machine(static_cast<std::uint8_t>(options.launch_mode));
  const host::WindowSettings settings{
      options.scale, options.fullscreen ? host::Fullscreen::on : host::Fullscreen::off};
  auto opened = host::WindowFrontend::open(machine, settings);
  if (const auto* error = std::get_if<std::string>(&opened)) {
    if (needed == WindowNeeded::if_it_opens) return std::nullopt;
    report("cannot open a window: " + *error);
    return kHostError;
  }
  auto& window = *std::get<std::unique_ptr<host::WindowFrontend>>(opened);
  window.type_first(std::move(script));
  app::run_window_session(machine, window, std::cerr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const ClosedAtStart closed = open_closed_standard_descriptors();
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const auto parsed = app::parse_options(arguments);
  if (const auto* error = std::get_if<app::OptionError>(&parsed)) {
    report(error->message + " (see --help)");
    return kHostError;
  }
  const auto& options = std::get<app::Options>(parsed);
  if ((options.help || options.version) && closed.output) {
    report("cannot write to standard output: it is closed");
    return kOutputError;
  }
  if (options.help) {
    std::cout << app::usage_text();
    return 0;
  }
  if (options.version) {
    std::cout << "domino-colors " DOMINO_COLORS_VERSION "\n";
    return 0;
  }

  std::string script_text = options.keys.value_or("");
  if (options.keys_file) {
    const auto text = read_file(*options.keys_file);
    if (!text) {
      report("option '--keys-file': cannot read '" + *options.keys_file + "'");
      return kHostError;
    }
    script_text = *text;
  }
  host::KeyScript script;
  try {
    script = host::KeyScript(std::move(script_text));
  } catch (const host::KeyScriptError& error) {
    report(error.what());
    return kHostError;
  }
  if (const auto error = unwritable_output(options)) {
    report(*error);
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
