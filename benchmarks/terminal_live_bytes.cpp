// What a user's terminal receives from the live terminal front-end: the tool runs on a
// pseudo-terminal as in a real one, this program answers its start-up query as each kind
// of terminal does, types keys and counts the bytes that come back for each, until the
// output has been quiet for a while.
//   terminal_live_bytes [DOMINO_COLORS]

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kQuiet = std::chrono::milliseconds(300);

struct Terminal {
  const char* name;
  unsigned short columns, rows, width_px, height_px;
  std::string_view reply;  // to the query: the device attributes, kitty's answer
};

struct Session {
  pid_t child = -1;
  int master = -1;
};

Session start(const char* tool, const Terminal& terminal) {
  winsize size{terminal.rows, terminal.columns, terminal.width_px, terminal.height_px};
  Session session;
  session.child = forkpty(&session.master, nullptr, nullptr, &size);
  if (session.child == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("COLORTERM", "truecolor", 1);
    // No sound device: the tones ring the bell, one byte each, as over SSH.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SSH_CONNECTION");
    unsetenv("SSH_TTY");
    execl(tool, tool, "--terminal", static_cast<char*>(nullptr));
    _exit(127);
  }
  return session;
}

// Reads until the output has been quiet for kQuiet; returns what came. Answers each
// start-up query (each ends with the device attributes request) as it is seen.
std::string read_until_quiet(const Session& session, std::string_view reply = {}) {
  std::string got;
  std::size_t answered_up_to = 0;
  auto last = Clock::now();
  for (;;) {
    const auto left = kQuiet - (Clock::now() - last);
    if (left <= Clock::duration::zero()) return got;
    pollfd ready{session.master, POLLIN, 0};
    const int count = poll(&ready, 1,
                           static_cast<int>(
                               std::chrono::duration_cast<std::chrono::milliseconds>(left).count()) +
                               1);
    if (count <= 0) continue;
    char buffer[65536];
    const ssize_t n = read(session.master, buffer, sizeof buffer);
    if (n <= 0) return got;
    got.append(buffer, static_cast<std::size_t>(n));
    last = Clock::now();
    for (std::size_t at = got.find("\x1b[c", answered_up_to);
         !reply.empty() && at != std::string::npos; at = got.find("\x1b[c", answered_up_to)) {
      [[maybe_unused]] const auto written = write(session.master, reply.data(), reply.size());
      answered_up_to = at + 3;
    }
  }
}

std::size_t type(const Session& session, std::string_view keys) {
  [[maybe_unused]] const auto written = write(session.master, keys.data(), keys.size());
  return read_until_quiet(session).size();
}

void stop(Session& session) {
  kill(session.child, SIGTERM);
  read_until_quiet(session);
  waitpid(session.child, nullptr, 0);
  close(session.master);
}

std::string kb(std::size_t bytes) {
  char text[32];
  if (bytes < 1000) {
    std::snprintf(text, sizeof text, "%zu", bytes);
  } else {
    std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1000);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const char* tool = argc > 1 ? argv[1] : DOMINO_COLORS_EXECUTABLE;
  const std::vector<Terminal> terminals = {
      {"fitted characters, 80 x 25", 80, 25, 0, 0, "\x1b[?62;22c"},
      {"half blocks, 320 x 100", 320, 100, 0, 0, "\x1b[?62;22c"},
      {"sixel, 80 x 25 cells of 10 x 20 px", 80, 25, 800, 500, "\x1b[?62;4;22c"},
      {"kitty, 80 x 25 cells of 10 x 20 px", 80, 25, 800, 500, "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c"},
      {"sixel, 100 x 40 cells of 9 x 18 px", 100, 40, 900, 720, "\x1b[?62;4;22c"},
      {"kitty, 100 x 40 cells of 9 x 18 px", 100, 40, 900, 720, "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c"},
      {"sixel, 166 x 55 cells of 9 x 18 px", 166, 55, 1494, 990, "\x1b[?62;4;22c"},
      {"kitty, 166 x 55 cells of 9 x 18 px", 166, 55, 1494, 990, "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c"},
  };
  std::printf("%-36s %12s %12s %12s %12s\n", "rendering", "start", "typed digit", "new colours",
              "resize");
  for (const Terminal& terminal : terminals) {
    Session session = start(tool, terminal);
    const std::size_t start_bytes = read_until_quiet(session, terminal.reply).size();
    type(session, "R");
    const std::size_t digit = type(session, "1");
    type(session, "2\r");
    type(session, "0\r");
    type(session, "2");
    const std::size_t colors = type(session, "\r");
    // A change of size draws everything again.
    winsize other{static_cast<unsigned short>(terminal.rows + 1), terminal.columns,
                  terminal.width_px, terminal.height_px};
    ioctl(session.master, TIOCSWINSZ, &other);
    read_until_quiet(session);
    winsize back{terminal.rows, terminal.columns, terminal.width_px, terminal.height_px};
    ioctl(session.master, TIOCSWINSZ, &back);
    const std::size_t resize = read_until_quiet(session).size();
    stop(session);
    std::printf("%-36s %12s %12s %12s %12s\n", terminal.name, kb(start_bytes).c_str(),
                kb(digit).c_str(), kb(colors).c_str(), kb(resize).c_str());
  }
  return 0;
}
