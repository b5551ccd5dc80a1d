// The whole program on a fake terminal: a pseudo-terminal whose other side is this test,
// which sets the size the program is told, answers its start-up query as a terminal would
// (with sizes of any value), types keys and sends signals. Whatever it is told, the run
// goes on or ends cleanly, and the terminal's settings are given back.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/terminal/tests/process_threads.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using host::terminal::testing::thread_names;

// Every run here ends well within this; it bounds a run that hangs.
constexpr auto kRunLimit = 120s;

// What the program sends when it gives the terminal back: the normal screen again.
constexpr std::string_view kNormalScreen = "\x1b[?1049l";

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// How the program ended.
struct Ending {
  bool exited = false;
  int status = -1;  // the exit status, or the signal that ended it
  bool settings_given_back = false;
  bool normal_screen_last = false;  // what it sent ends with the normal screen
};

// How a terminal answers the queries of the start: each reply is sent when its query
// arrives; an empty one is a query the terminal ignores.
struct Answers {
  std::string primary{};         // the device attributes, "ESC [ c"
  std::string secondary{};       // "ESC [ > c"
  std::string cell_size{};       // "ESC [ 16 t"
  std::string registers{};       // "ESC [ ? 1 ; 1 ; 0 S"
  std::string sixel_geometry{};  // "ESC [ ? 2 ; 4 ; 0 S"
  std::string kitty{};           // the kitty graphics query
  std::string palette{};         // "ESC ] 4 ; 1 ; ? ST", a palette colour's value
  std::string background{};      // "ESC ] 11 ; ? ST", the background colour's value
};

// Where the program runs: TERM and the like; nothing else of the test's environment.
struct Environment {
  std::string term = "xterm-256color";
  std::string colorterm = "truecolor";
  std::vector<std::pair<std::string, std::string>> more{};  // set besides
  bool nonblocking = false;  // the terminal left in non-blocking mode by another program
  // The program in a process group of its own, in the foreground, under a parent in its
  // session, as a shell runs it: only then does a suspension stop it.
  bool job_control = false;
};

