// The probe of the X server before SDL's start, against a server of the test's own on a
// display number nobody uses: what it finds, and the connection it holds so that a server
// without other clients does not reset between the probe and SDL's connections.

#include "host/window/x11_window.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace host::window {
namespace {

using namespace std::chrono_literals;

// Long enough never to be reached on a sound run; it only keeps a failing one from hanging.
constexpr int kSafetyMs = 20000;

// A listening socket at the abstract name that Xlib tries first for display :N.
struct FakeServerSocket {
  int descriptor = -1;
  int number = 0;

  FakeServerSocket() {
    for (int candidate = 4600; candidate < 4700 && descriptor < 0; ++candidate) {
      const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const std::string path = std::string(1, '\0') + "/tmp/.X11-unix/X" + std::to_string(candidate);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::memcpy(address.sun_path, path.data(), path.size());
      const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
      if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), size) == 0 &&
          ::listen(socket, 16) == 0) {
        descriptor = socket;
        number = candidate;
      } else {
        ::close(socket);
      }
    }
  }
  ~FakeServerSocket() {
    if (descriptor >= 0) ::close(descriptor);
  }
};

// What the server saw of the connections made to it, in the order it accepted them.
struct Seen {
  std::vector<int> connections;          // the server's ends, still open
  std::optional<std::size_t> opened_by;  // which of them sent the opening request
  bool others_silent_and_open = false;   // every other one, when it came
};

bool silent_and_open(int connection) {
  char byte = 0;
  const ssize_t got = ::recv(connection, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
  return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

// Accepts connections until one sends the 12-byte opening request, then answers it as a
// server with access control answers a client without authorisation (refused) and closes
// that connection, or, for a silent server, does not answer.
Seen serve(int listening, bool answer) {
  Seen seen;
  for (;;) {
    std::vector<pollfd> watched{{listening, POLLIN, 0}};
    for (const int connection : seen.connections) watched.push_back({connection, POLLIN, 0});
    if (::poll(watched.data(), watched.size(), kSafetyMs) <= 0) return seen;
    if (watched[0].revents & POLLIN) {
      seen.connections.push_back(::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC));
      continue;
    }
    for (std::size_t i = 0; i < seen.connections.size(); ++i) {
      if (!(watched[i + 1].revents & POLLIN)) continue;
      unsigned char opening[12];
      if (::recv(seen.connections[i], opening, sizeof opening, MSG_WAITALL) != 12) return seen;
      seen.opened_by = i;
      seen.others_silent_and_open = true;
      for (std::size_t j = 0; j < seen.connections.size(); ++j) {
        if (j != i && !silent_and_open(seen.connections[j])) seen.others_silent_and_open = false;
      }
      if (answer) {
        // Failed, a reason of 4 bytes, protocol 11.0, one unit of reason.
        const unsigned char refusal[12] = {0, 4, 11, 0, 0, 0, 1, 0, 'n', 'o', 'p', 'e'};
        (void)::send(seen.connections[i], refusal, sizeof refusal, MSG_NOSIGNAL);
        ::close(seen.connections[i]);
        seen.connections.erase(seen.connections.begin() + static_cast<std::ptrdiff_t>(i));
      }
      return seen;
    }
  }
}

// Whether the server's end of `connection` sees the client's end closed, waited for.
bool closed_by_client(int connection) {
  pollfd watched{connection, POLLIN, 0};
  if (::poll(&watched, 1, kSafetyMs) <= 0) return false;
  char byte = 0;
  return ::recv(connection, &byte, 1, MSG_DONTWAIT) == 0;
}

class X11ProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* display = std::getenv("DISPLAY")) before_ = display;
  }
  void TearDown() override {
    if (before_) {
      ::setenv("DISPLAY", before_->c_str(), 1);
    } else {
      ::unsetenv("DISPLAY");
    }
  }

 private:
  std::optional<std::string> before_;
};

