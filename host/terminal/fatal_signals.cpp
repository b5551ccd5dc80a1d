#include "host/terminal/fatal_signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <iterator>

namespace host::terminal {
namespace {

// Signals whose default action ends the process, but for those the host takes itself
// (SIGINT, SIGTERM, SIGHUP) and SIGKILL, which cannot be caught.
constexpr int kFatalSignals[] = {SIGQUIT,   SIGPIPE, SIGABRT, SIGUSR1, SIGUSR2, SIGALRM,
                                 SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGSYS,  SIGTRAP,
                                 SIGSEGV,   SIGBUS,  SIGFPE,  SIGILL,  SIGIO,   SIGPWR};
constexpr std::size_t kCount = std::size(kFatalSignals);

// The handler reaches its state without an object; only one instance exists at a time.
struct sigaction g_old[kCount];
bool g_installed[kCount] = {};
std::atomic<bool> g_armed{false};
int g_fd = -1;
termios g_mode{};
bool g_has_mode = false;
int g_flags_fd = -1;
int g_flags = 0;
char g_leave[128];
std::size_t g_leave_size = 0;

// Only calls that are safe in a signal handler: write, tcsetattr, fcntl, sigaction, raise.
extern "C" void give_back_then_go_on(int number, siginfo_t* info, void*) {
  const int saved_errno = errno;
  if (g_armed.exchange(false)) {
    std::size_t at = 0;
    while (at < g_leave_size) {
      const ssize_t written = ::write(g_fd, g_leave + at, g_leave_size - at);
      if (written <= 0 && errno != EINTR) break;
      if (written > 0) at += static_cast<std::size_t>(written);
    }
    if (g_has_mode) ::tcsetattr(g_fd, TCSANOW, &g_mode);
    if (g_flags_fd >= 0) ::fcntl(g_flags_fd, F_SETFL, g_flags);
  }
  for (std::size_t i = 0; i < kCount; ++i)
    if (kFatalSignals[i] == number) sigaction(number, &g_old[i], nullptr);
  errno = saved_errno;
  // A fault (a bad address, a bad instruction) happens again when the handler returns,
  // now with its old action and its own context; a signal that was sent is sent again.
  if (info == nullptr || info->si_code <= 0) ::raise(number);
}

}  // namespace

GiveBackOnFatalSignal::GiveBackOnFatalSignal(int fd, std::string_view leave) {
  g_fd = fd;
  g_leave_size = std::min(leave.size(), sizeof g_leave);
  std::copy_n(leave.data(), g_leave_size, g_leave);
  g_armed = false;
  for (std::size_t i = 0; i < kCount; ++i) {
    struct sigaction old {};
    if (sigaction(kFatalSignals[i], nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_sigaction = give_back_then_go_on;
    sigemptyset(&action.sa_mask);
    // SA_NODEFER: the signal raised again from the handler reaches its old action at once.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    g_installed[i] = sigaction(kFatalSignals[i], &action, &g_old[i]) == 0;
  }
}

GiveBackOnFatalSignal::~GiveBackOnFatalSignal() {
  g_armed = false;
  for (std::size_t i = 0; i < kCount; ++i) {
    if (g_installed[i]) sigaction(kFatalSignals[i], &g_old[i], nullptr);
    g_installed[i] = false;
  }
}

void GiveBackOnFatalSignal::arm(const termios* mode, int flags_fd, int flags) {
  g_armed = false;
  g_flags_fd = flags_fd;
  g_flags = flags;
  g_has_mode = mode != nullptr;
  if (mode != nullptr) g_mode = *mode;
  g_armed = true;
}

void GiveBackOnFatalSignal::disarm() {
  g_armed = false;
}

void GiveBackOnFatalSignal::set_leave(std::string_view leave) {
  // Disarmed while it is copied, so that a signal meanwhile finds no half copy.
  const bool armed = g_armed.exchange(false);
  g_leave_size = std::min(leave.size(), sizeof g_leave);
  std::copy_n(leave.data(), g_leave_size, g_leave);
  g_armed = armed;
}

}  // namespace host::terminal