class FakeTerminal {
 public:
  // Runs the executable with `options` on a new terminal of `size`; `answers` are what
  // the terminal answers to the start-up queries.
  FakeTerminal(winsize size, Answers answers, const char* options, Environment environment = {})
      : answers_(std::move(answers)) {
    int slave = -1;
    if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
    ::tcgetattr(slave, &before_);
    int told[2] = {-1, -1};
    if (environment.job_control && ::pipe(told) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(master_);
      if (::login_tty(slave) != 0) ::_exit(127);
      if (environment.job_control) {
        const pid_t program = ::fork();
        if (program < 0) ::_exit(127);
        if (program > 0) {
          // The "shell": the program's group in the foreground; it waits for its end.
          ::setpgid(program, program);
          ::signal(SIGTTOU, SIG_IGN);
          ::tcsetpgrp(0, program);
          [[maybe_unused]] const auto sent = ::write(told[1], &program, sizeof program);
          int raw = 0;
          while (::waitpid(program, &raw, 0) != program || !(WIFEXITED(raw) || WIFSIGNALED(raw))) {
          }
          ::_exit(WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw));
        }
        ::setpgid(0, 0);
      }
      if (environment.nonblocking) ::fcntl(1, F_SETFL, ::fcntl(1, F_GETFL) | O_NONBLOCK);
      for (const char* name : {"TMUX", "STY", "KITTY_WINDOW_ID", "SSH_CONNECTION", "SSH_TTY",
                               "DOMINO_COLORS_TERMINAL_GRAPHICS", "DOMINO_COLORS_TERMINAL_COLORS"})
        ::unsetenv(name);
      ::setenv("TERM", environment.term.c_str(), 1);
      if (environment.colorterm.empty()) {
        ::unsetenv("COLORTERM");
      } else {
        ::setenv("COLORTERM", environment.colorterm.c_str(), 1);
      }
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);  // no sound device: the bell
      for (const auto& [name, value] : environment.more)
        ::setenv(name.c_str(), value.c_str(), 1);
      ::execl("/bin/sh", "sh", "-c",
              (std::string("exec ") + DOMINO_COLORS_EXECUTABLE + " " + options).c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(slave);
    program_ = pid_;
    if (environment.job_control) {
      ::close(told[1]);
      if (::read(told[0], &program_, sizeof program_) != sizeof program_) program_ = -1;
      ::close(told[0]);
    }
    ::fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  // A terminal that answers only the device attributes, with `reply`.
  FakeTerminal(winsize size, std::string reply, const char* options)
      : FakeTerminal(size, Answers{.primary = std::move(reply)}, options) {}
  ~FakeTerminal() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  FakeTerminal(const FakeTerminal&) = delete;
  FakeTerminal& operator=(const FakeTerminal&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // The program's own process (under its "shell" with job control).
  pid_t program() const { return program_; }
  // Waits, without reading, until the program is stopped; whether it is.
  bool wait_stopped() { return wait_unread_until([&] { return program_state() == 'T'; }); }
  // Waits, without reading, until the program is held up by the terminal: asleep while
  // what it sent waits unread in the terminal's buffer (before its paint is whole it has
  // nothing else to wait for); whether it is.
  bool wait_held_up() {
    return wait_unread_until([&] {
      int unread = 0;
      return program_state() == 'S' && ::ioctl(master_, FIONREAD, &unread) == 0 && unread > 0;
    });
  }
  // The program's state as /proc shows it ('S' asleep, 'T' stopped...), or 0.
  char program_state() const {
    const std::string path = "/proc/" + std::to_string(program_) + "/stat";
    char stat[512] = {};
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) return 0;
    const std::size_t got = std::fread(stat, 1, sizeof stat - 1, file);
    std::fclose(file);
    const char* state = std::strrchr(stat, ')');
    return got > 0 && state != nullptr && state[1] == ' ' ? state[2] : 0;
  }
  // Waits, without reading, a bounded time until `ready` holds; whether it does.
  bool wait_unread_until(const std::function<bool()>& ready) const {
    const auto give_up = Clock::now() + kRunLimit;
    while (Clock::now() < give_up) {
      if (ready()) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  int master() const { return master_; }
  // Everything the program sent before it was answered: its queries.
  const std::string& queries() const { return head_; }
  // Everything it sent since (kept up to a megabyte).
  const std::string& since_answer() const { return since_answer_; }
  bool answered() const { return answered_; }

  // Reads until the first query has been answered, then no more: a terminal that stops
  // reading.
  bool answer_then_stall() {
    const auto give_up = Clock::now() + kRunLimit;
    while (!answered_ && Clock::now() < give_up)
      if (!read_some()) return false;
    return answered_;
  }

  // Waits, without reading, for the program to end or stop; the way it ended.
  std::optional<int> wait_unread(int options = 0) {
    const auto give_up = Clock::now() + kRunLimit;
    int raw = 0;
    while (Clock::now() < give_up) {
      const pid_t got = ::waitpid(pid_, &raw, WNOHANG | options);
      if (got == pid_) {
        if (!WIFSTOPPED(raw)) {
          reaped_ = true;
          status_ = raw;
        }
        return raw;
      }
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }
  // Reads what the program sends (answering its query) until `seen` holds for the bytes
  // since the answer, or the program has gone, or the limit has passed.
  bool read_until(const std::function<bool(const std::string&)>& seen) {
    const auto give_up = Clock::now() + kRunLimit;
    while (Clock::now() < give_up) {
      if (answered_ && seen(since_answer_)) return true;
      if (!read_some()) return false;
    }
    return false;
  }
  bool read_until_text(const std::string& text) {
    return read_until([&](const std::string& bytes) { return bytes.find(text) != std::string::npos; });
  }

  void type(const std::string& keys) {
    const auto give_up = Clock::now() + kRunLimit;
    for (std::size_t at = 0; at < keys.size() && Clock::now() < give_up;) {
      const ssize_t written = ::write(master_, keys.data() + at, keys.size() - at);
      if (written > 0) {
        at += static_cast<std::size_t>(written);
      } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
        return;  // the program has gone
      } else {
        read_some();  // the program's output may be what holds it up
      }
    }
  }

  // Reads until the program has ended, then sees what it left.
  Ending ending() {
    const auto give_up = Clock::now() + kRunLimit;
    while (Clock::now() < give_up && read_some()) {
    }
    Ending ending;
    int raw = status_;
    // Its side of the terminal closes a moment before it has ended.
    while (!reaped_ && ::waitpid(pid_, &raw, WNOHANG) != pid_) {
      if (Clock::now() >= give_up) return ending;  // still running: a hang
      std::this_thread::sleep_for(10ms);
    }
    reaped_ = true;
    ending.exited = WIFEXITED(raw);
    ending.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? WTERMSIG(raw) : -1;
    termios after{};
    ending.settings_given_back = ::tcgetattr(master_, &after) == 0 && same_settings(before_, after);
    // After the terminal is given back only the lines that tell the last setting and that
    // the colours were the terminal's approximations may follow.
    std::string_view sent = tail_;
    for (const std::string_view line :
         {std::string_view("Last setting: "), std::string_view("The colors shown are")}) {
      if (const auto told = sent.rfind(line); told != sent.npos && sent.ends_with("\r\n") &&
                                              sent.find('\x1B', told) == sent.npos) {
        sent = sent.substr(0, told);
      }
    }
    ending.normal_screen_last = sent.ends_with(kNormalScreen);
    return ending;
  }

  // The last bytes the program sent.
  const std::string& tail() const { return tail_; }
  // What it sent after it gave the terminal back.
  std::string after_give_back() const {
    const std::size_t at = tail_.rfind(kNormalScreen);
    return at == std::string::npos ? std::string() : tail_.substr(at + kNormalScreen.size());
  }

  // Stops the program and waits until it is stopped.
  bool stop() {
    if (::kill(pid_, SIGSTOP) != 0) return false;
    int raw = 0;
    return ::waitpid(pid_, &raw, WUNTRACED) == pid_ && WIFSTOPPED(raw);
  }
  bool go_on() { return ::kill(pid_, SIGCONT) == 0; }

 private:
  // One wait for output; false once the program has closed its side.
  bool read_some() {
    pollfd ready{master_, POLLIN, 0};
    if (::poll(&ready, 1, 200) < 0) return true;
    char buffer[65536];
    const ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got < 0) return errno == EAGAIN || errno == EINTR;
    if (got == 0) return false;
    const std::string_view bytes(buffer, static_cast<std::size_t>(got));
    answer(bytes);
    tail_ += bytes;
    if (tail_.size() > kKeptBytes) tail_.erase(0, tail_.size() - kKeptBytes / 2);
    return true;
  }

  // Answers each query in what the program sent, in order, as it arrives.
  void answer(std::string_view bytes) {
    if (answered_ && since_answer_.size() < kKeptBytes) since_answer_ += bytes;
    if (!answered_) head_ += bytes;
    unanswered_ += bytes;
    const std::pair<std::string_view, const std::string*> queries[] = {
        {"\x1b[c", &answers_.primary},
        {"\x1b[>c", &answers_.secondary},
        {"\x1b[16t", &answers_.cell_size},
        {"\x1b[?1;1;0S", &answers_.registers},
        {"\x1b[?2;4;0S", &answers_.sixel_geometry},
        {"\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\", &answers_.kitty},
        {"\x1b]4;1;?\x1b\\", &answers_.palette},
        {"\x1b]11;?\x1b\\", &answers_.background},
    };
    for (;;) {
      std::size_t first = std::string::npos;
      const std::pair<std::string_view, const std::string*>* which = nullptr;
      for (const auto& query : queries) {
        const std::size_t at = unanswered_.find(query.first);
        if (at < first) {
          first = at;
          which = &query;
        }
      }
      if (which == nullptr) break;
      unanswered_.erase(0, first + which->first.size());
      type(*which->second);
      if (which->first == "\x1b[c" && !answered_) {
        answered_ = true;
        since_answer_ = head_.substr(head_.rfind("\x1b[c") + 3);
        head_.resize(head_.size() - since_answer_.size());
      }
    }
    // Only a query's start can still be waiting for the rest of it.
    if (unanswered_.size() > 64) unanswered_.erase(0, unanswered_.size() - 64);
  }

  static constexpr std::size_t kKeptBytes = 1 << 20;
  Answers answers_;
  std::string unanswered_;
  pid_t pid_ = -1;
  pid_t program_ = -1;
  int master_ = -1;
  bool reaped_ = false;
  int status_ = 0;  // the wait status, once reaped
  termios before_{};
  bool answered_ = false;
  std::string head_, since_answer_, tail_;
};

winsize cells(unsigned short columns, unsigned short rows, unsigned short width_px = 0,
              unsigned short height_px = 0) {
  return winsize{rows, columns, width_px, height_px};
}

constexpr const char* kSixel = "\x1b[?62;4;22c";
constexpr const char* kPlain = "\x1b[?62;22c";

TEST(FakeTerminal, AbsurdSizesAreDrawnInABoundedRenderingAndTheRunGoesOn) {
  const struct {
    const char* what;
    winsize size;
    std::string reply;
  } cases[] = {
      {"46341 x 46341 cells", cells(46341, 46341), kPlain},
      {"65535 x 65535 cells of a pixel each, sixel", cells(65535, 65535, 65535, 65535), kSixel},
      {"a cell of 1000 x 2000 pixels, sixel", cells(80, 25), std::string("\x1b[6;2000;1000t") + kSixel},
      {"a cell of 1000009 x 1000009 pixels, sixel", cells(80, 25),
       std::string("\x1b[6;1000009;1000009t") + kSixel},
      {"65535 x 65535 pixels in 80 x 25 cells, sixel", cells(80, 25, 65535, 65535), kSixel},
      {"65535 x 65535 cells, kitty, huge cells", cells(65535, 65535),
       std::string("\x1b_Gi=31;OK\x1b\\\x1b[6;1000009;1000009t") + kPlain},
      {"100 x 65535 cells", cells(100, 65535), kPlain},
      {"65535 x 25 cells", cells(65535, 25), kPlain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeTerminal terminal(c.size, c.reply, "--terminal");
    ASSERT_TRUE(terminal.started());
    // New colours, the help page and back: the board and the text screen drawn again.
    ASSERT_TRUE(terminal.read_until([](const std::string& bytes) { return bytes.size() > 64; }));
    terminal.type("R12\r0\r2\r");
    terminal.type("H");
    terminal.type(" Q");
    const Ending ending = terminal.ending();
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.status, 0);
    EXPECT_TRUE(ending.settings_given_back);
    EXPECT_TRUE(ending.normal_screen_last) << ::testing::PrintToString(terminal.tail().substr(
        terminal.tail().size() > 200 ? terminal.tail().size() - 200 : 0));
  }
}

// Keys typed faster than the program takes them wait in the keyboard's buffer, which holds
// 15 as the PC's did; the rest are dropped. Typed while the program is stopped, all of them
// come at once when it goes on: R and 14 digits are kept.
TEST(FakeTerminal, KeysPastTheFifteenThatTheKeyboardHoldsAreDropped) {
  FakeTerminal terminal(cells(80, 25), kPlain, "--terminal");
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.read_until_text("for help"));
  ASSERT_TRUE(terminal.stop());
  terminal.type("R" + std::string(14, '1') + std::string(6, '2'));
  ASSERT_TRUE(terminal.go_on());
  // Drawn once every kept key has been taken: then Ctrl-C, the break at the typed line,
  // which prints the final screen as text after the run.
  ASSERT_TRUE(terminal.read_until_text("1111111"));
  terminal.type("\x03");
  const Ending ending = terminal.ending();
  EXPECT_EQ(ending.status, 0);
  const std::string text = terminal.after_give_back();
  EXPECT_NE(text.find("Enter Background color (0-15) : 1111111\r\n1111111Palette"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("*Break*"), std::string::npos) << text;
}

// A signal whose default is to end the process still ends it, by that signal, but the
// terminal is given back first.
TEST(FakeTerminal, AFatalSignalGivesTheTerminalBackBeforeItEndsTheRun) {
  for (const int signal_number : {SIGPIPE, SIGQUIT, SIGABRT, SIGUSR1, SIGALRM}) {
    SCOPED_TRACE(::strsignal(signal_number));
    FakeTerminal terminal(cells(80, 25), kPlain, "--terminal");
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.read_until_text("for help"));
    ASSERT_EQ(::kill(terminal.pid(), signal_number), 0);
    const Ending ending = terminal.ending();
    EXPECT_FALSE(ending.exited);
    EXPECT_EQ(ending.status, signal_number);
    EXPECT_TRUE(ending.settings_given_back);
    EXPECT_TRUE(ending.normal_screen_last);
  }
}

// The terminals the front-end meets, as their replies to the start-up queries (taken from
// the terminals themselves), and where they stand.
const Answers kKitty{.primary = "\x1b[?62;c",
                     .secondary = "\x1b[>1;4000;26c",
                     .cell_size = "\x1b[6;18;9t",
                     .kitty = "\x1b_Gi=31;OK\x1b\\",
                     .palette = "\x1b]4;1;rgb:cccc/0404/0404\x1b\\",
                     .background = "\x1b]11;rgb:0000/0000/0000\x1b\\"};
const Answers kXtermSixel{.primary = "\x1b[?63;1;2;4;6;9;15;16;22;28c",
                          .secondary = "\x1b[>19;379;0c",
                          .registers = "\x1b[?1;0;1024S",
                          .sixel_geometry = "\x1b[?2;0;1000;1000S"};
const Answers kXtermPlain{.primary = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
                          .secondary = "\x1b[>41;379;0c",
                          .registers = "\x1b[?1;3S",
                          .sixel_geometry = "\x1b[?2;3S",
                          .palette = "\x1b]4;1;rgb:cdcd/0000/0000\x1b\\",
                          .background = "\x1b]11;rgb:ffff/ffff/ffff\x1b\\"};
// A terminal that answers none of the colour queries (an older xterm-like one).
const Answers kXtermOld{.primary = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
                        .secondary = "\x1b[>41;279;0c"};
// Konsole: a pixel size that counts its margins, and a sixel image's cursor one row
// further down than xterm leaves it.
const Answers kKonsole{.primary = "\x1b[?62;1;4c",
                       .secondary = "\x1b[>1;115;0c",
                       .cell_size = "\x1b[6;17;8t",
                       .palette = "\x1b]4;1;rgb:b2b2/1818/1818\x1b\\",
                       .background = "\x1b]11;rgb:2323/2626/2727\x1b\\"};
const Answers kMlterm{.primary = "\x1b[?63;1;2;3;4;6;7;15;18;22;29c",
                      .secondary = "\x1b[>24;279;0c",
                      .cell_size = "\x1b[6;19;10t",
                      .registers = "\x1b[?1;0;1024S",
                      .sixel_geometry = "\x1b[?2;3;0S"};
const Answers kTmux{.primary = "\x1b[?1;2c", .secondary = "\x1b[>84;0;0c"};
const Answers kScreen{.primary = "\x1b[?1;2c", .secondary = "\x1b[>83;40900;0c"};
const Answers kLinuxConsole{.primary = "\x1b[?6c"};

enum class Mode { sixel, kitty, half_blocks, fitted };

const char* name_of(Mode mode) {
  switch (mode) {
    case Mode::sixel:
      return "sixel";
    case Mode::kitty:
      return "kitty";
    case Mode::half_blocks:
      return "half blocks";
    case Mode::fitted:
      return "fitted";
  }
  return "?";
}

// The rendering a paint shows: an image, half blocks, or text.
Mode mode_of(const std::string& bytes) {
  if (bytes.find("\x1bP") != std::string::npos) return Mode::sixel;
  if (bytes.find("\x1b_Ga=T") != std::string::npos) return Mode::kitty;
  if (bytes.find("\u2580") != std::string::npos) return Mode::half_blocks;
  return Mode::fitted;
}

// The numbers after `key` ("s=") in the first place it stands after `from`.
int number_after(const std::string& bytes, const std::string& key, std::size_t from = 0) {
  const std::size_t at = bytes.find(key, from);
  return at == std::string::npos ? -1 : std::atoi(bytes.c_str() + at + key.size());
}

struct ImageSize {
  int width_px = -1, height_px = -1;
  int columns = -1, rows = -1;  // for kitty, the cells it is shown over
};

ImageSize image_size(const std::string& bytes, Mode mode) {
  ImageSize size;
  if (mode == Mode::sixel) {
    const std::size_t raster = bytes.find("\"1;1;");
    if (raster != std::string::npos)
      std::sscanf(bytes.c_str() + raster, "\"1;1;%d;%d", &size.width_px, &size.height_px);
  } else if (mode == Mode::kitty) {
    const std::size_t at = bytes.find("\x1b_Ga=T");
    size.width_px = number_after(bytes, ",s=", at);
    size.height_px = number_after(bytes, ",v=", at);
    size.columns = number_after(bytes, ",c=", at);
    size.rows = number_after(bytes, ",r=", at);
  }
  return size;
}

// The row (from 1) of the last cursor move before byte `at`.
int row_written_at(const std::string& bytes, std::size_t at) {
  for (std::size_t move = bytes.rfind("\x1b[", at); move != std::string::npos && move > 0;
       move = bytes.rfind("\x1b[", move - 1)) {
    const std::size_t end = bytes.find_first_not_of("0123456789;", move + 2);
    if (end != std::string::npos && bytes[end] == 'H') return number_after(bytes, "\x1b[", move);
  }
  return -1;
}

// The row (from 1) that the cursor is moved to just before the image starts.
int image_row(const std::string& bytes, Mode mode) {
  const std::size_t image = bytes.find(mode == Mode::sixel ? "\x1bP" : "\x1b_Ga=T");
  if (image == std::string::npos) return -1;
  const std::size_t move = bytes.rfind("\x1b[", image);
  if (move == std::string::npos || bytes.find('H', move) > image) return -1;
  return number_after(bytes, "\x1b[", move);
}

// Whether the program wrote a string (an application, device control or operating system
// command string) that a multiplexer would take for a title or the console would print.
bool sends_strings(const std::string& bytes) {
  for (const std::string_view introducer : {"\x1b_", "\x1bP", "\x1b]", "\x1bk", "\x1b^"})
    if (bytes.find(introducer) != std::string::npos) return true;
  return false;
}

struct TerminalCase {
  const char* name;
  winsize size;
  Answers answers;
  Environment environment;
  Mode mode;
  int cell_width_px = 0, cell_height_px = 0;   // the cells the image must cover exactly
  int largest_width_px = 0, largest_height_px = 0;  // the largest sixel image
  bool shows_strings = false;  // a multiplexer or the console: no strings may be sent
};

// Each terminal gets the best rendering it can show; an image covers whole cells within
// the terminal (less its last row) and within its largest image; where a multiplexer or
// the console would show a string, none is sent; the end gives the terminal back.
TEST(FakeTerminal, EachTerminalGetsTheBestRenderingItCanShowAndNothingElse) {
  const TerminalCase cases[] = {
      {"kitty", cells(100, 40, 900, 720), kKitty, {.term = "xterm-kitty"}, Mode::kitty, 9, 18},
      {"kitty as xterm-256color, over SSH", cells(100, 40), kKitty, {}, Mode::kitty, 9, 18},
      // A default window of 80 x 24: an image needs no more.
      {"kitty, 80 x 24", cells(80, 24, 720, 432), kKitty, {.term = "xterm-kitty"}, Mode::kitty,
       9, 18},
      {"xterm -ti vt340, 80 x 24 cells of 6 x 13", cells(80, 24, 480, 312), kXtermSixel,
       {.term = "xterm", .colorterm = ""}, Mode::sixel, 6, 13, 1000, 1000},
      {"Konsole, 134 x 40 cells in 1100 x 714 pixels", cells(134, 40, 1100, 714), kKonsole, {},
       Mode::sixel, 8, 17},
      {"Konsole, 159 x 56 cells in 1300 x 986 pixels", cells(159, 56, 1300, 986), kKonsole, {},
       Mode::sixel, 8, 17},
      {"xterm -ti vt340, 130 x 48 cells of 10 x 22", cells(130, 48, 1300, 1056), kXtermSixel,
       {.term = "xterm", .colorterm = ""}, Mode::sixel, 10, 22, 1000, 1000},
      {"xterm -ti vt340 that does not tell its largest image", cells(80, 25, 800, 500),
       Answers{.primary = kXtermSixel.primary}, {.term = "xterm", .colorterm = ""}, Mode::sixel,
       10, 20},
      {"xterm without sixel", cells(80, 25, 484, 316), kXtermPlain,
       {.term = "xterm", .colorterm = ""}, Mode::fitted},
      {"mlterm, 86 x 30 cells of 10 x 19", cells(86, 30, 860, 570), kMlterm,
       {.term = "xterm", .colorterm = ""}, Mode::sixel, 10, 19},
      {"tmux", cells(80, 25), kTmux,
       {.term = "tmux-256color", .colorterm = "", .more = {{"TMUX", "/tmp/tmux-0/default,1,0"}}},
       Mode::fitted, 0, 0, 0, 0, true},
      {"tmux, 320 x 100", cells(320, 100), kTmux, {.term = "screen-256color"},
       Mode::half_blocks, 0, 0, 0, 0, true},
      {"tmux known only by its device attributes", cells(80, 25), kTmux, {}, Mode::fitted, 0,
       0, 0, 0, true},
      {"GNU screen", cells(80, 25), kScreen,
       {.term = "screen", .colorterm = "", .more = {{"STY", "1234.pts-0.host"}}}, Mode::fitted,
       0, 0, 0, 0, true},
      {"the Linux console", cells(80, 25), kLinuxConsole, {.term = "linux", .colorterm = ""},
       Mode::fitted, 0, 0, 0, 0, true},
  };
  for (const TerminalCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTerminal terminal(c.size, c.answers, "--terminal", c.environment);
    ASSERT_TRUE(terminal.started());
    // The whole first paint: the image, or the menu's last line in characters.
    ASSERT_TRUE(terminal.read_until([&](const std::string& bytes) {
      switch (c.mode) {
        case Mode::sixel:
          return bytes.find("\x1bP") != std::string::npos &&
                 bytes.find("\x1b\\", bytes.find("\x1bP")) != std::string::npos;
        case Mode::kitty:
          return bytes.find("m=0;") != std::string::npos;
        case Mode::half_blocks:
          return bytes.find("\u2580") != std::string::npos && bytes.find("?25l") != std::string::npos;
        case Mode::fitted:
          return bytes.find("for help") != std::string::npos;
      }
      return false;
    }));
    const std::string& paint = terminal.since_answer();
    EXPECT_EQ(name_of(mode_of(paint)), std::string(name_of(c.mode)));
    if (c.mode == Mode::sixel || c.mode == Mode::kitty) {
      const ImageSize image = image_size(paint, c.mode);
      EXPECT_EQ(image.width_px % c.cell_width_px, 0) << image.width_px;
      EXPECT_EQ(image.height_px % c.cell_height_px, 0) << image.height_px;
      EXPECT_LE(image.width_px, c.size.ws_col * c.cell_width_px);
      // Two rows stay below the image: the one that takes the cursor a sixel image leaves
      // under it, and the last, so that nothing scrolls (Konsole moves that cursor a row
      // further than xterm).
      const int top = image_row(paint, c.mode);
      EXPECT_GE(top, 1);
      EXPECT_LE(top - 1 + image.height_px / c.cell_height_px, c.size.ws_row - 2);
      // Room for most of the terminal's width or height: never a thumbnail.
      EXPECT_GT(image.width_px * 10, 7 * std::min(c.size.ws_col * c.cell_width_px,
                                                  (c.size.ws_row - 2) * c.cell_height_px * 4 / 3));
      if (c.largest_width_px > 0) {
        EXPECT_LE(image.width_px, c.largest_width_px);
        EXPECT_LE(image.height_px, c.largest_height_px);
      }
      if (c.mode == Mode::kitty) {
        EXPECT_EQ(image.width_px, image.columns * c.cell_width_px);
        EXPECT_EQ(image.height_px, image.rows * c.cell_height_px);
      }
      // The cells around the image in the border's own colour (grey 85), not the
      // palette's nearest.
      EXPECT_NE(paint.find("48;2;85;85;85"), std::string::npos);
    }
    if (c.shows_strings) {
      EXPECT_FALSE(sends_strings(terminal.queries() + paint))
          << ::testing::PrintToString(terminal.queries());
    }
    terminal.type("Q");
    const Ending ending = terminal.ending();
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.status, 0);
    EXPECT_TRUE(ending.settings_given_back);
    EXPECT_TRUE(ending.normal_screen_last);
    if (c.shows_strings) {
      EXPECT_FALSE(sends_strings(terminal.tail()));
    }
  }
}

// What the user asks for is drawn, whatever the terminal says of itself; on the command
// line or through the environment.
TEST(FakeTerminal, TheRenderingAndTheColorsCanBeForced) {
  const struct {
    const char* options;
    Answers answers;
    Environment environment;
    winsize size;
    Mode mode;
    const char* sent = nullptr;      // what the paint must hold
    const char* not_sent = nullptr;  // and must not
  } cases[] = {
      {"--terminal --terminal-graphics text", kXtermSixel, {}, cells(80, 25, 800, 500),
       Mode::fitted, "for help", "\x1b_G"},
      {"--terminal --terminal-graphics sixel", kXtermPlain, {}, cells(80, 25, 800, 500),
       Mode::sixel},
      {"--terminal --terminal-graphics=kitty", kKitty, {}, cells(80, 25, 800, 500),
       Mode::kitty},
      {"--terminal --terminal-graphics blocks", kKitty, {}, cells(320, 100), Mode::half_blocks,
       nullptr, "\x1b_G"},
      {"--terminal --terminal-graphics blocks", kXtermSixel, {}, cells(80, 25, 800, 500),
       Mode::half_blocks, nullptr, "\x1bP"},
      {"--terminal", kXtermSixel,
       {.more = {{"DOMINO_COLORS_TERMINAL_GRAPHICS", "text"}}}, cells(80, 25, 800, 500),
       Mode::fitted},
      {"--terminal --terminal-graphics auto", kXtermSixel,
       {.more = {{"DOMINO_COLORS_TERMINAL_GRAPHICS", "text"}}}, cells(80, 25, 800, 500),
       Mode::sixel},
      {"--terminal --terminal-colors 16", kKitty, {}, cells(80, 25), Mode::kitty, "\x1b[100m",
       "8;2;"},
      {"--terminal --terminal-colors 256", kXtermPlain, {}, cells(80, 25), Mode::fitted,
       "48;5;", "8;2;"},
      {"--terminal", kXtermPlain,
       {.term = "xterm", .colorterm = "", .more = {{"DOMINO_COLORS_TERMINAL_COLORS", "truecolor"}}},
       cells(80, 25), Mode::fitted, "48;2;85;85;85"},
      // On another monitor: the cells in its colours (the start-up grey on a 5153), the
      // image decoded on it with its border (grey on the old card's composite output).
      {"--terminal --terminal-colors truecolor --monitor 5153", kXtermPlain, {}, cells(80, 25),
       Mode::fitted, "48;2;78;78;78", "48;2;85;85;85"},
      {"--terminal --terminal-graphics kitty --monitor composite --card old", kKitty, {},
       cells(80, 25, 800, 500), Mode::kitty, "48;2;71;71;71", "48;2;85;85;85"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    FakeTerminal terminal(c.size, c.answers, c.options, c.environment);
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.read_until([&](const std::string& bytes) {
      return bytes.find("\x1b[?25l", 1) != std::string::npos && mode_of(bytes) == c.mode &&
             (c.mode != Mode::kitty || bytes.find("m=0;") != std::string::npos) &&
             (c.mode != Mode::sixel || bytes.find("\x1b\\", bytes.find("\x1bP")) != std::string::npos) &&
             (c.sent == nullptr || bytes.find(c.sent) != std::string::npos);
    })) << ::testing::PrintToString(terminal.since_answer().substr(0, 300));
    if (c.not_sent != nullptr) {
      EXPECT_EQ((terminal.queries() + terminal.since_answer()).find(c.not_sent), std::string::npos);
    }
    terminal.type("Q");
    const Ending ending = terminal.ending();
    EXPECT_EQ(ending.status, 0);
    EXPECT_TRUE(ending.normal_screen_last);
  }
}

// Where the terminal takes the PC's palette and a background colour, a fatal signal gives
// its own back too.
TEST(FakeTerminal, AFatalSignalGivesThePaletteAndTheBackgroundBack) {
  FakeTerminal terminal(cells(80, 25), kXtermPlain, "--terminal", {.term = "xterm", .colorterm = ""});
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.read_until_text("for help"));
  ASSERT_NE(terminal.since_answer().find("\x1b]4;0;rgb:"), std::string::npos);
  ASSERT_EQ(::kill(terminal.pid(), SIGQUIT), 0);
  const Ending ending = terminal.ending();
  EXPECT_EQ(ending.status, SIGQUIT);
  EXPECT_TRUE(ending.normal_screen_last);
  const std::string& tail = terminal.tail();
  const std::size_t given_back = tail.rfind(kNormalScreen);
  ASSERT_NE(given_back, std::string::npos);
  EXPECT_NE(tail.rfind("\x1b]104\x1b\\\x1b]111\x1b\\", given_back), std::string::npos);
}

