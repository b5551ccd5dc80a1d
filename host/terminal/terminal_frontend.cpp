#include "host/terminal/terminal_frontend.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "host/terminal/key_decoder.hpp"

namespace host::terminal {
namespace {

using Clock = std::chrono::steady_clock;

// How long the terminal must be quiet after an Esc before it counts as the Esc key; an
// escape sequence arrives faster than this even over a slow connection.
constexpr auto kEscTimeout = std::chrono::milliseconds(100);
// How long the start-up waits for the terminal's reply to its query.
constexpr auto kProbeTimeout = std::chrono::milliseconds(1000);
constexpr std::int64_t kMachineTimePerMs = pc::kTimerClockHz;  // see pc/time.hpp

// Enter: the alternate screen (saving the cursor), the cursor hidden, no automatic wrap.
constexpr std::string_view kTakeOver = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
// Leave: default colours, wrap and cursor back, the normal screen with its cursor.
constexpr std::string_view kGiveBack = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

pc::MachineTime machine_time(Clock::duration elapsed) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
  // 1,193,180,000 machine time units a second: 1.19318 a nanosecond.
  const std::int64_t seconds = ns / 1'000'000'000;
  const std::int64_t rest_ns = ns % 1'000'000'000;
  return seconds * pc::kTimerClockHz * 1000 + rest_ns * 119'318 / 100'000;
}

// The poll timeout in whole milliseconds, rounded up so the wait never ends early.
int timeout_ms_until(pc::MachineTime from, pc::MachineTime until) {
  if (until == pc::kNever) return -1;
  if (until <= from) return 0;
  const std::int64_t ms = (until - from + kMachineTimePerMs - 1) / kMachineTimePerMs;
  return static_cast<int>(std::min<std::int64_t>(ms, 1'000'000));
}

int min_timeout(int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

ColorDepth environment_color_depth() {
  return color_depth_from_environment(std::getenv("COLORTERM"), std::getenv("TERM"));
}

bool over_ssh() {
  return std::getenv("SSH_CONNECTION") != nullptr || std::getenv("SSH_TTY") != nullptr;
}

termios raw_mode(termios mode) {
  mode.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // Of the characters that send signals only the suspend character (Ctrl-Z) is kept, as
  // full-screen programs keep it: Ctrl-C arrives as byte 3 and becomes the break key, and
  // Ctrl-\ is a key too.
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  mode.c_lflag |= ISIG;
  mode.c_cc[VINTR] = _POSIX_VDISABLE;
  mode.c_cc[VQUIT] = _POSIX_VDISABLE;
  mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  mode.c_cflag |= CS8;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

TerminalGeometry geometry_of(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
  return {size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel};
}

}  // namespace

std::optional<std::string> terminal_unusable_reason(int input_fd, int output_fd) {
  if (!::isatty(input_fd) || !::isatty(output_fd))
    return "standard input and output must be a terminal for --terminal";
  const TerminalGeometry geometry = geometry_of(output_fd);
  if (geometry.columns < kMinimumColumns || geometry.rows < kMinimumRows)
    return "the terminal is " + std::to_string(geometry.columns) + " x " +
           std::to_string(geometry.rows) + "; it needs at least " +
           std::to_string(kMinimumColumns) + " x " + std::to_string(kMinimumRows);
  return std::nullopt;
}

TerminalFrontend::TerminalFrontend(pc::Machine& machine, int input_fd, int output_fd,
                                   KeyScript script)
    : machine_(machine),
      input_fd_(input_fd),
      output_fd_(output_fd),
      script_(std::move(script)),
      fatal_signals_(output_fd, kGiveBack) {
  mode_saved_ = ::tcgetattr(input_fd_, &saved_mode_) == 0;
  // The query goes to the alternate screen, which is cleared after it, so that a terminal
  // that shows some of it leaves no trace.
  take_over();
  const GraphicsSupport support = probe_graphics();
  send("\x1b[0m\x1b[2J");
  painter_.emplace(support, environment_color_depth());
  // Over SSH the machine's loudspeaker is not where the user is: the bell is.
  if (!over_ssh()) player_ = TonePlayer::open();
  geometry_ = query_geometry();
}

TerminalFrontend::~TerminalFrontend() {
  give_back();
}

pc::MachineTime TerminalFrontend::real_now() const {
  return machine_time(Clock::now() - start_);
}

pc::MachineTime TerminalFrontend::now() const {
  return pinned_ ? *pinned_ : std::max(real_now(), clock_floor_);
}

void TerminalFrontend::pin(pc::MachineTime deadline) {
  pinned_ = deadline;
  clock_floor_ = std::max(clock_floor_, deadline);
}

GraphicsSupport TerminalFrontend::probe_graphics() {
  send(graphics_probe_query(ask_kitty_for(std::getenv("TERM"))));
  std::string reply;
  const auto give_up = Clock::now() + kProbeTimeout;
  ProbeReply parsed;
  while (!parsed.complete) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - Clock::now());
    if (left.count() <= 0) break;
    pollfd ready{input_fd_, POLLIN, 0};
    const int count = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    char buffer[512];
    const ssize_t got = ::read(input_fd_, buffer, sizeof buffer);
    if (got <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(got));
    parsed = parse_probe_reply(reply);
  }
  // Keys typed during the query are the tool's; replies still to come are dropped by the
  // key decoder.
  parsed = parse_probe_reply(reply);
  pending_input_ = parsed.other_bytes;
  last_input_ = Clock::now();
  return parsed.support;
}

