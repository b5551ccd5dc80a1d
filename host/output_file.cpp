#include "host/output_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <utility>
#include <variant>
#include <functional>
#include <vector>

#include "host/quoted.hpp"
#include "host/signals.hpp"

namespace host {
namespace {

// A descriptor that is closed with its owner.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int number) : number_(number) {}
  Descriptor(Descriptor&& other) noexcept : number_(std::exchange(other.number_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(number_, other.number_);
    return *this;
  }
  ~Descriptor() {
    if (number_ >= 0) ::close(number_);
  }
  int get() const { return number_; }

 private:
  int number_ = -1;
};

// Where a path leads once its links are followed: a name in a folder, the folder held open
// so that nothing needs the folder's whole path.
struct Target {
  enum class Kind {
    replaced,    // a regular file, or none yet: written beside, renamed over
    straight,    // a special file, or anything under /proc: opened and written
    descriptor,  // one of the process's own descriptors: written as it is open
  };
  Kind kind = Kind::replaced;
  Descriptor folder;  // not open for a descriptor named "-"
  std::string name;   // the file's name in its folder
  int descriptor = -1;
  bool exists = false;
  struct stat status {};         // the file's, links followed, where it exists
  struct stat folder_status {};  // the folder's, for a target where nothing exists yet
};

struct Failure {
  std::string reason;
};

std::string system_reason(int error) {
  return std::strerror(error);
}

std::string cannot_write(const std::string& path, const std::string& reason) {
  if (path == "-") return "cannot write to standard output: " + reason;
  return "cannot write " + quoted(path) + ": " + reason;
}

bool under_proc(int folder) {
  struct statfs system {};
  return ::fstatfs(folder, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

bool all_digits(std::string_view text) {
  return !text.empty() && text.size() < 10 &&
         text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether a folder of /proc is this process's table of descriptors: /proc/PID/fd (where
// /proc/self/fd and /dev/fd lead) or /proc/PID/task/TID/fd (/proc/thread-self/fd).
bool own_descriptor_folder(int folder) {
  char link[64];
  const std::string self = "/proc/self/fd/" + std::to_string(folder);
  const ssize_t length = ::readlink(self.c_str(), link, sizeof link);
  if (length <= 0 || static_cast<std::size_t>(length) == sizeof link) return false;
  std::string_view path(link, static_cast<std::size_t>(length));
  const std::string own = "/proc/" + std::to_string(::getpid());
  if (!path.starts_with(own)) return false;
  path.remove_prefix(own.size());
  if (path == "/fd") return true;
  if (!path.starts_with("/task/") || !path.ends_with("/fd")) return false;
  return all_digits(path.substr(6, path.size() - 9));
}

Target descriptor_target(int number) {
  Target target;
  target.kind = Target::Kind::descriptor;
  target.descriptor = number;
  target.exists = ::fstat(number, &target.status) == 0;
  return target;
}

// Whether the system would follow a link with `link`'s owner in a folder with `folder`'s
// status for this process: in a sticky folder that anybody may write (as /tmp is), only a link
// of the process's own user or of the folder's owner, so that nobody can aim another user's
// output at a file of their choosing by leaving a link there. Links are followed here by hand,
// which the system does not police, so the rule is kept here, whether or not the system's own
// protection is switched on.
bool kernel_follows(const struct stat& folder, const struct stat& link) {
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// Follows the links of `path` to the file they name (which need not exist yet). Links in
// the folders are resolved by the system; links at the end are followed one by one, so
// that a link to a file not yet made leads to where that file will be.
std::variant<Target, Failure> find_target(const std::string& path) {
  if (path == "-") return descriptor_target(1);
  std::string current = path;
  Descriptor base;  // the folder a relative link starts from; none for the working folder
  for (int links = 0; links <= 40; ++links) {
    const auto slash = current.rfind('/');
    std::string folder_path = slash == std::string::npos ? "." : current.substr(0, slash);
    if (folder_path.empty()) folder_path = "/";
    std::string name = slash == std::string::npos ? current : current.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return Failure{system_reason(EISDIR)};

    Descriptor folder(::openat(base.get() >= 0 ? base.get() : AT_FDCWD, folder_path.c_str(),
                               O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return Failure{system_reason(errno)};
    Target target;
    target.name = std::move(name);
    const int at = folder.get();
    target.folder = std::move(folder);
    if (::fstat(at, &target.folder_status) != 0) return Failure{system_reason(errno)};
    const bool proc = under_proc(at);
    const bool own_descriptor = proc && all_digits(target.name) && own_descriptor_folder(at);
    if (own_descriptor) {
      // Written as it is, whatever it is open on; one not open fails as a write to it would.
      // The folders opened here to find it are not the caller's descriptors.
      Target open = descriptor_target(std::stoi(target.name));
      if (open.descriptor == at || open.descriptor == base.get()) open.exists = false;
      return open;
    }
    if (::fstatat(at, target.name.c_str(), &target.status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return Failure{system_reason(errno)};
      if (proc) target.kind = Target::Kind::straight;
      return target;
    }
    if (S_ISLNK(target.status.st_mode)) {
      // Other descriptor links of the kernel (another process's /proc/PID/fd/N) name no
      // file that could be replaced: they are opened and written as they are.
      if (proc) {
        target.exists = ::fstatat(at, target.name.c_str(), &target.status, 0) == 0;
        target.kind = Target::Kind::straight;
        return target;
      }
      if (!kernel_follows(target.folder_status, target.status)) {
        return Failure{"not following a link that another user owns in a shared sticky folder"};
      }
      char link[PATH_MAX];
      const ssize_t length = ::readlinkat(at, target.name.c_str(), link, sizeof link);
      if (length < 0) return Failure{system_reason(errno)};
      if (static_cast<std::size_t>(length) == sizeof link) {
        return Failure{system_reason(ENAMETOOLONG)};
      }
      current.assign(link, static_cast<std::size_t>(length));
      base = std::move(target.folder);  // a relative target starts from the link's folder
      continue;
    }
    target.exists = true;
    if (!S_ISREG(target.status.st_mode) || proc) target.kind = Target::Kind::straight;
    return target;
  }
  return Failure{system_reason(ELOOP)};
}

bool may_write(const Target& target) {
  return ::faccessat(target.folder.get(), target.name.c_str(), W_OK, AT_EACCESS) == 0;
}

// Whether a descriptor is a socket that only waits for connections: a write would wait on it
// for ever.
bool listening_socket(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISSOCK(status.st_mode)) return false;
  int listening = 0;
  socklen_t size = sizeof listening;
  return ::getsockopt(descriptor, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 &&
         listening != 0;
}

// Why the target cannot be written, found out without touching it.
std::optional<std::string> unwritable_reason(const Target& target) {
  if (target.exists && S_ISDIR(target.status.st_mode)) return system_reason(EISDIR);
  if (target.kind != Target::Kind::descriptor) {
    // Writing holds a second descriptor beside the folder's (the file, or the one that
    // replaces it): one the process cannot have is found out now, not after the work.
    const Descriptor spare(::fcntl(target.folder.get(), F_DUPFD_CLOEXEC, 0));
    if (spare.get() < 0) return system_reason(errno);
  }
  switch (target.kind) {
    case Target::Kind::descriptor: {
      const int flags = ::fcntl(target.descriptor, F_GETFL);
      if (!target.exists || flags < 0 || (flags & O_PATH) != 0 || (flags & O_ACCMODE) == O_RDONLY) {
        return system_reason(EBADF);
      }
      if (listening_socket(target.descriptor)) {
        return "it is a socket that listens for connections, which takes no data";
      }
      return std::nullopt;
    }
    case Target::Kind::straight:
      if (!target.exists) return system_reason(ENOENT);
      if (!may_write(target)) return system_reason(errno);
      return std::nullopt;
    case Target::Kind::replaced:
      break;
  }
  // A new file is made in its folder, and so is the one that replaces an old file; an old
  // file that may not be written is not replaced behind its back either.
  if (::faccessat(target.folder.get(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
    return "no file can be made in its folder: " + system_reason(errno);
  }
  if (target.exists && !may_write(target)) return system_reason(errno);
  return std::nullopt;
}

// Writes all of `bytes`, going on after a signal or a short write, and waiting for a
// descriptor that was left non-blocking to take more.
bool write_all(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd ready{descriptor, POLLOUT, 0};
        if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return false;
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Writes all of `bytes` to a file that is not a regular one (a pipe, a terminal, a device),
// whose reader may be slow or stop taking them: in pieces it has room for, waiting for room a
// moment at a time. A reader that takes nothing for a second, once a termination signal has
// been noted, ends the write: a run told to end (before the write or during it) is not held
// up for ever by a reader that has stopped, while a slow one still gets it all.
constexpr char kStopped[] = "stopped by a signal before the reader took it all";

bool write_patiently(int descriptor, std::string_view bytes, bool& stopped) {
  struct stat status {};
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
    return write_all(descriptor, bytes);
  }
  using Clock = std::chrono::steady_clock;
  auto taken = Clock::now();  // when the reader last made room
  while (!bytes.empty()) {
    pollfd ready{descriptor, POLLOUT, 0};
    const int polled = ::poll(&ready, 1, 100);
    if (polled < 0 && errno != EINTR) return false;
    if (polled <= 0) {
      if (termination_noted() && Clock::now() - taken >= std::chrono::seconds(1)) {
        stopped = true;
        return false;
      }
      continue;
    }
    // A pipe with room takes PIPE_BUF bytes without blocking; an error is told by the write.
    const ssize_t written =
        ::write(descriptor, bytes.data(), std::min<std::size_t>(bytes.size(), PIPE_BUF));
    if (written < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    taken = Clock::now();
  }
  return true;
}

std::optional<std::string> write_straight(const Target& target, std::string_view bytes) {
  const int descriptor =
      ::openat(target.folder.get(), target.name.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return system_reason(errno);
  bool stopped = false;
  const bool written = write_patiently(descriptor, bytes, stopped);
  const int write_error = errno;
  if (::close(descriptor) != 0 && written) return system_reason(errno);
  if (stopped) return kStopped;
  if (!written) return system_reason(write_error);
  return std::nullopt;
}

std::optional<std::string> write_to_descriptor(const Target& target, std::string_view bytes) {
  bool stopped = false;
  if (!write_patiently(target.descriptor, bytes, stopped)) {
    return stopped ? kStopped : system_reason(errno);
  }
  return std::nullopt;
}

// Whether `text` is a process number and the number of a temporary file after it: "PID-N".
std::optional<pid_t> temporary_owner(std::string_view text) {
  const auto dash = text.find('-');
  if (dash == std::string_view::npos || !all_digits(text.substr(0, dash)) ||
      !all_digits(text.substr(dash + 1))) {
    return std::nullopt;
  }
  return static_cast<pid_t>(std::stol(std::string(text.substr(0, dash))));
}

// Removes the temporary files that a writer of this same file left behind when it was killed
// outright (a signal that cannot be held): those of this user whose process is gone.
void remove_stale_temporaries(int at, const std::string& stem) {
  const int listed = ::openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* folder = ::fdopendir(listed);
  if (folder == nullptr) {
    ::close(listed);
    return;
  }
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name(entry->d_name);
    if (!name.starts_with(stem)) continue;
    const auto owner = temporary_owner(name.substr(stem.size()));
    if (!owner || *owner == ::getpid() || ::kill(*owner, 0) == 0 || errno != ESRCH) continue;
    struct stat status {};
    if (::fstatat(at, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(status.st_mode) && status.st_uid == ::geteuid()) {
      stale.emplace_back(name);
    }
  }
  ::closedir(folder);
  for (const std::string& name : stale)
    ::unlinkat(at, name.c_str(), 0);
}

// Makes a new file in `folder`, named after `name` and hidden, open for writing; the
// system's file mode mask applies to it as to any new file.
int make_temporary(int folder, const std::string& name, std::string& temporary) {
  // Room for the additions within the longest file name.
  const std::string stem = "." + name.substr(0, 200) + ".tmp";
  remove_stale_temporaries(folder, stem);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = stem + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    const int descriptor = ::openat(folder, temporary.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

// Writes `bytes` whole into a new hidden file in `folder`, named after `name`, that
// `prepare` may first give permissions, synced; then `publish` gives it its name in one
// step (0, or the errno of its failure). Unless published the temporary file goes, and
// from its making to its rename or removal nothing ends the process. 0, or the errno.
int write_whole(int folder, const std::string& name, std::string_view bytes,
                const std::function<void(int descriptor)>& prepare,
                const std::function<int(const std::string& temporary)>& publish) {
  int failure = 0;
  {
    const HeldSignals held;
    std::string temporary;
    const int descriptor = make_temporary(folder, name, temporary);
    if (descriptor < 0) return errno;
    prepare(descriptor);
    if (!write_all(descriptor, bytes)) failure = errno;
    // Synced before the rename, so that after a crash the name holds the old file or the
    // whole new one; a file system that cannot sync has nothing to make lasting.
    if (failure == 0 && ::fsync(descriptor) != 0 && errno != EINVAL && errno != ENOTSUP) {
      failure = errno;
    }
    if (::close(descriptor) != 0 && failure == 0) failure = errno;
    if (failure == 0) failure = publish(temporary);
    if (failure != 0) ::unlinkat(folder, temporary.c_str(), 0);
  }
  if (failure != 0) return failure;
  // The rename itself is made lasting as well, where the folder can be synced.
  const Descriptor synced(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (synced.get() >= 0) ::fsync(synced.get());
  return 0;
}

// The access list that extends a file's permission bits, kept by the system as an extended
// attribute of this name.
constexpr char kAccessList[] = "system.posix_acl_access";

// An extended attribute of the file `path` names (not following a link), or nothing when it
// has none of that name or it cannot be read.
std::optional<std::string> attribute_of(const std::string& path, const char* name) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = ::lgetxattr(path.c_str(), name, nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::lgetxattr(path.c_str(), name, value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return value;
    }
    if (errno != ERANGE) return std::nullopt;  // grown meanwhile: asked again
  }
  return std::nullopt;
}

// The names of the user's own extended attributes (user.*) of the file `path` names.
std::vector<std::string> user_attribute_names(const std::string& path) {
  std::vector<std::string> names;
  std::string list;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = ::llistxattr(path.c_str(), nullptr, 0);
    if (size <= 0) return names;
    list.assign(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::llistxattr(path.c_str(), list.data(), list.size());
    if (got >= 0) {
      list.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE) return names;
    list.clear();
  }
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t end = std::min(list.find('\0', at), list.size());
    const std::string_view name(list.data() + at, end - at);
    if (name.starts_with("user.")) names.emplace_back(name);
    at = end + 1;
  }
  return names;
}

// The new file takes the old one's permissions: its access list (or none, where the folder
// would have given the new file one the old did not have), its permission bits, its owners
// where the system lets (only the owner's group, or any owner for root), and the user's own
// extended attributes. Whatever the system does not let stays as the writer's new file has
// it; other attributes (security labels, capabilities) are the system's to give.
void take_old_file_permissions(const Target& target, int descriptor) {
  // The old file by a path through its folder's descriptor, which needs no read permission.
  const std::string old_path =
      "/proc/self/fd/" + std::to_string(target.folder.get()) + "/" + target.name;
  if (const auto list = attribute_of(old_path, kAccessList)) {
    ::fsetxattr(descriptor, kAccessList, list->data(), list->size(), 0);
  } else {
    ::fremovexattr(descriptor, kAccessList);
  }
  const bool kept = ::fchmod(descriptor, target.status.st_mode & 0777) == 0 &&
                    ::fchown(descriptor, target.status.st_uid, target.status.st_gid) == 0;
  static_cast<void>(kept);
  for (const std::string& name : user_attribute_names(old_path)) {
    if (const auto value = attribute_of(old_path, name.c_str())) {
      ::fsetxattr(descriptor, name.c_str(), value->data(), value->size(), 0);
    }
  }
}

std::optional<std::string> write_replacing(const Target& target, std::string_view bytes) {
  const int folder = target.folder.get();
  const int failure = write_whole(
      folder, target.name, bytes,
      [&](int descriptor) {
        if (target.exists) take_old_file_permissions(target, descriptor);
      },
      [&](const std::string& temporary) {
        return ::renameat(folder, temporary.c_str(), folder, target.name.c_str()) == 0 ? 0
                                                                                      : errno;
      });
  if (failure != 0) return system_reason(failure);
  return std::nullopt;
}

// Gives the written temporary file the name `name` unless that name is taken; never
// replaces a file. 0, or the errno of the failure (EEXIST: taken).
int claim_name(int folder, const std::string& temporary, const std::string& name) {
  if (::renameat2(folder, temporary.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the exclusive rename: a second link, which is never made over an
  // existing name either, then the temporary name goes.
  if (::linkat(folder, temporary.c_str(), folder, name.c_str(), 0) != 0) return errno;
  ::unlinkat(folder, temporary.c_str(), 0);
  return 0;
}

bool same_inode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether a target's file is a regular one that writing could change or replace.
bool regular(const Target& target) {
  if (target.kind == Target::Kind::straight) return false;
  return !target.exists || S_ISREG(target.status.st_mode);
}

bool same_regular_file(const Target& a, const Target& b) {
  if (!regular(a) || !regular(b) || a.exists != b.exists) return false;
  if (a.exists) return same_inode(a.status, b.status);
  // Neither is there yet: one name in one folder.
  return same_inode(a.folder_status, b.folder_status) && a.name == b.name;
}

}  // namespace

std::optional<std::string> write_output_file(const std::string& path, std::string_view bytes) {
  const auto found = find_target(path);
  if (const auto* failure = std::get_if<Failure>(&found)) {
    return cannot_write(path, failure->reason);
  }
  const Target& target = std::get<Target>(found);
  if (auto reason = unwritable_reason(target)) return cannot_write(path, *reason);
  std::optional<std::string> reason;
  switch (target.kind) {
    case Target::Kind::replaced:
      reason = write_replacing(target, bytes);
      break;
    case Target::Kind::straight:
      reason = write_straight(target, bytes);
      break;
    case Target::Kind::descriptor:
      reason = write_to_descriptor(target, bytes);
      break;
  }
  if (reason) return cannot_write(path, *reason);
  return std::nullopt;
}

std::optional<std::string> check_output_file(const std::string& path) {
  const auto found = find_target(path);
  if (const auto* failure = std::get_if<Failure>(&found)) {
    return cannot_write(path, failure->reason);
  }
  if (auto reason = unwritable_reason(std::get<Target>(found))) return cannot_write(path, *reason);
  return std::nullopt;
}

std::optional<int> output_descriptor(const std::string& path) {
  const auto found = find_target(path);
  const auto* target = std::get_if<Target>(&found);
  if (target == nullptr || target->kind != Target::Kind::descriptor) return std::nullopt;
  return target->descriptor;
}

bool output_is_terminal(const std::string& path) {
  const auto found = find_target(path);
  const auto* target = std::get_if<Target>(&found);
  if (target == nullptr || !target->exists) return false;
  if (target->kind == Target::Kind::descriptor) return ::isatty(target->descriptor) != 0;
  if (target->kind != Target::Kind::straight || !S_ISCHR(target->status.st_mode)) return false;
  // Only a terminal answers a terminal's question; opened without waiting for a line's
  // carrier and without becoming the process's controlling terminal, and written nothing.
  const Descriptor device(::openat(target->folder.get(), target->name.c_str(),
                                   O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  return device.get() >= 0 && ::isatty(device.get()) != 0;
}

bool same_file(const std::string& a, const std::string& b) {
  const auto found_a = find_target(a);
  const auto found_b = find_target(b);
  const auto* target_a = std::get_if<Target>(&found_a);
  const auto* target_b = std::get_if<Target>(&found_b);
  return target_a != nullptr && target_b != nullptr && same_regular_file(*target_a, *target_b);
}

bool same_output(const std::string& a, const std::string& b) {
  const auto found_a = find_target(a);
  const auto found_b = find_target(b);
  const auto* target_a = std::get_if<Target>(&found_a);
  const auto* target_b = std::get_if<Target>(&found_b);
  if (target_a == nullptr || target_b == nullptr) return false;
  if (same_regular_file(*target_a, *target_b)) return true;
  const bool descriptor_a = target_a->kind == Target::Kind::descriptor;
  const bool descriptor_b = target_b->kind == Target::Kind::descriptor;
  if (!descriptor_a && !descriptor_b) return false;
  if (descriptor_a && descriptor_b && target_a->descriptor == target_b->descriptor) return true;
  // Open on one file: a terminal, a pipe, a device, or the same open file twice.
  return target_a->exists && target_b->exists && same_inode(target_a->status, target_b->status);
}

NewFile write_new_file(const std::string& folder, const std::vector<std::string>& names,
                       std::string_view bytes) {
  NewFile result;
  // Held open without being read, so a folder that may only be written in will do.
  const Descriptor at(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (at.get() < 0 || names.empty()) {
    result.error = at.get() < 0 ? errno : EINVAL;
    return result;
  }
  bool all_taken = true;
  const int failure = write_whole(
      at.get(), names.front(), bytes, [](int) {},
      [&](const std::string& temporary) {
        for (std::size_t n = 0; n < names.size(); ++n) {
          const int claimed = claim_name(at.get(), temporary, names[n]);
          if (claimed == EEXIST) continue;
          all_taken = false;
          result.name = n;
          return claimed;
        }
        return EEXIST;
      });
  if (failure == 0) {
    result.outcome = NewFile::Outcome::written;
  } else {
    result.error = failure;
    // Written whole, then no name to be had, or a name that failed for its own reason.
    if (all_taken && failure == EEXIST) result.outcome = NewFile::Outcome::every_name_taken;
    else if (!all_taken) result.outcome = NewFile::Outcome::name_failed;
  }
  return result;
}

}  // namespace host
