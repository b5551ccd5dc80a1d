/*
 * Builds the escape sequences that ask a terminal what pictures and colours it can show, and turns
 * the bytes it sends back into a GraphicsSupport. The environment decides first whether the kitty
 * query goes into the first query, the second or neither. Parsing keeps no state between calls, so
 * a reply that arrives in pieces has to be passed again whole, from its first byte. Two further
 * functions deal with tmux: one runs its command to learn whether it passes sequences on, the
 * other wraps a sequence for it.
 */
#include "host/terminal/probe.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace host::terminal {
namespace {

// With a=q the terminal checks the one-pixel image and answers, without keeping or drawing it.
constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr std::string_view kCellSizeQuery = "\x1b[16t";
// xterm's graphics attributes: read the number of colour registers, and the largest sixel
// image allowed (the current one follows the window's size, which changes). A terminal
// that does not know them ignores them (or scrolls the alternate screen, which is cleared
// after the query).
constexpr std::string_view kColorRegistersQuery = "\x1b[?1;1;0S";
constexpr std::string_view kSixelGeometryQuery = "\x1b[?2;4;0S";
constexpr std::string_view kSecondaryAttributesQuery = "\x1b[>c";
// A palette colour's value (red's, any would do) and the background colour's.
constexpr std::string_view kPaletteQuery = "\x1b]4;1;?\x1b\\";
constexpr std::string_view kBackgroundQuery = "\x1b]11;?\x1b\\";
constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";

// The secondary device attributes' first number for GNU screen ('S') and tmux ('T').
constexpr int kScreenId = 83;
constexpr int kTmuxId = 84;

// Gives 0 for empty text or a character that is not a digit, the same 0 that GraphicsSupport uses
// for "not told". The bound is tested before each multiplication, so the int cannot overflow:
// "1000009" is still read, while "1000010" has reached 100001 before its last digit and gives 0.
int to_int(std::string_view digits) {
  int value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9' || value > 100000) return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Empty parts are kept and the result has at least one part, even for empty input, so callers may
// use front(). The parts are views into `parameters` and live no longer than its bytes.
std::vector<std::string_view> split(std::string_view parameters) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= parameters.size()) {
    const std::size_t end = std::min(parameters.find(';', start), parameters.size());
    parts.push_back(parameters.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Whether the device attributes parameters ("62;4;22") list 4, sixel graphics.
bool lists_sixel(std::string_view parameters) {
  const auto parts = split(parameters);
  // Whole parts are compared, since a search for the character would also find the 4 in "64;22".
  return std::find(parts.begin(), parts.end(), "4") != parts.end();
}

// A graphics attributes reply "Pi ; 0 ; values": registers, or the largest image.
void take_graphics_attributes(std::string_view parameters, GraphicsSupport& support) {
  const auto parts = split(parameters);
  if (parts.size() < 3 || parts[1] != "0") return;  // not a success
  // "1;0;256" gives 256 registers, and "2;0;1000;800" an image of 1000 x 800.
  if (parts[0] == "1") support.color_registers = to_int(parts[2]);
  if (parts[0] == "2" && parts.size() >= 4) {
    support.sixel_width_px = to_int(parts[2]);
    support.sixel_height_px = to_int(parts[3]);
  }
}

// A variable set to an empty value counts as not set.
bool set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

TerminalEnvironment TerminalEnvironment::of_process() {
  TerminalEnvironment environment;
  const char* term = std::getenv("TERM");
  environment.term = term ? term : "";
  environment.tmux = set("TMUX");
  environment.screen = set("STY");
  environment.kitty_window = set("KITTY_WINDOW_ID");
  return environment;
}

bool in_multiplexer(const TerminalEnvironment& environment) {
  // TERM is looked at too because a remote login usually carries it along, but not TMUX or STY.
  return environment.tmux || environment.screen || environment.term.starts_with("screen") ||
         environment.term.starts_with("tmux");
}

AskKitty ask_kitty_for(const TerminalEnvironment& environment) {
  // Tested before the signs of kitty: a multiplexer started inside kitty can inherit
  // KITTY_WINDOW_ID and must still get no query.
  if (in_multiplexer(environment) || environment.term.starts_with("linux")) return AskKitty::never;
  if (environment.term == "xterm-kitty" || environment.kitty_window) return AskKitty::first;
  return AskKitty::after;
}

std::string graphics_probe_query(bool with_kitty) {
  std::string query = with_kitty ? std::string(kKittyQuery) : std::string();
  query += kCellSizeQuery;
  query += kColorRegistersQuery;
  query += kSixelGeometryQuery;
  query += kSecondaryAttributesQuery;
  // Has to stay last: replies come in the order of the requests, so this one's arrival means that
  // the others have been answered or ignored.
  query += kDeviceAttributesQuery;
  return query;
}

std::string second_probe_query(bool with_kitty) {
  std::string query = with_kitty ? std::string(kKittyQuery) : std::string();
  query += kPaletteQuery;
  query += kBackgroundQuery;
  query += kDeviceAttributesQuery;
  return query;
}

ProbeReply parse_probe_reply(std::string_view bytes) {
  ProbeReply reply;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::string_view rest = bytes.substr(at);
    // "ESC [ ? ... c" (primary attributes), "ESC [ ? ... S" (graphics attributes),
    // "ESC [ > ... c" (secondary attributes).
    if (rest.starts_with("\x1b[?") || rest.starts_with("\x1b[>")) {
      // Finds the byte that ends the parameters. In "ESC [ ? 62;4 c" it is at 7, so the parameters
      // are the 4 bytes from 3, and 8 bytes are consumed.
      const std::size_t end = rest.find_first_not_of("0123456789;", 3);
      if (end == std::string_view::npos) {
        reply.other_bytes += rest;  // unfinished: not complete yet
        break;
      }
      const std::string_view parameters = rest.substr(3, end - 3);
      const bool secondary = rest[2] == '>';
      if (rest[end] == 'c' && !secondary) {
        reply.complete = true;
        reply.support.sixel = lists_sixel(parameters);
        at += end + 1;
        continue;
      }
      if (rest[end] == 'c') {
        const int id = to_int(split(parameters).front());
        if (id == kScreenId || id == kTmuxId) reply.support.multiplexer = true;
        if (id == kTmuxId) reply.support.tmux = true;
        at += end + 1;
        continue;
      }
      // A sequence with another final byte falls through to the end of the loop and is kept as
      // other bytes.
      if (rest[end] == 'S' && !secondary) {
        take_graphics_attributes(parameters, reply.support);
        at += end + 1;
        continue;
      }
    }
    // The cell size: "ESC [ 6 ; height ; width t".
    if (rest.starts_with("\x1b[6;")) {
      const std::size_t end = rest.find_first_not_of("0123456789;", 4);
      if (end == std::string_view::npos) {
        reply.other_bytes += rest;
        break;
      }
      // A key can start the same way, as Ctrl+Page Down does with "ESC [ 6 ; 5 ~"; its different
      // final byte leaves it among the other bytes.
      if (rest[end] == 't') {
        const std::string_view numbers = rest.substr(4, end - 4);
        const std::size_t split_at = numbers.find(';');
        if (split_at != std::string_view::npos) {
          reply.support.cell_height_px = to_int(numbers.substr(0, split_at));
          reply.support.cell_width_px = to_int(numbers.substr(split_at + 1));
        }
        at += end + 1;
        continue;
      }
    }
    // A colour's value: "ESC ] 4 ; n ; rgb:... ST" or "ESC ] 11 ; rgb:... ST" (or BEL).
    if (rest.starts_with("\x1b]")) {
      const std::size_t end = rest.find_first_of("\x07\x1b", 2);
      // ST is two bytes, so an ESC at the very end may be its first half and the reply counts as
      // unfinished.
      if (end == std::string_view::npos || (rest[end] == '\x1b' && end + 1 >= rest.size())) {
        reply.other_bytes += rest;
        break;
      }
      const std::string_view body = rest.substr(2, end - 2);
      // That an answer came is enough; the colour in it is not kept.
      if (body.starts_with("4;")) reply.support.takes_palette = true;
      if (body.starts_with("11;")) reply.support.takes_background = true;
      at += end + (rest[end] == '\x07' ? 1 : 2);
      continue;
    }
    if (rest.starts_with("\x1b_G")) {
      const std::size_t end = rest.find("\x1b\\");
      if (end == std::string_view::npos) {
        reply.other_bytes += rest;
        break;
      }
      const std::string_view body = rest.substr(3, end - 3);
      // A refusal is consumed as well, so that its text does not pass for typed keys.
      if (body.find(";OK") != std::string_view::npos) reply.support.kitty = true;
      at += end + 2;
      continue;
    }
    reply.other_bytes += bytes[at];
    ++at;
  }
  return reply;
}

bool tmux_passes_through() {
  const char* socket = std::getenv("TMUX");
  if (socket == nullptr || *socket == '\0') return false;
  const char* pane = std::getenv("TMUX_PANE");
  // -A includes inherited values, -q silences an unknown option, and -v prints the value alone,
  // which the comparison at the end relies on.
  std::vector<std::string> words = {"tmux", "show-options", "-Apqv"};
  if (pane != nullptr && *pane != '\0') {
    words.push_back("-t");
    words.push_back(pane);
  }
  words.push_back("allow-passthrough");
  // These pointers lead into the strings of `words`, so they are taken after its last push_back,
  // which could move them.
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);

  int out[2];
  // Close-on-exec keeps both pipe ends out of the command, while the duplicate made as its
  // standard output stays open.
  if (::pipe2(out, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Without this the command would share the terminal's input and could take typed keys.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The command runs with every signal at its default and none blocked, whatever the run's
  // own handling.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  // The mask and the default set stored above have no effect unless these flags are set.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, "tmux", &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(out[1]);
  std::string answer;
  if (spawned == 0) {
    // One deadline covers the whole exchange; each round waits just for what is left of it.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (;;) {
      // Rounded up, so that 0.4 ms left becomes a wait of 1 ms and not a poll that returns at
      // once.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(
          give_up - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd ready{out[0], POLLIN, 0};
      const int count = ::poll(&ready, 1, static_cast<int>(left.count()));
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;
      char buffer[64];
      const ssize_t got = ::read(out[0], buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      // Zero bytes mean the command has closed its output, which shows here because our own copy
      // of the write end is closed already. The size test keeps the answer to at most 256 + 64
      // bytes.
      if (got <= 0 || answer.size() > 256) break;
      answer.append(buffer, static_cast<std::size_t>(got));
    }
    // A command that does not answer in time is not waited for.
    if (::waitpid(child, nullptr, WNOHANG) == 0) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
    }
  }
  ::close(out[0]);
  // The whole output must match, so an empty answer, as after a failed start, gives false.
  return answer == "on\n" || answer == "all\n";
}

std::string for_tmux_passthrough(std::string_view sequence) {
  std::string out = "\x1bPtmux;";
  for (const char c : sequence) {
    if (c == '\x1b') out += '\x1b';  // each escape doubled
    out += c;
  }
  return out + "\x1b\\";
}

}  // namespace host::terminal