// In an image rendering at 80 x 24, a default window's size, the help page, a text
// screen, is an image too: no notice, no cells of text.
TEST(FakeTerminal, AtEightyByTwentyFourTheHelpPageIsAnImageToo) {
  const struct {
    const char* name;
    Answers answers;
    Environment environment;
    Mode mode;
  } cases[] = {
      {"kitty", kKitty, {.term = "xterm-kitty"}, Mode::kitty},
      {"xterm -ti vt340", kXtermSixel, {.term = "xterm", .colorterm = ""}, Mode::sixel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTerminal terminal(cells(80, 24, 480, 312), c.answers, "--terminal", c.environment);
    ASSERT_TRUE(terminal.started());
    const auto image_done = [&](std::size_t from) {
      return [&, from](const std::string& bytes) {
        const std::size_t at =
            bytes.find(c.mode == Mode::sixel ? "\x1bP" : "\x1b_Ga=T,q=2,C=1,f=24,o=z,i=1,", from);
        return at != std::string::npos && bytes.find("\x1b\\", at) != std::string::npos &&
               bytes.find("?25l", at) != std::string::npos;
      };
    };
    ASSERT_TRUE(terminal.read_until(image_done(0)));
    const std::size_t from = terminal.since_answer().size();
    terminal.type("H");
    ASSERT_TRUE(terminal.read_until(image_done(from)));
    const std::string page = terminal.since_answer().substr(from);
    EXPECT_EQ(page.find("Press any key"), std::string::npos);
    EXPECT_EQ(page.find("This terminal is"), std::string::npos);
    terminal.type(" Q");
    const Ending ending = terminal.ending();
    EXPECT_EQ(ending.status, 0);
    EXPECT_TRUE(ending.normal_screen_last);
  }
}

// A rendering asked for that the terminal cannot show is refused in one line, with exit
// status 2, before anything is drawn: a kitty image where the terminal did not answer the
// kitty query, and an image in a multiplexer that does not pass it on (tmux without its
// passthrough, GNU screen) or in the Linux console. Nothing that a multiplexer would take
// for a title is sent.
TEST(FakeTerminal, ARenderingTheTerminalCannotShowIsRefusedInOneLine) {
  const Environment in_tmux{.term = "tmux-256color",
                            .more = {{"TMUX", "/nonexistent/tmux-socket,1,0"}}};
  const Environment in_screen{.term = "screen", .more = {{"STY", "1234.pts-0.host"}}};
  const struct {
    const char* options;
    Answers answers;
    Environment environment;
    const char* told;
  } cases[] = {
      {"--terminal --terminal-graphics kitty", kXtermPlain, {},
       "--terminal-graphics kitty: the terminal did not answer the kitty graphics query"},
      {"--terminal --terminal-graphics kitty", kTmux, in_tmux,
       "--terminal-graphics kitty: tmux passes images on to its terminal only with its "
       "allow-passthrough option on"},
      {"--terminal --terminal-graphics sixel", kTmux, in_tmux,
       "--terminal-graphics sixel: tmux passes images on"},
      {"--terminal --terminal-graphics sixel", kTmux, {},
       "--terminal-graphics sixel: tmux passes images on"},
      {"--terminal --terminal-graphics kitty", kScreen, in_screen,
       "--terminal-graphics kitty: GNU screen cannot pass images on"},
      {"--terminal --terminal-graphics sixel", kLinuxConsole, {.term = "linux", .colorterm = ""},
       "--terminal-graphics sixel: the Linux console cannot show images"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.options) + " in " + c.environment.term);
    FakeTerminal terminal(cells(80, 25, 800, 500), c.answers, c.options, c.environment);
    ASSERT_TRUE(terminal.started());
    const Ending ending = terminal.ending();
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.status, 2);
    EXPECT_TRUE(ending.settings_given_back);
    const std::string told = terminal.after_give_back();
    EXPECT_TRUE(told.starts_with(std::string("domino-colors: ") + c.told)) << told;
    EXPECT_TRUE(told.ends_with("\r\n")) << told;
    EXPECT_EQ(told.find("\r\n"), told.size() - 2) << told;
    EXPECT_EQ(terminal.tail().find("\x1bP"), std::string::npos);
    EXPECT_EQ(terminal.tail().find("\x1b_Ga=T"), std::string::npos);
    if (c.answers.primary != kXtermPlain.primary) {
      EXPECT_FALSE(sends_strings(terminal.tail()));
    }
  }
}