// A server that refuses the probe's opening (as one with access control does) still
// answers; the probe's other connection, accepted first and silent, stays with the server
// until the caller closes it, so the server never has no client meanwhile.
TEST_F(X11ProbeTest, AnsweringServerKeepsTheHeldConnectionUntilClosed) {
  FakeServerSocket server;
  ASSERT_GE(server.descriptor, 0) << "no free display number";
  ::setenv("DISPLAY", (":" + std::to_string(server.number)).c_str(), 1);

  Seen seen;
  std::thread serving([&] { seen = serve(server.descriptor, true); });
  X11Probe probe = probe_x11_server(5s);
  serving.join();

  EXPECT_EQ(probe.outcome, X11Probe::Outcome::answers) << probe.reason;
  ASSERT_TRUE(probe.held.held());
  // The held connection came first and had said nothing when the probe's opening came.
  ASSERT_EQ(seen.opened_by, std::optional<std::size_t>(1));
  EXPECT_TRUE(seen.others_silent_and_open);
  // Only the held connection is left, open and silent after the probe has returned.
  ASSERT_EQ(seen.connections.size(), 1U);
  EXPECT_TRUE(silent_and_open(seen.connections[0]));

  probe.held.close();
  EXPECT_FALSE(probe.held.held());
  EXPECT_TRUE(closed_by_client(seen.connections[0]));
  ::close(seen.connections[0]);
}

// Moving the held connection hands it on: the server sees it closed once, by the last
// holder.
TEST_F(X11ProbeTest, HeldConnectionMovesToItsLastHolder) {
  FakeServerSocket server;
  ASSERT_GE(server.descriptor, 0) << "no free display number";
  ::setenv("DISPLAY", (":" + std::to_string(server.number)).c_str(), 1);

  Seen seen;
  std::thread serving([&] { seen = serve(server.descriptor, true); });
  HeldX11Connection kept;
  {
    X11Probe probe = probe_x11_server(5s);
    kept = std::move(probe.held);
    EXPECT_FALSE(probe.held.held());
  }
  serving.join();
  ASSERT_EQ(seen.connections.size(), 1U);
  EXPECT_TRUE(kept.held());
  EXPECT_TRUE(silent_and_open(seen.connections[0]));
  kept = HeldX11Connection();
  EXPECT_TRUE(closed_by_client(seen.connections[0]));
  ::close(seen.connections[0]);
}

// A server that takes connections and never answers is given up, and nothing of the probe
// stays connected to it.
TEST_F(X11ProbeTest, SilentServerKeepsNoConnection) {
  FakeServerSocket server;
  ASSERT_GE(server.descriptor, 0) << "no free display number";
  ::setenv("DISPLAY", (":" + std::to_string(server.number)).c_str(), 1);

  Seen seen;
  std::thread serving([&] { seen = serve(server.descriptor, false); });
  const X11Probe probe = probe_x11_server(100ms);
  serving.join();

  EXPECT_EQ(probe.outcome, X11Probe::Outcome::silent);
  EXPECT_FALSE(probe.held.held());
  ASSERT_FALSE(seen.connections.empty());
  for (const int connection : seen.connections) {
    EXPECT_TRUE(closed_by_client(connection));
    ::close(connection);
  }
}

// Nobody at the display's socket: nothing is held.
TEST_F(X11ProbeTest, NobodyThereHoldsNothing) {
  int number = 0;
  {
    FakeServerSocket unused;  // a number free of abstract sockets, let go again
    ASSERT_GE(unused.descriptor, 0) << "no free display number";
    number = unused.number;
  }
  if (::access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0) {
    GTEST_SKIP() << "a socket file stands at display :" << number;
  }
  ::setenv("DISPLAY", (":" + std::to_string(number)).c_str(), 1);
  const X11Probe probe = probe_x11_server(5s);
  EXPECT_EQ(probe.outcome, X11Probe::Outcome::nobody);
  EXPECT_FALSE(probe.held.held());
}

}  // namespace
}  // namespace host::window
