#include "host/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <variant>

#include "host/quoted.hpp"

namespace host {
namespace {

// Where a path leads once its links are followed.
struct Place {
  std::string path;  // the file itself: the real folder, then the file's own name
  std::string folder;
  std::string name;  // the file's name in its folder
  bool exists = false;
  struct stat status {};
  // Written as it is: a special file, or anything under /proc (a descriptor's link).
  bool straight = false;
};

struct Failure {
  std::string reason;
};

std::string cannot_write(const std::string& path, const std::string& reason) {
  return "cannot write " + quoted(path) + ": " + reason;
}

std::string system_reason(int error) {
  return std::strerror(error);
}

bool under_proc(const std::string& folder) {
  return folder == "/proc" || folder.starts_with("/proc/");
}

// Follows the links of `path` to the file they name (which need not exist yet). Links in
// the folders are resolved by the system; links at the end are followed one by one, so
// that a link to a file not yet made leads to where that file will be.
std::variant<Place, Failure> find_place(const std::string& path) {
  std::string current = path;
  for (int links = 0; links <= 40; ++links) {
    const auto slash = current.rfind('/');
    std::string folder = slash == std::string::npos ? "." : current.substr(0, slash);
    if (folder.empty()) folder = "/";
    const std::string name = slash == std::string::npos ? current : current.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return Failure{system_reason(EISDIR)};

    char real[PATH_MAX];
    if (::realpath(folder.c_str(), real) == nullptr) return Failure{system_reason(errno)};
    Place place;
    place.folder = real;
    place.name = name;
    place.path = (place.folder == "/" ? "" : place.folder) + "/" + name;
    if (::lstat(place.path.c_str(), &place.status) != 0) {
      if (errno != ENOENT) return Failure{system_reason(errno)};
      place.straight = under_proc(place.folder);
      return place;
    }
    if (S_ISLNK(place.status.st_mode)) {
      // The kernel's descriptor links (/proc/self/fd/1, where /dev/stdout leads) name no
      // file that could be replaced: they are written as they are.
      if (under_proc(place.folder)) {
        place.exists = ::stat(place.path.c_str(), &place.status) == 0;
        place.straight = true;
        return place;
      }
      char target[PATH_MAX];
      const ssize_t length = ::readlink(place.path.c_str(), target, sizeof target);
      if (length < 0) return Failure{system_reason(errno)};
      if (static_cast<std::size_t>(length) == sizeof target) {
        return Failure{system_reason(ENAMETOOLONG)};
      }
      const std::string link(target, static_cast<std::size_t>(length));
      current = link.starts_with('/') ? link : place.folder + "/" + link;
      continue;
    }
    place.exists = true;
    place.straight = !S_ISREG(place.status.st_mode) || under_proc(place.folder);
    return place;
  }
  return Failure{system_reason(ELOOP)};
}

bool may_write(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// Why the place cannot be written, found out without touching it.
std::optional<std::string> unwritable_reason(const Place& place) {
  if (place.exists && S_ISDIR(place.status.st_mode)) return system_reason(EISDIR);
  if (place.straight) {
    if (!place.exists) return system_reason(ENOENT);
    if (!may_write(place.path)) return system_reason(errno);
    return std::nullopt;
  }
  // A new file is made in its folder, and so is the one that replaces an old file; an old
  // file that may not be written is not replaced behind its back either.
  if (::faccessat(AT_FDCWD, place.folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return "no file can be made in its folder: " + system_reason(errno);
  }
  if (place.exists && !may_write(place.path)) return system_reason(errno);
  return std::nullopt;
}

// Writes all of `bytes`, going on after a signal or a short write.
bool write_all(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::optional<std::string> write_straight(const Place& place, std::string_view bytes) {
  const int descriptor = ::open(place.path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return system_reason(errno);
  const bool written = write_all(descriptor, bytes);
  const int write_error = errno;
  if (::close(descriptor) != 0 && written) return system_reason(errno);
  if (!written) return system_reason(write_error);
  return std::nullopt;
}

// Makes a new file beside the target, named after it and hidden, open for writing; the
// system's file mode mask applies to it as to any new file.
int make_temporary(const Place& place, std::string& temporary) {
  // Room for the additions within the longest file name.
  const std::string stem = "." + place.name.substr(0, 200) + ".tmp";
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = (place.folder == "/" ? "" : place.folder) + "/" + stem +
                std::to_string(::getpid()) + "-" + std::to_string(attempt);
    const int descriptor =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

std::optional<std::string> write_replacing(const Place& place, std::string_view bytes) {
  std::string temporary;
  const int descriptor = make_temporary(place, temporary);
  if (descriptor < 0) return system_reason(errno);
  if (place.exists) {
    // The new file takes the old one's permissions, and its owners where the system lets
    // (only the owner's group, or any owner for root); else it stays the writer's.
    const bool kept = ::fchmod(descriptor, place.status.st_mode & 0777) == 0 &&
                      ::fchown(descriptor, place.status.st_uid, place.status.st_gid) == 0;
    static_cast<void>(kept);
  }
  std::optional<std::string> failure;
  if (!write_all(descriptor, bytes)) failure = system_reason(errno);
  // Synced before the rename, so that after a crash the name holds the old file or the whole
  // new one; a file system that cannot sync has nothing to make lasting.
  if (!failure && ::fsync(descriptor) != 0 && errno != EINVAL && errno != ENOTSUP) {
    failure = system_reason(errno);
  }
  if (::close(descriptor) != 0 && !failure) failure = system_reason(errno);
  if (!failure && ::rename(temporary.c_str(), place.path.c_str()) != 0) {
    failure = system_reason(errno);
  }
  if (failure) {
    ::unlink(temporary.c_str());
    return failure;
  }
  // The rename itself is made lasting as well, where the folder can be synced.
  const int folder = ::open(place.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> write_output_file(const std::string& path, std::string_view bytes) {
  const auto found = find_place(path);
  if (const auto* failure = std::get_if<Failure>(&found)) {
    return cannot_write(path, failure->reason);
  }
  const Place& place = std::get<Place>(found);
  if (auto reason = unwritable_reason(place)) return cannot_write(path, *reason);
  auto reason = place.straight ? write_straight(place, bytes) : write_replacing(place, bytes);
  if (reason) return cannot_write(path, *reason);
  return std::nullopt;
}

std::optional<std::string> check_output_file(const std::string& path) {
  const auto found = find_place(path);
  if (const auto* failure = std::get_if<Failure>(&found)) {
    return cannot_write(path, failure->reason);
  }
  if (auto reason = unwritable_reason(std::get<Place>(found))) return cannot_write(path, *reason);
  return std::nullopt;
}

bool same_file(const std::string& a, const std::string& b) {
  const auto found_a = find_place(a);
  const auto found_b = find_place(b);
  const auto* place_a = std::get_if<Place>(&found_a);
  const auto* place_b = std::get_if<Place>(&found_b);
  if (place_a == nullptr || place_b == nullptr) return false;
  if (place_a->straight || place_b->straight) return false;
  if (place_a->exists != place_b->exists) return false;
  if (place_a->exists) {
    return place_a->status.st_dev == place_b->status.st_dev &&
           place_a->status.st_ino == place_b->status.st_ino;
  }
  return place_a->path == place_b->path;
}

}  // namespace host