// A terminal that cannot move its cursor (TERM=dumb) is refused in one line that names
// --headless, exit status 2, with nothing sent to it but that line: asked for, or as the
// terminal found where there is no display.
TEST(FakeTerminal, ADumbTerminalIsRefusedInOneLineNamingHeadless) {
  for (const char* options : {"--terminal", ""}) {
    SCOPED_TRACE(options);
    FakeTerminal terminal(cells(80, 25), kXtermPlain, options,
                          {.term = "dumb", .colorterm = "",
                           .more = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}});
    ASSERT_TRUE(terminal.started());
    const Ending ending = terminal.ending();
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.status, 2);
    EXPECT_TRUE(ending.settings_given_back);
    const std::string& sent = terminal.tail();
    EXPECT_TRUE(sent.starts_with("domino-colors: ")) << sent;
    EXPECT_NE(sent.find("--headless"), std::string::npos) << sent;
    EXPECT_EQ(sent.find('\x1b'), std::string::npos) << sent;
    EXPECT_EQ(sent.find("\r\n"), sent.size() - 2) << sent;
  }
}

// The sixteen colours of a terminal that takes palette changes are the PC's for the run
// and its own again after it; its background, where it takes one, is the border's colour
// (the margins outside the cells) and its own again after. A terminal that takes neither
// is told nothing it would show, and the line under the picture, where a row is spare, and
// after the run say that the colours are its approximations.
TEST(FakeTerminal, SixteenColorsAreThePcsWhereTheTerminalTakesThem) {
  const struct {
    const char* name;
    winsize size;
    Answers answers;
    Environment environment;
    bool takes_palette;
    bool note_under_picture;
  } cases[] = {
      {"xterm, 16 colours", cells(80, 25), kXtermPlain, {.term = "xterm", .colorterm = ""}, true,
       false},
      {"an xterm that takes no palette, 80 x 26", cells(80, 26), kXtermOld,
       {.term = "xterm", .colorterm = ""}, false, true},
      {"an xterm that takes no palette, 80 x 25", cells(80, 25), kXtermOld,
       {.term = "xterm", .colorterm = ""}, false, false},
      {"GNU screen, 80 x 26", cells(80, 26), kScreen,
       {.term = "screen", .colorterm = "", .more = {{"STY", "1234.pts-0.host"}}}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTerminal terminal(c.size, c.answers, "--terminal", c.environment);
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.read_until_text("for help"));
    // A new background (red, 4): the border and the margins follow.
    terminal.type("R4\r1\r3\r");
    ASSERT_TRUE(terminal.read_until([](const std::string& bytes) {
      for (const char* red : {"[41m", "[41;", ";41m", ";41;"})
        if (bytes.find(red) != std::string::npos) return true;
      return false;
    }));
    const std::string paint = terminal.since_answer();
    if (c.takes_palette) {
      // Grey (8) is bright black, ANSI colour 8; brown (6) is yellow, ANSI colour 3.
      EXPECT_NE(paint.find("\x1b]4;8;rgb:55/55/55\x1b\\"), std::string::npos);
      EXPECT_NE(paint.find("\x1b]4;3;rgb:aa/55/00\x1b\\"), std::string::npos);
      EXPECT_NE(paint.find("\x1b]4;9;rgb:ff/55/55\x1b\\"), std::string::npos);
      EXPECT_NE(paint.find("\x1b]11;rgb:55/55/55\x1b\\"), std::string::npos);
      EXPECT_LT(paint.find("\x1b]11;rgb:55/55/55"), paint.find("\x1b]11;rgb:aa/00/00"));
    } else {
      if (c.environment.term == "screen") {
        EXPECT_FALSE(sends_strings(terminal.queries() + paint));
      }
      EXPECT_EQ(paint.find("\x1b]4;0;rgb:"), std::string::npos);
      EXPECT_EQ(paint.find("\x1b]11;rgb:"), std::string::npos);
    }
    EXPECT_EQ(paint.find("The colors shown are") != std::string::npos, c.note_under_picture);
    if (c.note_under_picture) {
      // On the row under the 25 of the picture.
      EXPECT_EQ(row_written_at(paint, paint.find("The colors")), 26);
    }
    terminal.type("Q");
    const Ending ending = terminal.ending();
    EXPECT_EQ(ending.status, 0);
    EXPECT_TRUE(ending.normal_screen_last);
    const std::string& tail = terminal.tail();
    const std::size_t given_back = tail.rfind(kNormalScreen);
    ASSERT_NE(given_back, std::string::npos);
    const std::string after = terminal.after_give_back();
    if (c.takes_palette) {
      EXPECT_NE(tail.rfind("\x1b]104\x1b\\", given_back), std::string::npos);
      EXPECT_NE(tail.rfind("\x1b]111\x1b\\", given_back), std::string::npos);
      EXPECT_EQ(after.find("The colors shown are"), std::string::npos) << after;
    } else {
      EXPECT_EQ(tail.find("\x1b]104"), std::string::npos);
      EXPECT_EQ(tail.find("\x1b]111"), std::string::npos);
      EXPECT_NE(after.find("The colors shown are this terminal's approximations of the PC's.\r\n"),
                std::string::npos)
          << after;
    }
  }
}

