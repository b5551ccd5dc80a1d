// Messages to standard error and output: written whole to a reader that takes them, never
// held up by one that has stopped.

#include "host/message.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// All that can be read from `descriptor` now, without waiting.
std::string drained(int descriptor) {
  std::string got;
  char piece[4096];
  for (;;) {
    pollfd ready{descriptor, POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0) return got;
    const ssize_t n = ::read(descriptor, piece, sizeof piece);
    if (n <= 0) return got;
    got.append(piece, static_cast<std::size_t>(n));
  }
}

// A terminal whose output is stopped (Ctrl-S) takes nothing: the message is dropped at once,
// or once the limit has passed with nothing taken, and the descriptor stays as it was.
TEST(Message, AStoppedTerminalDropsTheMessageAndARunningOneTakesIt) {
  int terminal = -1, device = -1;
  ASSERT_EQ(::openpty(&terminal, &device, nullptr, nullptr, nullptr), 0);
  termios raw{};
  ASSERT_EQ(::tcgetattr(device, &raw), 0);
  ::cfmakeraw(&raw);
  ASSERT_EQ(::tcsetattr(device, TCSANOW, &raw), 0);

  const struct {
    bool stopped;
    std::chrono::milliseconds limit;
    bool written;
  } cases[] = {{true, 0ms, false}, {true, 200ms, false}, {false, 0ms, true}, {false, 200ms, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stopped ? "stopped" : "running") + ", limit " +
                 std::to_string(c.limit.count()) + " ms");
    ASSERT_EQ(::tcflow(device, c.stopped ? TCOOFF : TCOON), 0);
    EXPECT_EQ(host::write_message(device, "saved the screen\n", c.limit), c.written);
    ASSERT_EQ(::tcflow(device, TCOON), 0);
    EXPECT_EQ(drained(terminal), c.written ? "saved the screen\n" : "");
    EXPECT_EQ(::fcntl(device, F_GETFL) & O_NONBLOCK, 0);
  }
  ::close(device);
  ::close(terminal);
}

// A full pipe that nobody reads drops the message; one whose reader goes on taking gets it
// all, however long.
TEST(Message, AFullPipeDropsTheMessageAndAReaderThatTakesGetsItAll) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  ASSERT_EQ(::fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
  std::size_t filled = 0;
  while (::write(ends[1], "x", 1) == 1)
    ++filled;
  ASSERT_EQ(::fcntl(ends[1], F_SETFL, 0), 0);
  EXPECT_FALSE(host::write_message(ends[1], "lost\n"));

  const std::string long_message(1 << 20, 'm');
  std::string got;
  std::thread reader([&] {
    char piece[4096];
    while (got.size() < filled + long_message.size()) {
      const ssize_t n = ::read(ends[0], piece, sizeof piece);
      if (n <= 0) break;
      got.append(piece, static_cast<std::size_t>(n));
    }
  });
  EXPECT_TRUE(host::write_message(ends[1], long_message, 10s));
  reader.join();
  EXPECT_EQ(got, std::string(filled, 'x') + long_message);
  ::close(ends[0]);
  ::close(ends[1]);
}

TEST(Message, AFileIsWrittenWhole) {
  const std::string path = ::testing::TempDir() + "message-" + std::to_string(::getpid());
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
  ASSERT_GE(file, 0);
  ASSERT_EQ(::write(file, "first\n", 6), 6);
  EXPECT_TRUE(host::write_message(file, "second\n"));
  ::close(file);
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "first\nsecond\n");
  std::remove(path.c_str());
}

}  // namespace
