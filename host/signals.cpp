#include "host/signals.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace host {
namespace {

std::atomic<int> g_breaks{0};
std::atomic<bool> g_terminate{false};
std::atomic<bool> g_resized{false};
std::atomic<bool> g_suspend{false};
std::atomic<bool> g_resumed{false};
bool g_watch_terminal = false;
int g_pipe[2] = {-1, -1};

struct sigaction g_old_int, g_old_term, g_old_hup, g_old_winch, g_old_tstp, g_old_cont;

extern "C" void note_signal(int number) {
  if (number == SIGINT) {
    g_breaks.fetch_add(1);
  } else if (number == SIGWINCH) {
    g_resized.store(true);
  } else if (number == SIGTSTP) {
    g_suspend.store(true);
  } else if (number == SIGCONT) {
    g_resumed.store(true);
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
HostSignals::HostSignals(WatchTerminal terminal) {
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
  g_breaks = 0;
  g_terminate = false;
  install(SIGINT, g_old_int);
  install(SIGTERM, g_old_term);
  install(SIGHUP, g_old_hup);
  g_resized = g_suspend = g_resumed = false;
  g_watch_terminal = terminal == WatchTerminal::yes;
  if (g_watch_terminal) {
    install(SIGWINCH, g_old_winch);
    install(SIGTSTP, g_old_tstp);
    install(SIGCONT, g_old_cont);
  }
}

HostSignals::~HostSignals() {
  sigaction(SIGINT, &g_old_int, nullptr);
  sigaction(SIGTERM, &g_old_term, nullptr);
  sigaction(SIGHUP, &g_old_hup, nullptr);
  if (g_watch_terminal) {
    sigaction(SIGWINCH, &g_old_winch, nullptr);
    sigaction(SIGTSTP, &g_old_tstp, nullptr);
    sigaction(SIGCONT, &g_old_cont, nullptr);
  }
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
  return {g_breaks.exchange(0), g_terminate.load(), g_resized.exchange(false),
          g_suspend.exchange(false), g_resumed.exchange(false)};
}

bool HostSignals::any() const {
  return g_breaks.load() != 0 || g_terminate.load() || g_resized.load() || g_suspend.load() ||
         g_resumed.load();
}

void HostSignals::stop_process() {
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction noting {};
  sigaction(SIGTSTP, &stop, &noting);
  // SIGTSTP is not blocked here, so the process stops inside raise; a process group that
  // no shell looks after (an orphaned one) is not stopped, and raise returns at once.
  ::raise(SIGTSTP);
  sigaction(SIGTSTP, &noting, nullptr);
  g_resumed = false;
}

bool termination_noted() {
  return g_terminate.load();
}

HeldSignals::HeldSignals() {
  sigset_t held;
  sigfillset(&held);
  // A fault is the thread's own doing and cannot wait; SIGABRT is an abort in progress.
  for (const int own : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) {
    sigdelset(&held, own);
  }
  pthread_sigmask(SIG_BLOCK, &held, &before_);
}

HeldSignals::~HeldSignals() {
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace host