// Where the terminal has no alternate screen (GNU screen as Debian sets it up), the end
// leaves it clean: the screen cleared and the cursor at its top left before the lines
// that follow, which each start at column 1.
TEST(FakeTerminal, TheEndClearsTheScreenBeforeItLeavesIt) {
  for (const auto& [line, keys] : {std::pair{"", "Q"}, std::pair{"R", "5\x03"}}) {
    SCOPED_TRACE(keys);
    FakeTerminal terminal(cells(80, 25), kScreen, "--terminal",
                          {.term = "screen", .colorterm = "", .more = {{"STY", "1234.pts-0.host"}}});
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.read_until_text("for help"));
    // Ctrl-C once a line is typed at: the break, and the final screen printed after.
    if (*line != '\0') {
      terminal.type(line);
      ASSERT_TRUE(terminal.read_until_text("Enter"));
    }
    terminal.type(keys);
    const Ending ending = terminal.ending();
    EXPECT_EQ(ending.status, 0);
    const std::string& tail = terminal.tail();
    const std::size_t given_back = tail.rfind(kNormalScreen);
    ASSERT_NE(given_back, std::string::npos);
    // The last cells are written before the clear; nothing after it but the give-back.
    const std::size_t cleared = tail.rfind("\x1b[H\x1b[2J", given_back);
    ASSERT_NE(cleared, std::string::npos);
    EXPECT_EQ(tail.substr(cleared + 7, given_back - cleared - 7).find_first_not_of("\x1b[?0123456789hlm"),
              std::string::npos);
    // Each line after it starts a line.
    const std::string after = terminal.after_give_back();
    for (std::size_t at = 0; at < after.size();) {
      const std::size_t end = after.find("\r\n", at);
      ASSERT_NE(end, std::string::npos) << after;
      EXPECT_EQ(after.substr(at, end - at).find_first_of("\r\x1b"), std::string::npos) << after;
      at = end + 2;
    }
    EXPECT_NE(after.find("Last setting: "), std::string::npos) << after;
  }
}

