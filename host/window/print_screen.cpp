#include "host/window/print_screen.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/output_file.hpp"
#include "host/picture/png.hpp"
#include "host/quoted.hpp"
#include "host/picture/scaled_picture.hpp"

namespace host::window {
namespace {

// Names of one second's pictures: the time's own, then -2 up to -999.
constexpr int kMostPicturesASecond = 1000;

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

// A user-dirs.dirs file holds a dozen short lines; one far larger is no such file.
constexpr std::size_t kLargestUserDirs = 64 * 1024;

// The whole text of a regular file of at most kLargestUserDirs bytes; nothing for anything
// else. Opened without blocking, so that a FIFO (which would wait for a writer) or a device
// (/dev/zero, which never ends) put in the file's place is only looked at, never read.
std::optional<std::string> read_small_regular_file(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
      static_cast<std::uintmax_t>(status.st_size) <= kLargestUserDirs) {
    // Read to its end, but never past the bound, whatever the file grows to meanwhile.
    std::string buffer(kLargestUserDirs + 1, '\0');
    std::size_t length = 0;
    for (;;) {
      const ssize_t got = ::read(fd, buffer.data() + length, buffer.size() - length);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        if (got == 0 && length <= kLargestUserDirs) {
          buffer.resize(length);
          text = std::move(buffer);
        }
        break;
      }
      length += static_cast<std::size_t>(got);
      if (length == buffer.size()) break;  // grown past the bound
    }
  }
  ::close(fd);
  return text;
}

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file, whose lines are
// XDG_xxx_DIR="$HOME/yyy" or XDG_xxx_DIR="/yyy", yyy shell-escaped; the last line wins.
std::optional<std::string> user_dirs_pictures(const std::filesystem::path& file,
                                              const std::string& home) {
  const std::optional<std::string> text = read_small_regular_file(file);
  if (!text) return std::nullopt;
  std::optional<std::string> found;
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
  std::istringstream in(*text);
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
  PrintScreen result;
  std::vector<std::uint8_t> bytes;
  try {
    bytes = encode_png(picture::scale_picture(picture, scale));
  } catch (const std::exception& failure) {
    result.message = std::string("cannot save the screen: ") + failure.what();
    return result;
  }
  // The picture is written whole under a hidden name, then given the first free name of
  // its time in one step, so that windows saving in the same second never share a name.
  const std::string name = print_screen_name(local);
  const std::string stem = name.substr(0, name.size() - 4);
  std::vector<std::string> names;
  for (int n = 1; n < kMostPicturesASecond; ++n)
    names.push_back(n == 1 ? name : stem + "-" + std::to_string(n) + ".png");
  const host::NewFile file = host::write_new_file(
      folder.string(), names,
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  switch (file.outcome) {
    case host::NewFile::Outcome::written:
      result.saved = true;
      result.path = folder / names[file.name];
      result.message = "saved the screen as " + shown_path(result.path);
      break;
    case host::NewFile::Outcome::not_written:
      result.message =
          "cannot save the screen: " + shown_path(folder) + ": " + std::strerror(file.error);
      break;
    case host::NewFile::Outcome::name_failed:
      result.message = "cannot save the screen: " + shown_path(folder / names[file.name]) +
                       ": " + std::strerror(file.error);
      break;
    case host::NewFile::Outcome::every_name_taken:
      result.message = "cannot save the screen: every name for " + shown_path(folder / name) +
                       " up to -" + std::to_string(kMostPicturesASecond - 1) + " is taken";
      break;
  }
  return result;
}

}  // namespace host::window
