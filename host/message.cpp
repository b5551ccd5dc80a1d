#include "host/message.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace host {
namespace {

// Writes what the reader takes of `text`, waiting for room while it goes on taking some;
// `send_flags` >= 0 writes to a socket with them.
bool write_while_taken(int descriptor, std::string_view text, std::chrono::milliseconds limit,
                       int send_flags) {
  while (!text.empty()) {
    const ssize_t written =
        send_flags >= 0 ? ::send(descriptor, text.data(), text.size(), send_flags)
                        : ::write(descriptor, text.data(), text.size());
    if (written > 0) {
      text.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    // No room: waited for as long as a reader that goes on taking may need.
    pollfd ready{descriptor, POLLOUT, 0};
    int polled;
    do {
      polled = ::poll(&ready, 1, static_cast<int>(limit.count()));
    } while (polled < 0 && errno == EINTR);
    if (polled <= 0) return false;
  }
  return true;
}

}  // namespace

bool write_message(int descriptor, std::string_view text, std::chrono::milliseconds stall_limit) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return false;
  if (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode)) {
    return write_while_taken(descriptor, text, stall_limit, -1);
  }
  if (S_ISSOCK(status.st_mode)) {
    return write_while_taken(descriptor, text, stall_limit, MSG_DONTWAIT | MSG_NOSIGNAL);
  }
  // A terminal, a pipe or a device, opened again for this process alone without waiting:
  // the descriptor's own open file is shared with the shell and other processes, whose
  // writes must go on blocking as they expect.
  const std::string own = "/proc/self/fd/" + std::to_string(descriptor);
  const int unwaiting = ::open(own.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (unwaiting < 0) return false;
  const bool written = write_while_taken(unwaiting, text, stall_limit, -1);
  ::close(unwaiting);
  return written;
}

}  // namespace host
