#include "host/window/print_screen.hpp"

#include <cstdlib>
#include <fstream>
#include <string_view>
#include <system_error>

#include "host/headless/screenshot.hpp"
#include "host/quoted.hpp"
#include "host/window/scaled_picture.hpp"

namespace host::window {
namespace {

// A path as a message shows it: in quotes and whole where it is plain printable ASCII, so the
// user finds the file however deep the folder; otherwise as all user text is shown (escaped
// and, when long, cut).
std::string shown_path(const std::filesystem::path& path) {
  const std::string text = path.string();
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '\\' || c == '\'') return host::quoted(text);
  }
  return "'" + text + "'";
}

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file, whose lines are
// XDG_xxx_DIR="$HOME/yyy" or XDG_xxx_DIR="/yyy", yyy shell-escaped; the last line wins.
std::optional<std::string> user_dirs_pictures(const std::filesystem::path& file,
                                              const std::string& home) {
  std::ifstream in(file);
  std::optional<std::string> found;
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
  for (std::string line; std::getline(in, line);) {
    std::string_view rest(line);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
      rest.remove_prefix(1);
    if (!rest.starts_with(kKey)) continue;
    rest.remove_prefix(kKey.size());
    if (rest.size() < 2 || rest.front() != '"') continue;
    rest.remove_prefix(1);
    std::string value;
    bool closed = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
      if (rest[i] == '\\' && i + 1 < rest.size()) {
        value += rest[++i];
      } else if (rest[i] == '"') {
        closed = true;
        break;
      } else {
        value += rest[i];
      }
    }
    if (!closed) continue;
    if (value == "$HOME" || value.starts_with("$HOME/")) {
      found = home + value.substr(5);
    } else if (value.starts_with("/")) {
      found = value;
    }
  }
  return found;
}

}  // namespace

Environment process_environment() {
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
  };
}

std::filesystem::path pictures_folder(const Environment& environment) {
  const std::string home = environment("HOME").value_or("");
  std::optional<std::string> folder;
  const auto config = environment("XDG_CONFIG_HOME");
  if (config || !home.empty()) {
    const std::filesystem::path dirs =
        std::filesystem::path(config ? *config : home + "/.config") / "user-dirs.dirs";
    folder = user_dirs_pictures(dirs, home);
  }
  if (!folder) folder = environment("XDG_PICTURES_DIR");
  std::error_code ignored;
  if (!folder || !std::filesystem::is_directory(*folder, ignored) ||
      (!home.empty() && std::filesystem::equivalent(*folder, home, ignored))) {
    return ".";
  }
  return *folder;
}

std::string print_screen_name(const std::tm& local) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return std::string("domino-colors-") + stamp + ".png";
}

PrintScreen save_print_screen(const pc::Image& picture, int scale,
                              const std::filesystem::path& folder, const std::tm& local) {
  const std::string name = print_screen_name(local);
  const std::string stem = name.substr(0, name.size() - 4);
  std::filesystem::path path = folder / name;
  std::error_code ignored;
  for (int n = 2;
       std::filesystem::exists(std::filesystem::symlink_status(path, ignored)) && n < 1000; ++n) {
    path = folder / (stem + "-" + std::to_string(n) + ".png");
  }
  PrintScreen result;
  std::string error;
  if (!write_png(scale_picture(picture, scale), path.string(), error)) {
    result.message = "cannot save the screen: " + error;
    return result;
  }
  result.saved = true;
  result.path = path;
  result.message = "saved the screen as " + shown_path(path);
  return result;
}

}  // namespace host::window