// The notice of a terminal that is too small fits its width, whatever it is, and shows the
// terminal's size even in a very few rows.
TEST(FakeTerminal, TheNoticeOfATooSmallTerminalFitsItAndShowsItsSize) {
  FakeTerminal terminal(cells(80, 25), kXtermPlain, "--terminal");
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.read_until_text("for help"));
  for (const winsize size : {cells(40, 10), cells(12, 2), cells(68, 24)}) {
    SCOPED_TRACE(std::to_string(size.ws_col) + " x " + std::to_string(size.ws_row));
    ASSERT_EQ(::ioctl(terminal.master(), TIOCSWINSZ, &size), 0);
    const std::string told = std::to_string(size.ws_col) + " x " + std::to_string(size.ws_row);
    const std::size_t from = terminal.since_answer().size();
    // The notice is whole once the cursor is hidden again after it.
    ASSERT_TRUE(terminal.read_until([&](const std::string& bytes) {
      return bytes.find(told, from) != std::string::npos;
    }));
    if (size.ws_row > 2) {
      ASSERT_TRUE(terminal.read_until([&](const std::string& bytes) {
        return bytes.find("80 x 25", bytes.find(told, from)) != std::string::npos;
      }));
    }
    // Each line written from the start of a row, at most as wide as the terminal, on its rows.
    const std::string notice = terminal.since_answer().substr(from);
    std::size_t at = notice.find("\x1b[1;1H");
    ASSERT_NE(at, std::string::npos) << ::testing::PrintToString(notice);
    int rows = 0;
    while (at != std::string::npos) {
      const std::size_t text = notice.find('H', at) + 1;
      const std::size_t end = std::min(notice.find('\x1b', text), notice.size());
      EXPECT_LE(end - text, size.ws_col) << notice.substr(text, end - text);
      EXPECT_EQ(number_after(notice, "\x1b[", at), rows + 1);
      ++rows;
      at = notice.find("\x1b[", end);
    }
    EXPECT_LE(rows, size.ws_row);
  }
  const winsize whole = cells(80, 25);
  ASSERT_EQ(::ioctl(terminal.master(), TIOCSWINSZ, &whole), 0);
  const std::size_t from = terminal.since_answer().size();
  ASSERT_TRUE(terminal.read_until(
      [&](const std::string& bytes) { return bytes.find("for help", from) != std::string::npos; }));
  terminal.type("Q");
  EXPECT_EQ(terminal.ending().status, 0);
}

