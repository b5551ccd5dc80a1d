#include "host/terminal/terminal_frontend.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "host/terminal/key_decoder.hpp"

namespace host::terminal {
namespace {

using Clock = std::chrono::steady_clock;

// How long the terminal must be quiet after an Esc before it counts as the Esc key; an
// escape sequence arrives faster than this even over a slow connection.
constexpr auto kEscTimeout = std::chrono::milliseconds(100);
// How long the start-up waits for the terminal's reply to each of its queries.
constexpr auto kProbeTimeout = std::chrono::milliseconds(1000);
// How long the end after a termination signal (or a suspension) still tries to give the
// terminal back when it does not read: the signal must end the run at once.
constexpr auto kBriefDrain = std::chrono::milliseconds(400);

// Enter: the alternate screen (saving the cursor), the cursor hidden, no automatic wrap.
constexpr std::string_view kTakeOver = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
// Leave: default colours, the screen cleared with the cursor at its top left (where a
// terminal has no alternate screen, as GNU screen by default, the board would stay, and
// what follows would start where the last cell was written), wrap and cursor back, the
// normal screen with its cursor.
constexpr std::string_view kGiveBack = "\x1b[0m\x1b[H\x1b[2J\x1b[?7h\x1b[?25h\x1b[?1049l";

// The poll timeout in whole milliseconds: the shorter, -1 being none.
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

// A description of the terminal on `fd` of the tool's own, which never blocks, so that
// the shell's and other programs' descriptions keep their modes; -1 where the terminal
// cannot be opened again.
int open_own_description(int fd) {
  const char* name = ::ttyname(fd);
  if (name == nullptr) return -1;
  const int own = ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (own < 0) return -1;
  struct stat wanted {}, got {};
  if (::fstat(fd, &wanted) != 0 || ::fstat(own, &got) != 0 || wanted.st_rdev != got.st_rdev) {
    ::close(own);
    return -1;
  }
  return own;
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
  // A terminal too small for the screen gets a notice until it is made larger: how large
  // depends on what it can show, found out once it is taken over.
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::string_view(term) == "dumb")
    return "the terminal (TERM=dumb) cannot move its cursor to draw the screen; use --headless";
  return std::nullopt;
}

// Shared by the run and the thread that opens the audio device, which says on a pipe that
// it is done; whichever ends last closes it.
struct TerminalFrontend::Opening {
  Opening() {
    if (::pipe2(done_pipe, O_CLOEXEC | O_NONBLOCK) != 0) done_pipe[0] = done_pipe[1] = -1;
  }
  ~Opening() {
    for (const int fd : done_pipe)
      if (fd >= 0) ::close(fd);
  }
  Opening(const Opening&) = delete;
  Opening& operator=(const Opening&) = delete;