TerminalGeometry TerminalFrontend::query_geometry() const {
  return geometry_of(output_fd_);
}

void TerminalFrontend::send(std::string_view bytes) {
  while (!bytes.empty() && !output_broken_) {
    const ssize_t written = ::write(output_fd_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      pollfd ready{output_fd_, POLLOUT, 0};
      if (::poll(&ready, 1, 1000) <= 0) output_broken_ = true;
    } else {
      output_broken_ = true;  // the terminal has gone (a hang-up): nothing more to show
    }
  }
}

void TerminalFrontend::take_over() {
  if (mode_saved_) {
    const termios raw = raw_mode(saved_mode_);
    // TCSANOW: keys typed before the start stay for the tool.
    ::tcsetattr(input_fd_, TCSANOW, &raw);
  }
  taken_over_ = true;
  fatal_signals_.arm(mode_saved_ ? &saved_mode_ : nullptr);
  send(kTakeOver);
}

void TerminalFrontend::give_back() {
  if (player_) player_->stop();
  if (!taken_over_) return;
  taken_over_ = false;
  std::string out = painter_ ? painter_->clear_images() : std::string();
  out += kGiveBack;
  send(out);
  if (mode_saved_) ::tcsetattr(input_fd_, TCSADRAIN, &saved_mode_);
  fatal_signals_.disarm();
}

void TerminalFrontend::suspend() {
  give_back();
  signals_.stop_process();
  // Continued: the terminal is taken over again and drawn whole, as it may show anything.
  resume();
}

void TerminalFrontend::resume() {
  take_over();
  if (painter_) painter_->invalidate();
  geometry_ = query_geometry();
  last_input_ = Clock::now();
}

void TerminalFrontend::finish(RunEnd end) {
  give_back();
  if (end != RunEnd::error_shown) return;
  std::string text;
  for (const std::string& row : screen_rows_as_text(machine_.adapter()))
    text += row + '\n';
  send(text);
}

void TerminalFrontend::take_signals() {
  if (!signals_.any()) return;
  const HostSignals::Noted noted = signals_.take();
  if (noted.terminate) {
    give_back();
    throw pc::Halt{pc::Halt::Cause::terminated};
  }
  if (noted.suspend) {
    suspend();
  } else if (noted.resumed) {
    // Continued after a stop that was not ours (SIGSTOP): the shell may have set the
    // terminal to its own mode meanwhile.
    resume();
  }
  if (noted.resized) {
    geometry_ = query_geometry();
    painter_->invalidate();
  }
  for (int i = 0; i < noted.breaks; ++i)
    machine_.keyboard().break_call();
}

bool TerminalFrontend::type_from_script() {
  if (script_wait_until_) {
    if (now() < *script_wait_until_) return false;
    script_wait_until_.reset();
  }
  if (script_.done()) return false;
  const ScriptEvent event = script_.take();
  if (const auto* key = std::get_if<pc::Key>(&event)) {
    machine_.keyboard().push(*key);
    return true;
  }
  if (std::holds_alternative<BreakEvent>(event)) {
    machine_.keyboard().break_call();
    return true;
  }
  script_wait_until_ = now() + pc::time_from_ms(std::get<WaitEvent>(event).ms);
  return false;
}