// A terminal too small at start-up gets the same notice as one made smaller during a run,
// and the run waits for room rather than ending: once the terminal is large enough the
// board is drawn, for text and for an image alike.
TEST(FakeTerminal, ATerminalTooSmallAtStartUpWaitsForRoom) {
  const struct {
    const char* what;
    Answers answers;
    winsize small;
    winsize enough;
    const char* board;  // what shows the board drawn: its text, or a sixel image begun
  } cases[] = {
      {"text", kXtermPlain, cells(40, 10), cells(80, 25), "for help"},
      {"text, two rows", kXtermPlain, cells(79, 2), cells(80, 25), "for help"},
      {"sixel", kXtermSixel, cells(30, 8, 300, 128), cells(80, 24, 800, 384), "\x1bP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeTerminal terminal(c.small, c.answers, "--terminal");
    ASSERT_TRUE(terminal.started());
    const std::string told =
        std::to_string(c.small.ws_col) + " x " + std::to_string(c.small.ws_row);
    ASSERT_TRUE(terminal.read_until_text(told));
    EXPECT_EQ(terminal.since_answer().find(c.board), std::string::npos);
    const std::size_t from = terminal.since_answer().size();
    ASSERT_EQ(::ioctl(terminal.master(), TIOCSWINSZ, &c.enough), 0);
    ASSERT_TRUE(terminal.read_until([&](const std::string& bytes) {
      return bytes.find(c.board, from) != std::string::npos;
    }));
    terminal.type("Q");
    const Ending ending = terminal.ending();
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.status, 0);
    EXPECT_TRUE(ending.normal_screen_last);
  }
}

// Where the terminal has a row to spare below the screen, its last row tells the verdict on
// the setting the tool holds, on the monitor that shows it, and follows each entry; where
// the screen takes every row, nothing is written over it.
TEST(FakeTerminal, ARowToSpareCarriesTheVerdictOnTheSetting) {
  {
    FakeTerminal terminal(cells(80, 26), kPlain, "--terminal --monitor amber");
    ASSERT_TRUE(terminal.started());
    const std::string start = "8,1,3 on amber, new card: readable (text 5.9 Lc 39, dominoes 5.9 Lc 38)";
    ASSERT_TRUE(terminal.read_until_text(start)) << ::testing::PrintToString(terminal.since_answer());
    const std::size_t from = terminal.since_answer().find(start) + start.size();
    terminal.type("R1\r0\r3\r");
    // Only the cells that change are sent again.
    ASSERT_TRUE(terminal.read_until([&](const std::string& bytes) {
      const std::size_t at = bytes.find("1,0,3", from);
      return at != std::string::npos && bytes.find("poor", at) != std::string::npos;
    })) << ::testing::PrintToString(terminal.since_answer().substr(from));
    terminal.type("Q");
    EXPECT_EQ(terminal.ending().status, 0);
  }
  {
    FakeTerminal terminal(cells(80, 25), kPlain, "--terminal");
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.read_until_text("for help"));
    terminal.type("Q");
    EXPECT_EQ(terminal.ending().status, 0);
    // Only the line told after the terminal is given back has it.
    const std::string& sent = terminal.since_answer();
    EXPECT_EQ(sent.substr(0, sent.rfind(kNormalScreen)).find("on RGBI:"), std::string::npos);
  }
}

// Keys typed while a key script still types wait for its end: here the script waits two
// seconds, then types H (the help page); the Q typed during the wait comes after it, and
// leaves the help page for the board instead of ending the run.
TEST(FakeTerminal, KeysTypedWhileTheScriptTypesComeAfterIt) {
  FakeTerminal terminal(cells(80, 25), kPlain, "--terminal --keys '{Wait 2000}H'");
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.read_until_text("for help"));
  terminal.type("Q");
  ASSERT_TRUE(terminal.read_until_text("Press any key")) << "the run ended before the script";
  const std::size_t help = terminal.since_answer().find("Press any key");
  ASSERT_TRUE(terminal.read_until(
      [&](const std::string& bytes) { return bytes.find("for help", help) != std::string::npos; }));
  terminal.type("Q");
  const Ending ending = terminal.ending();
  EXPECT_EQ(ending.status, 0);
  EXPECT_TRUE(ending.normal_screen_last);
}

// The audio device is looked for once the board is on the screen, beside the run: one
// that takes long to open (here a file that no one reads yet) holds up nothing, and the
// tones meanwhile ring the bell.
TEST(FakeTerminal, TheBoardIsOnTheScreenBeforeTheAudioDeviceIsOpen) {
  char folder[] = "/tmp/domino-audio-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string fifo = std::string(folder) + "/audio";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  {
    FakeTerminal terminal(cells(80, 25), kXtermPlain, "--terminal",
                          {.more = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", fifo}}});
    ASSERT_TRUE(terminal.started());
    // The audio device cannot be open: its file has no reader.
    ASSERT_TRUE(terminal.read_until_text("for help"));
    // A value out of range is refused with a beep: the bell.
    terminal.type("R99\r");
    ASSERT_TRUE(terminal.read_until_text("\a"));
    terminal.type("8\r\r\rQ");
    const Ending ending = terminal.ending();
    EXPECT_EQ(ending.status, 0);
    EXPECT_TRUE(ending.normal_screen_last);
  }
  ::unlink(fifo.c_str());
  ::rmdir(folder);
}

// Whether the process's one thread is blocked in a poll with no timeout: nothing will wake
// it but its descriptors.
bool waits_without_timeout(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
  char line[256] = {};
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return false;
  const bool read = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  unsigned long long number = 0, fds = 0, count = 0, timeout = 0;
  if (!read || std::sscanf(line, "%llu %llx %llx %llx", &number, &fds, &count, &timeout) != 4)
    return false;
#ifdef SYS_poll
  if (number == SYS_poll) return (timeout & 0xFFFFFFFFULL) == 0xFFFFFFFFULL;  // -1 ms
#endif
  return number == SYS_ppoll && timeout == 0;  // no timespec
}

// With an audio device, a tone opens it and a second of silence closes it again: at the
// idle prompt the process is its one thread, waiting with no timeout, as the window's. The
// tone went to the device (SDL's disk driver writes it to a file), not to the bell.
TEST(FakeTerminal, AtAnIdlePromptThereIsNoAudioThreadAndNoWakeUp) {
  char folder[] = "/tmp/domino-audio-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/audio.raw";
  {
    FakeTerminal terminal(cells(80, 25), kXtermPlain, "--terminal",
                          {.more = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", file}}});
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.read_until_text("for help"));
    const auto only_the_main_thread = [&] {
      return terminal.read_until([&](const std::string&) {
        const auto names = thread_names(terminal.pid());
        return names.size() == 1 && ::access(file.c_str(), F_OK) == 0;
      });
    };
    // The device found (its file made) and the thread that looked for it gone.
    ASSERT_TRUE(only_the_main_thread()) << ::testing::PrintToString(thread_names(terminal.pid()));
    terminal.type("x");  // no command: a beep
    ASSERT_TRUE(terminal.read_until([&](const std::string&) {
      std::ifstream sound(file, std::ios::binary);
      return std::find_if(std::istreambuf_iterator<char>(sound), {},
                          [](char c) { return c != 0; }) != std::istreambuf_iterator<char>();
    })) << "nothing played";
    ASSERT_TRUE(only_the_main_thread()) << ::testing::PrintToString(thread_names(terminal.pid()));
    ASSERT_TRUE(terminal.read_until([&](const std::string&) {
      return waits_without_timeout(terminal.pid());
    }));
    EXPECT_EQ(thread_names(terminal.pid()).size(), 1u);
    EXPECT_EQ(terminal.since_answer().find('\a'), std::string::npos) << "the bell rang";
    terminal.type("Q");
    const Ending ending = terminal.ending();
    EXPECT_EQ(ending.status, 0);
    EXPECT_TRUE(ending.normal_screen_last);
  }
  ::unlink(file.c_str());
  ::rmdir(folder);
}

// A terminal that stops reading holds up the drawing only: a termination signal still
// ends the run at once, with the terminal's mode given back, and a suspension still stops
// it. Here the terminal reads nothing after its answer, and the first paint alone (half
// blocks in 640 x 200 cells) is more than the terminal's buffer holds.
TEST(FakeTerminal, SignalsWorkWhileTheTerminalReadsNothing) {
  for (const int signal_number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(::strsignal(signal_number));
    FakeTerminal terminal(cells(640, 200), kXtermPlain, "--terminal");
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.answer_then_stall());
    ASSERT_TRUE(terminal.wait_held_up()) << "the program was never held up";
    ASSERT_EQ(::kill(terminal.pid(), signal_number), 0);
    const auto ended = terminal.wait_unread();
    ASSERT_TRUE(ended.has_value()) << "the run did not end";
    EXPECT_TRUE(WIFEXITED(*ended));
    const Ending ending = terminal.ending();
    EXPECT_TRUE(ending.settings_given_back);
  }
  FakeTerminal terminal(cells(640, 200), kXtermPlain, "--terminal", {.job_control = true});
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.answer_then_stall());
  ASSERT_TRUE(terminal.wait_held_up()) << "the program was never held up";
  ASSERT_EQ(::kill(terminal.program(), SIGTSTP), 0);
  ASSERT_TRUE(terminal.wait_stopped()) << "the run did not stop";
  // Continued and read again: it draws and ends as ever.
  ASSERT_EQ(::kill(terminal.program(), SIGCONT), 0);
  ASSERT_TRUE(terminal.read_until_text("\u2580"));
  terminal.type("Q");
  const Ending ending = terminal.ending();
  EXPECT_EQ(ending.status, 0);
  EXPECT_TRUE(ending.settings_given_back);
  EXPECT_TRUE(ending.normal_screen_last);
}

