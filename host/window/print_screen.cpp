#include "host/window/print_screen.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/picture/png.hpp"
#include "host/quoted.hpp"
#include "host/picture/scaled_picture.hpp"

namespace host::window {
namespace {

// Names of one second's pictures: the time's own, then -2 up to -999.
constexpr int kMostPicturesASecond = 1000;

// Numbers the temporary files of this process.
std::atomic<unsigned> g_temporaries{0};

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

namespace {

// Gives the written temporary file the name `path` unless that name is taken; never
// replaces a file. 0, or the errno of the failure (EEXIST: taken).
int claim_name(const std::string& temporary, const std::string& path) {
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the exclusive rename: a second link, which is never made over an
  // existing name either, then the temporary name goes.
  if (::link(temporary.c_str(), path.c_str()) != 0) return errno;
  ::unlink(temporary.c_str());
  return 0;
}

// Writes all of `bytes` to a new hidden file in `folder`; its name, or nothing with
// `error` set.
std::optional<std::string> write_temporary(const std::filesystem::path& folder,
                                           const std::vector<std::uint8_t>& bytes,
                                           std::string& error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary =
        (folder / (".domino-colors-" + std::to_string(::getpid()) + "-" +
                   std::to_string(++g_temporaries) + ".png.tmp"))
            .string();
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      error = shown_path(folder) + ": " + std::strerror(errno);
      return std::nullopt;
    }
    std::size_t done = 0;
    int failure = 0;
    while (done < bytes.size()) {
      const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        failure = written < 0 ? errno : ENOSPC;
        break;
      }
      done += static_cast<std::size_t>(written);
    }
    if (failure == 0 && ::fsync(fd) != 0 && errno != EINVAL) failure = errno;
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure != 0) {
      ::unlink(temporary.c_str());
      error = shown_path(folder) + ": " + std::strerror(failure);
      return std::nullopt;
    }
    return temporary;
  }
  error = shown_path(folder) + ": no free temporary name";
  return std::nullopt;
}

}  // namespace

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
  std::string error;
  const std::optional<std::string> temporary = write_temporary(folder, bytes, error);
  if (!temporary) {
    result.message = "cannot save the screen: " + error;
    return result;
  }
  // The picture is whole under its hidden name; the first free name of its time is taken
  // for it in one step, so that windows saving in the same second never share a name.
  const std::string name = print_screen_name(local);
  const std::string stem = name.substr(0, name.size() - 4);
  for (int n = 1; n < kMostPicturesASecond; ++n) {
    const std::filesystem::path path =
        folder / (n == 1 ? name : stem + "-" + std::to_string(n) + ".png");
    const int claimed = claim_name(*temporary, path.string());
    if (claimed == EEXIST) continue;
    if (claimed != 0) {
      ::unlink(temporary->c_str());
      result.message = "cannot save the screen: " + shown_path(path) + ": " + std::strerror(claimed);
      return result;
    }
    result.saved = true;
    result.path = path;
    result.message = "saved the screen as " + shown_path(path);
    return result;
  }
  ::unlink(temporary->c_str());
  result.message = "cannot save the screen: every name for " + shown_path(folder / name) +
                   " up to -" + std::to_string(kMostPicturesASecond - 1) + " is taken";
  return result;
}

}  // namespace host::window
