// The whole program on a fake terminal: a pseudo-terminal whose other side is this test,
// which sets the size the program is told, answers its start-up query as a terminal would
// (with sizes of any value), types keys and sends signals. Whatever it is told, the run
// goes on or ends cleanly, and the terminal's settings are given back.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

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

class FakeTerminal {
 public:
  // Runs the executable with `options` on a new terminal of `size`; `reply` is what the
  // terminal answers to the start-up query.
  FakeTerminal(winsize size, std::string reply, const char* options) : reply_(std::move(reply)) {
    int slave = -1;
    if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
    ::tcgetattr(slave, &before_);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(master_);
      if (::login_tty(slave) != 0) ::_exit(127);
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("COLORTERM", "truecolor", 1);
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);  // no sound device: the bell
      ::execl("/bin/sh", "sh", "-c",
              (std::string("exec ") + DOMINO_COLORS_EXECUTABLE + " " + options).c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(slave);
    ::fcntl(master_, F_SETFL, O_NONBLOCK);
  }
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
    int raw = 0;
    // Its side of the terminal closes a moment before it has ended.
    while (::waitpid(pid_, &raw, WNOHANG) != pid_) {
      if (Clock::now() >= give_up) return ending;  // still running: a hang
      std::this_thread::sleep_for(10ms);
    }
    reaped_ = true;
    ending.exited = WIFEXITED(raw);
    ending.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? WTERMSIG(raw) : -1;
    termios after{};
    ending.settings_given_back = ::tcgetattr(master_, &after) == 0 && same_settings(before_, after);
    // After the terminal is given back only the line that tells the last setting may follow.
    std::string_view sent = tail_;
    if (const auto told = sent.rfind("Last setting: "); told != sent.npos && sent.ends_with("\r\n") &&
                                                        sent.find('\x1B', told) == sent.npos) {
      sent = sent.substr(0, told);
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
    if (!answered_) {
      head_ += bytes;
      // The query ends with the device attributes request.
      if (const auto at = head_.find("\x1b[c"); at != std::string::npos) {
        answered_ = true;
        type(reply_);
        since_answer_ = head_.substr(at + 3);
      }
    } else if (since_answer_.size() < kKeptBytes) {
      since_answer_ += bytes;
    }
    tail_ += bytes;
    if (tail_.size() > kKeptBytes) tail_.erase(0, tail_.size() - kKeptBytes / 2);
    return true;
  }

  static constexpr std::size_t kKeptBytes = 1 << 20;
  std::string reply_;
  pid_t pid_ = -1;
  int master_ = -1;
  bool reaped_ = false;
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

}  // namespace