// On a terminal that another program left in non-blocking mode, a stall of more than a
// second only holds the drawing up: it goes on when the terminal reads again, and the end
// gives the terminal back with its cursor.
TEST(FakeTerminal, AStallOnANonBlockingTerminalOnlySlowsTheDrawing) {
  FakeTerminal terminal(cells(640, 200), kXtermPlain, "--terminal", {.nonblocking = true});
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.answer_then_stall());
  ASSERT_TRUE(terminal.wait_held_up()) << "the program was never held up";
  // The stall itself: more than a second with nothing read.
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(terminal.read_until_text("\u2580"));
  terminal.type("H");
  ASSERT_TRUE(terminal.read_until_text("Press any key"));
  terminal.type(" ");
  const std::size_t from = terminal.since_answer().size();
  ASSERT_TRUE(terminal.read_until(
      [&](const std::string& bytes) { return bytes.find("\u2580", from) != std::string::npos; }));
  terminal.type("Q");
  const Ending ending = terminal.ending();
  EXPECT_EQ(ending.status, 0);
  EXPECT_TRUE(ending.settings_given_back);
  EXPECT_TRUE(ending.normal_screen_last);
  EXPECT_NE(terminal.tail().find("\x1b[?25h"), std::string::npos);
}

// Whether `text` is on the screen that `sent` paints, its letters in order: the painter
// skips cells that already show what they should (blanks among them) by moving the cursor.
bool shows_text(const std::string& sent, std::string_view text) {
  std::string letters;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    if (sent[i] == '\x1b' && i + 1 < sent.size() && sent[i + 1] == '[') {
      i += 2;
      while (i < sent.size() && !(sent[i] >= '@' && sent[i] <= '~')) ++i;
    } else if (sent[i] != ' ') {
      letters += sent[i];
    }
  }
  std::string wanted;
  for (const char c : text)
    if (c != ' ') wanted += c;
  return letters.find(wanted) != std::string::npos;
}

// The line that tells the setting at the end of a run, from what the program sent.
std::string last_setting_line(const std::string& sent) {
  const std::size_t at = sent.rfind("Last setting: ");
  if (at == std::string::npos) return {};
  return sent.substr(at, sent.find("\r\n", at) - at);
}

// The host's step keys at the command prompt type the entry of the setting stepped: the
// run ends on the setting that the same entry typed gives. Typed ahead of the tool, or in
// a typed line, they type nothing.
TEST(FakeTerminal, TheStepKeysTypeTheEntryOfTheSettingStepped) {
  const struct {
    const char* bytes;
    const char* entry;
  } steps[] = {
      {"\x1b\x02", "R2{Enter}0{Enter}3{Enter}"},   // Ctrl+Alt+B
      {"\x1b" "B", "R0{Enter}0{Enter}3{Enter}"},    // Alt+Shift+B
      {"\x1b\x10", "R1{Enter}1{Enter}3{Enter}"},   // Ctrl+Alt+P
      {"\x1b\x04", "R1{Enter}0{Enter}1{Enter}"},   // Ctrl+Alt+D
      {"\x1b" "D", "R1{Enter}0{Enter}2{Enter}"},    // Alt+Shift+D
  };
  // The keys after "Current values:" (which the panel shows once the setting is entered)
  // reach the tool at its command prompt: a step's entry goes into the keyboard before the
  // Q that follows it.
  const auto last_setting = [](const std::string& options, const std::string& keys) {
    FakeTerminal terminal(cells(80, 30), kPlain, options.c_str());
    EXPECT_TRUE(terminal.started());
    EXPECT_TRUE(terminal.read_until_text("Current values:"));
    terminal.type(keys);
    const Ending ending = terminal.ending();
    EXPECT_EQ(ending.status, 0);
    return last_setting_line(terminal.tail());
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.entry);
    const std::string typed = last_setting(
        std::string("--terminal --keys '") + step.entry + "' --setting 1,0,3", "Q");
    ASSERT_FALSE(typed.empty());
    EXPECT_EQ(last_setting("--terminal --setting 1,0,3", std::string(step.bytes) + "Q"), typed);
  }
  // Behind the R, which the tool has not read yet, and then in the typed line that it
  // begins ("Enter" shows), nothing is typed: the line goes on as the keys typed it.
  const std::string palette = ::testing::TempDir() + "steps-" + std::to_string(::getpid());
  FakeTerminal terminal(cells(80, 30), kPlain,
                        ("--terminal --setting 1,0,3 --palette-file " + palette + ".css").c_str());
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.read_until_text("Current values:"));
  const std::size_t typed_at = terminal.since_answer().size();
  terminal.type("R\x1b\x02");
  ASSERT_TRUE(terminal.read_until(
      [&](const std::string& sent) { return shows_text(sent.substr(typed_at), "Enter"); }));
  terminal.type("\x1b\x02");
  terminal.type("7\r\r\rQ");
  const Ending ending = terminal.ending();
  EXPECT_EQ(ending.status, 0);
  EXPECT_NE(last_setting_line(terminal.tail()).find("background 7 "), std::string::npos)
      << last_setting_line(terminal.tail());
  // The palette file of the setting at the end is the headless run's of the same keys.
  const std::string headless = std::string(DOMINO_COLORS_EXECUTABLE) +
                               " --headless --keys 'R1{Enter}0{Enter}3{Enter}R7{Enter}{Enter}"
                               "{Enter}' --palette-file " + palette + "-headless.css";
  ASSERT_EQ(std::system(headless.c_str()), 0);
  const auto text = [](const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  EXPECT_FALSE(text(palette + ".css").empty());
  EXPECT_EQ(text(palette + ".css"), text(palette + "-headless.css"));
  std::remove((palette + ".css").c_str());
  std::remove((palette + "-headless.css").c_str());
}

}  // namespace
