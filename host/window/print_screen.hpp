#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "pc/render.hpp"

namespace host::window {

// Reads an environment variable: its value, or nothing when it is unset or empty.
using Environment = std::function<std::optional<std::string>(const char* name)>;
Environment process_environment();

// The folder a picture saved from the window goes to: the user's pictures folder as
// `xdg-user-dir PICTURES` finds it (XDG_PICTURES_DIR in $XDG_CONFIG_HOME/user-dirs.dirs,
// or ~/.config/user-dirs.dirs, else in the environment) when it is a folder other than the
// home folder itself (which there means "none"); otherwise the working folder. The
// user-dirs.dirs file is read only when it is a small regular file: anything else in its
// place (a FIFO, a device) is passed over at once.
std::filesystem::path pictures_folder(const Environment& environment);

// domino-colors-YYYYMMDD-HHMMSS.png, at a local time.
std::string print_screen_name(const std::tm& local);

struct PrintScreen {
  bool saved = false;
  std::filesystem::path path;  // the file written, when saved
  std::string message;         // one line for the user: where it went, or why it did not
};

// Saves the picture at the window's shape, `scale` x 320 by `scale` x 240, in `folder`,
// named for the time `local`; a name already taken gets -2, -3, ... before the extension,
// so an earlier picture is never replaced. The file is written whole under a hidden name
// first and then given the first free name in one step that never replaces a file, so
// that saves at the same moment (two windows, two processes) each get a name of their own.
PrintScreen save_print_screen(const pc::Image& picture, int scale,
                              const std::filesystem::path& folder, const std::tm& local);

}  // namespace host::window