void TerminalFrontend::deliver(std::string_view bytes, bool quiet) {
  const DecodedInput decoded =
      decode_terminal_input(bytes, quiet ? InputEnd::quiet : InputEnd::more_may_follow);
  for (const TerminalInput& input : decoded.inputs) {
    if (input.kind == TerminalInput::Kind::break_key) {
      machine_.keyboard().break_call();
    } else {
      machine_.keyboard().push(input.key);  // dropped while the buffer is full
    }
  }
  pending_input_ = std::string(bytes.substr(decoded.consumed_bytes));
}

void TerminalFrontend::read_input(bool readable) {
  if (readable) {
    char buffer[4096];
    const ssize_t got = ::read(input_fd_, buffer, sizeof buffer);
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
      // The terminal is gone: end the run as a hang-up would.
      give_back();
      throw pc::Halt{pc::Halt::Cause::terminated};
    }
    if (got > 0) {
      pending_input_.append(buffer, static_cast<std::size_t>(got));
      last_input_ = Clock::now();
    }
  }
  if (pending_input_.empty()) return;
  const bool quiet = Clock::now() - last_input_ >= kEscTimeout;
  deliver(std::string(pending_input_), quiet);
}

void TerminalFrontend::redraw() {
  send(painter_->paint(machine_.adapter(), geometry_));
}

void TerminalFrontend::play_sound() {
  const auto& tone = machine_.speaker().last_tone();
  if (!tone) return;
  // The program went on past a held end without a tone to follow it.
  if (held_at_ && now() >= *held_at_ && tone->start != *held_at_) {
    held_at_.reset();
    if (player_) player_->release();
  }
  if (sounded_tone_start_ != tone->start) {
    held_at_.reset();
    sounded_tone_start_ = tone->start;
    sounded_tone_end_ = tone->end;
    if (player_) {
      player_->play(tone->sounding_hz(), tone->start, tone->end, now());
    } else {
      send("\a");
    }
  } else if (tone->end < sounded_tone_end_) {
    // Cut short (a break, the end of the run): silence at once.
    sounded_tone_end_ = tone->end;
    if (player_) player_->stop();
  }
}

void TerminalFrontend::wait(pc::WaitKind kind, pc::MachineTime deadline) {
  pinned_.reset();
  take_signals();
  if (kind == pc::WaitKind::key && type_from_script()) return;
  redraw();
  play_sound();
  if (kind == pc::WaitKind::key && machine_.keyboard().key_waiting()) return;
  // A timer wait that reaches its deadline reads the deadline until the program next
  // waits, so that a tone started then follows the one that ended exactly. The end of a
  // tone that is playing is handed on a little early, so that the next tone reaches the
  // player in time.
  pc::MachineTime due = deadline;
  const pc::Speaker& speaker = machine_.speaker();
  if (kind == pc::WaitKind::timer && player_ && speaker.is_sounding(now()) &&
      speaker.last_tone()->end == deadline) {
    due = player_->await_tone_end(deadline, now());
    if (due != deadline) held_at_ = deadline;
  }
  if (kind == pc::WaitKind::timer && real_now() >= due) {
    pin(deadline);
    return;
  }

  const pc::MachineTime at = real_now();
  int timeout_ms = kind == pc::WaitKind::timer ? timeout_ms_until(at, due) : -1;
  if (kind == pc::WaitKind::key && script_wait_until_)
    timeout_ms = min_timeout(timeout_ms, timeout_ms_until(at, *script_wait_until_));
  if (!pending_input_.empty()) {
    const auto quiet_at = last_input_ + kEscTimeout;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(quiet_at - Clock::now());
    timeout_ms = min_timeout(timeout_ms, static_cast<int>(std::max<std::int64_t>(0, left.count())));
  }
  pollfd ready[2] = {{input_fd_, POLLIN, 0}, {signals_.wake_fd(), POLLIN, 0}};
  const int count = ::poll(ready, 2, timeout_ms);
  if (count < 0) return;  // a signal: it is taken at the next wait
  const bool readable = (ready[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  read_input(readable);
  take_signals();
  if (kind == pc::WaitKind::timer && real_now() >= due) pin(deadline);
}

}  // namespace host::terminal
