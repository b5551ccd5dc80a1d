#include "host/signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace host {
namespace {

std::atomic<int> g_breaks{0};
std::atomic<bool> g_terminate{false};
std::atomic<bool> g_resized{false};
bool g_watch_resize = false;
int g_pipe[2] = {-1, -1};

struct sigaction g_old_int, g_old_term, g_old_hup, g_old_winch;

extern "C" void note_signal(int number) {
  if (number == SIGINT) {
    g_breaks.fetch_add(1);
  } else if (number == SIGWINCH) {
    g_resized.store(true);
  } else {
    g_terminate.store(true);
  }
  const int saved_errno = errno;
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(g_pipe[1], &byte, 1);
  errno = saved_errno;
}

void install(int number, struct sigaction& old) {
  struct sigaction action {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // interrupt blocking calls, so waits notice at once
  sigaction(number, &action, &old);
}

}  // namespace

// The handlers must reach their state without an object, so it lives in this file; only
// one instance exists at a time.
HostSignals::HostSignals(WatchResize resize) {
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
  g_breaks = 0;
  g_terminate = false;
  install(SIGINT, g_old_int);
  install(SIGTERM, g_old_term);
  install(SIGHUP, g_old_hup);
  g_resized = false;
  g_watch_resize = resize == WatchResize::yes;
  if (g_watch_resize) install(SIGWINCH, g_old_winch);
}

HostSignals::~HostSignals() {
  sigaction(SIGINT, &g_old_int, nullptr);
  sigaction(SIGTERM, &g_old_term, nullptr);
  sigaction(SIGHUP, &g_old_hup, nullptr);
  if (g_watch_resize) sigaction(SIGWINCH, &g_old_winch, nullptr);
  if (g_pipe[0] >= 0) ::close(g_pipe[0]);
  if (g_pipe[1] >= 0) ::close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

int HostSignals::wake_fd() const {
  return g_pipe[0];
}

HostSignals::Noted HostSignals::take() {
  char drain[64];
  while (g_pipe[0] >= 0 && ::read(g_pipe[0], drain, sizeof drain) > 0) {
  }
  return {g_breaks.exchange(0), g_terminate.load(), g_resized.exchange(false)};
}

bool HostSignals::any() const {
  return g_breaks.load() != 0 || g_terminate.load() || g_resized.load();
}

}  // namespace host