  std::mutex lock;
  bool done = false;
  std::uint32_t device = 0;  // the audio device found, 0 for none
  int done_pipe[2];
};

TerminalFrontend::TerminalFrontend(pc::Machine& machine, int input_fd, int output_fd,
                                   KeyScript script, TerminalSettings settings)
    : machine_(machine),
      input_fd_(input_fd),
      output_fd_(output_fd),
      out_fd_(open_own_description(output_fd)),
      script_(std::move(script)),
      settings_(settings),
      fatal_signals_(out_fd_ >= 0 ? out_fd_ : output_fd, kGiveBack) {
  own_out_fd_ = out_fd_ >= 0;
  if (!own_out_fd_) out_fd_ = output_fd_;
  mode_saved_ = ::tcgetattr(input_fd_, &saved_mode_) == 0;
  // The query goes to the alternate screen, which is cleared after it, so that a terminal
  // that shows some of it leaves no trace.
  take_over();
  const GraphicsSupport support = probe_graphics();
  send("\x1b[0m\x1b[2J");
  painter_.emplace(support,
                   choose_color_depth(settings_.colors, environment_color_depth(), support),
                   settings_.graphics, settings_.monitor);
  cannot_show_ = unshowable_choice(settings_.graphics, support, TerminalEnvironment::of_process());
  fatal_signals_.set_leave(painter_->colors_given_back() + std::string(kGiveBack));
  // Over SSH the machine's loudspeaker is not where the user is: the bell is. The device
  // is looked for once the board is on the screen.
  audio_wanted_ = !over_ssh();
  geometry_ = query_geometry();
}

TerminalFrontend::~TerminalFrontend() {
  give_back();
  if (audio_found_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (own_out_fd_) ::close(out_fd_);
}

pc::MachineTime TerminalFrontend::now() const {
  return clock_.now();
}

GraphicsSupport TerminalFrontend::ask(std::string_view query, bool& complete) {
  send(query);
  std::string reply;
  const auto give_up = Clock::now() + kProbeTimeout;
  ProbeReply parsed;
  while (!parsed.complete) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(give_up - Clock::now());
    if (left.count() <= 0) break;
    pollfd ready[3] = {{input_fd_, POLLIN, 0},
                       {signals_.wake_fd(), POLLIN, 0},
                       {out_fd_, static_cast<short>(unsent_.empty() ? 0 : POLLOUT), 0}};
    const int count = ::poll(ready, 3, static_cast<int>(left.count()));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    if (ready[1].revents != 0) break;  // a signal: taken at the first wait
    if (ready[2].revents != 0) flush_some();
    if ((ready[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    char buffer[512];
    const ssize_t got = ::read(input_fd_, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(got));
    parsed = parse_probe_reply(reply);
  }
  // Keys typed during the query are the tool's; replies still to come are dropped by the
  // key decoder.
  parsed = parse_probe_reply(reply);
  pending_input_ += parsed.other_bytes;
  last_input_ = Clock::now();
  complete = parsed.complete;
  return parsed.support;
}

GraphicsSupport TerminalFrontend::probe_graphics() {
  const TerminalEnvironment environment = TerminalEnvironment::of_process();
  // Strings are sent only where no multiplexer or console shows them. Only the best
  // rendering, and kitty's asked for, need to know whether the kitty protocol is there.
  const AskKitty strings = ask_kitty_for(environment);
  const GraphicsChoice choice = settings_.graphics;
  const bool kitty_wanted = choice == GraphicsChoice::automatic || choice == GraphicsChoice::kitty;
  bool complete = false;
  GraphicsSupport support =
      ask(graphics_probe_query(kitty_wanted && strings == AskKitty::first), complete);
  if (strings != AskKitty::never && complete && !support.multiplexer) {
    const bool kitty_second = kitty_wanted && strings == AskKitty::after &&
                              (!support.sixel || choice == GraphicsChoice::kitty);
    const GraphicsSupport second = ask(second_probe_query(kitty_second), complete);
    support.kitty = support.kitty || second.kitty;
    support.takes_palette = second.takes_palette;
    support.takes_background = second.takes_background;
  }
  // An image asked for in tmux goes through its passthrough, where that is on.
  if ((choice == GraphicsChoice::sixel || choice == GraphicsChoice::kitty) && environment.tmux)
    support.passthrough = tmux_passes_through();
  return support;
}

TerminalGeometry TerminalFrontend::query_geometry() const {
  return geometry_of(output_fd_);
}

void TerminalFrontend::send(std::string_view bytes) {
  if (output_broken_) return;
  unsent_ += bytes;
  flush_some();
}

void TerminalFrontend::flush_some() {
  std::size_t at = 0;
  while (at < unsent_.size() && !output_broken_) {
    const ssize_t written = ::write(out_fd_, unsent_.data() + at, unsent_.size() - at);
    if (written > 0) {
      at += static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;  // the terminal has not read enough yet
    } else {
      output_broken_ = true;  // the terminal has gone (a hang-up): nothing more to show
      unsent_.clear();
      return;
    }
  }
  unsent_.erase(0, at);
}

void TerminalFrontend::drain(Drain how) {
  const auto give_up = Clock::now() + kBriefDrain;
  flush_some();
  while (!unsent_.empty() && !output_broken_) {
    int timeout_ms = -1;
    if (how == Drain::briefly) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(give_up - Clock::now());
      if (left.count() <= 0) return;
      timeout_ms = static_cast<int>(left.count());
    }
    pollfd ready[2] = {{out_fd_, POLLOUT, 0}, {signals_.wake_fd(), POLLIN, 0}};
    const int count = ::poll(ready, 2, timeout_ms);
    if (count < 0 && errno != EINTR) return;
    // A termination signal while the terminal does not read: a last brief try.
    if (how == Drain::until_signal && signals_.any() && signals_.take().terminate) {
      drain(Drain::briefly);
      return;
    }
    flush_some();
  }
}

void TerminalFrontend::take_over() {
  if (mode_saved_) {
    const termios raw = raw_mode(saved_mode_);
    // TCSANOW: keys typed before the start stay for the tool.
    ::tcsetattr(input_fd_, TCSANOW, &raw);
  }
  if (!own_out_fd_) {
    // The shared description is made non-blocking for the run only.
    shared_flags_ = ::fcntl(output_fd_, F_GETFL);
    if (shared_flags_ >= 0) ::fcntl(output_fd_, F_SETFL, shared_flags_ | O_NONBLOCK);
  }
  taken_over_ = true;
  fatal_signals_.arm(mode_saved_ ? &saved_mode_ : nullptr, own_out_fd_ ? -1 : output_fd_,
                     shared_flags_);
  send(kTakeOver);
}

void TerminalFrontend::give_back(Drain how) {
  audio_.shut_down();
  if (!taken_over_) return;
  taken_over_ = false;
  std::string out = painter_ ? painter_->give_back() : std::string();
  out += kGiveBack;
  send(out);
  // After a termination signal the end must come at once, read or not.
  drain(signals_.any() && signals_.take().terminate ? Drain::briefly : how);
  // At once: what was written has been processed in the run's own mode already, and a
  // terminal that does not read would hold a change that waits for its output forever.
  if (mode_saved_) ::tcsetattr(input_fd_, TCSANOW, &saved_mode_);
  if (!own_out_fd_ && shared_flags_ >= 0) ::fcntl(output_fd_, F_SETFL, shared_flags_);
  fatal_signals_.disarm();
}

void TerminalFrontend::suspend() {
  give_back(Drain::briefly);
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
  std::string text;
  if (end == RunEnd::error_shown) {
    for (const std::string& row : screen_rows_as_text(machine_.adapter()))
      text += row + '\n';
  }
  if (painter_ && painter_->approximated()) text += std::string(kApproximationsNote) + ".\n";
  if (text.empty()) return;
  send(text);
  drain(Drain::until_signal);
}

void TerminalFrontend::take_signals() {
  if (!signals_.any()) return;
  const HostSignals::Noted noted = signals_.take();
  if (noted.terminate) {
    give_back(Drain::briefly);
    machine_.halt(pc::Halt::Cause::terminated);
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

void TerminalFrontend::deliver(std::string_view bytes, bool quiet) {
  const DecodedInput decoded =
      decode_terminal_input(bytes, quiet ? InputEnd::quiet : InputEnd::more_may_follow);
  for (const TerminalInput& input : decoded.inputs) {
    if (input.kind == TerminalInput::Kind::break_key) {
      machine_.keyboard().break_call();
    } else if (input.kind == TerminalInput::Kind::step_setting) {
      step_setting(input);
    } else {
      script_.type_real(machine_.keyboard(), input.key);
    }
  }
  pending_input_ = std::string(bytes.substr(decoded.consumed_bytes));
}

// How long the line under the picture tells what a step key did.
constexpr pc::MachineTime kStatusTime = pc::time_from_ms(3000);

void TerminalFrontend::step_setting(const TerminalInput& step) {
  notice_ = stepper_ ? stepper_(step.field, step.steps,
                                reading_key_ && !script_.running() ? KeyWait::reading
                                                                   : KeyWait::busy)
                     : "nothing typed: the run has ended";
  status_until_ = clock_.real_now() + kStatusTime;
}

pc::MachineTime TerminalFrontend::clear_status(pc::MachineTime t) {
  if (!status_until_) return pc::kNever;
  if (t < *status_until_) return *status_until_;
  notice_.clear();
  status_until_.reset();
  return pc::kNever;
}

void TerminalFrontend::read_input(bool readable) {
  if (readable) {
    char buffer[4096];
    const ssize_t got = ::read(input_fd_, buffer, sizeof buffer);
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
      // The terminal is gone: end the run as a hang-up would.
      give_back(Drain::briefly);
      machine_.halt(pc::Halt::Cause::terminated);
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
  // While the terminal has not taken the last paint, nothing more is painted: the next
  // paint brings it up to date with the screen as it is then, all changes at once.
  flush_some();
  if (!unsent_.empty()) return;
  // A step's notice comes first, for its moment.
  const std::string line = status_ ? status_(settings_.monitor) : std::string();
  painter_->set_status(notice_.empty() ? line : line.empty() ? notice_ : notice_ + "; " + line);
  send(painter_->paint(machine_.adapter(), geometry_));
  if (audio_wanted_ && !opening_) {
    // The board is on its way to the screen: now the audio device is looked for, beside
    // the run, since that can take a while.
    opening_ = std::make_shared<Opening>();
    std::thread([opening = opening_, &audio = audio_] {
      const std::uint32_t device = sound::SpeakerAudio::find_device(audio);
      sound::SpeakerAudio::end_of_thread();
      const std::lock_guard hold(opening->lock);
      opening->device = device;
      opening->done = true;
      const char byte = 1;
      [[maybe_unused]] const auto told = ::write(opening->done_pipe[1], &byte, 1);
    }).detach();
  }
}

void TerminalFrontend::take_audio() {
  if (!opening_ || !audio_wanted_) return;
  std::uint32_t device = 0;
  {
    const std::lock_guard hold(opening_->lock);
    if (!opening_->done) return;
    device = opening_->device;
  }
  audio_wanted_ = false;
  if (device == 0) return;
  audio_found_ = true;
  audio_.adopt(device, now());
  // The tone that rang the bell is not played again.
  const auto& tone = machine_.speaker().last_tone();
  if (!tone || tone->start == rung_tone_start_) audio_.pass_over(machine_.speaker());
}

void TerminalFrontend::play_sound() {
  take_audio();
  const pc::MachineTime t = now();
  if (audio_found_) {
    audio_.sync(machine_.speaker(), t);
    audio_.on_time(t);
  }
  // Without a device each tone rings the bell once.
  const auto& tone = machine_.speaker().last_tone();
  if (!tone || tone->start == rung_tone_start_) return;
  rung_tone_start_ = tone->start;
  if (!audio_found_ || audio_.unavailable()) send("\a");
}

void TerminalFrontend::wait(pc::WaitKind kind, pc::MachineTime deadline) {
  clock_.unpin();
  take_signals();
  if (kind == pc::WaitKind::key && script_.feed(machine_.keyboard(), now())) return;
  const pc::MachineTime status_due = clear_status(clock_.real_now());
  redraw();
  play_sound();
  if (kind == pc::WaitKind::key && machine_.keyboard().key_waiting()) return;
  // A timer wait that reaches its deadline reads the deadline until the program next
  // waits, so that a tone started then follows the one that ended exactly. The end of a
  // tone that is playing is handed on a little early, so that the next tone reaches the
  // player in time.
  pc::MachineTime due = deadline;
  const pc::Speaker& speaker = machine_.speaker();
  if (kind == pc::WaitKind::timer && audio_found_ && speaker.is_sounding(now()) &&
      speaker.last_tone()->end == deadline) {
    due = audio_.await_tone_end(deadline);
  }
  if (kind == pc::WaitKind::timer && clock_.pin_if_reached(deadline, due)) return;

  int timeout_ms = clock_.ms_until(std::min({kind == pc::WaitKind::timer ? due : script_.resume_at(),
                                             audio_.next_deadline(), status_due}));
  if (!pending_input_.empty()) {
    const auto quiet_at = last_input_ + kEscTimeout;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(quiet_at - Clock::now());
    timeout_ms = min_timeout(timeout_ms, static_cast<int>(std::max<std::int64_t>(0, left.count())));
  }
  // While the audio device is looked for, its opening wakes the wait when it is done.
  const bool opening = audio_wanted_ && opening_;
  pollfd ready[4] = {{input_fd_, POLLIN, 0},
                     {signals_.wake_fd(), POLLIN, 0},
                     {out_fd_, static_cast<short>(unsent_.empty() ? 0 : POLLOUT), 0},
                     {opening ? opening_->done_pipe[0] : -1, POLLIN, 0}};
  const int count = ::poll(ready, 4, timeout_ms);
  if (count < 0) return;  // a signal: it is taken at the next wait
  if (ready[3].revents != 0) take_audio();
  // The terminal takes more of the paint; once it has all, the next wait paints again.
  if (ready[2].revents != 0) {
    flush_some();
    if (unsent_.empty()) return;
  }
  const bool readable = (ready[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  reading_key_ = kind == pc::WaitKind::key;
  read_input(readable);
  reading_key_ = false;
  take_signals();
  if (kind == pc::WaitKind::timer) clock_.pin_if_reached(deadline, due);
}

}  // namespace host::terminal
