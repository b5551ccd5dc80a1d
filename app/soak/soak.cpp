// The random-key soak: seeded scripts of random keys, breaks and waits, run through the
// headless front-end, with the machine state checked after every run.
//
//   random_key_soak [--seed N] [--scripts N] [--max-events N] [--max-seconds S]
//               [--binary PATH] [--binary-runs N] [--from I]
//       N scripts in-process; some of them also through the executable, whose exit status
//       and dump must agree; and a few long runs of the executable stopped by signals.
//   random_key_soak --long EVENTS [--seed N] [--binary PATH] [--stack-kib K]
//       one script of EVENTS events that never ends the run, checked in-process; then the
//       memory and stack of runs of EVENTS/100, EVENTS/10 and EVENTS events, measured in
//       child processes held to a stack of K KiB.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/headless_session.hpp"
#include "app/soak/dump_check.hpp"
#include "app/soak/random_script.hpp"
#include "host/key_script.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct Settings {
  std::uint64_t seed = 1;
  std::int64_t scripts = 1000;
  std::int64_t from = 0;
  std::int64_t max_events = 5000;
  double max_seconds = 120;
  double hang_seconds = 120;
  std::optional<std::string> binary;
  std::int64_t binary_runs = 20;
  std::int64_t signal_events = 100'000;
  std::optional<std::int64_t> long_events;
  std::optional<std::int64_t> probe_events;
  std::int64_t stack_kib = 64;
};

[[noreturn]] void usage_error(const std::string& message) {
  std::cerr << "random_key_soak: " << message << '\n';
  std::exit(2);
}

std::int64_t number_argument(const std::string& option, const char* text) {
  if (!text) usage_error(option + " needs a value");
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (*end != '\0' || value < 0) usage_error("bad value for " + option);
  return value;
}

Settings parse_settings(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    auto number = [&] {
      ++i;
      return number_argument(option, value);
    };
    if (option == "--seed") {
      settings.seed = static_cast<std::uint64_t>(number());
    } else if (option == "--scripts") {
      settings.scripts = number();
    } else if (option == "--from") {
      settings.from = number();
    } else if (option == "--max-events") {
      settings.max_events = std::max<std::int64_t>(1, number());
    } else if (option == "--max-seconds") {
      settings.max_seconds = static_cast<double>(number());
    } else if (option == "--hang-seconds") {
      settings.hang_seconds = static_cast<double>(number());
    } else if (option == "--binary") {
      if (!value) usage_error("--binary needs a path");
      settings.binary = value;
      ++i;
    } else if (option == "--binary-runs") {
      settings.binary_runs = number();
    } else if (option == "--signal-events") {
      settings.signal_events = number();
    } else if (option == "--long") {
      settings.long_events = number();
    } else if (option == "--probe") {
      settings.probe_events = number();
    } else if (option == "--stack-kib") {
      settings.stack_kib = number();
    } else {
      usage_error("unknown option " + option);
    }
  }
  return settings;
}

// Ends the soak when one run takes longer than any run may: the run hangs. The child
// process of the moment, if any, goes with it, and so do the soak's files.
class Watchdog {
 public:
  Watchdog(double limit_seconds, fs::path work_dir)
      : limit_(std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(limit_seconds))),
        work_dir_(std::move(work_dir)),
        thread_([this] { watch(); }) {}
  ~Watchdog() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  void arm(std::string what) {
    const std::lock_guard lock(mutex_);
    what_ = std::move(what);
    deadline_ = Clock::now() + limit_;
  }
  void disarm() {
    const std::lock_guard lock(mutex_);
    deadline_.reset();
  }
  void set_child(pid_t pid) { child_ = pid; }

 private:
  void watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      changed_.wait_for(lock, std::chrono::milliseconds(200));
      if (deadline_ && Clock::now() > *deadline_) {
        std::cerr << "random_key_soak: HANG: " << what_ << " did not end within the time limit\n";
        if (const pid_t pid = child_.load(); pid > 0) ::kill(pid, SIGKILL);
        std::error_code ignored;
        fs::remove_all(work_dir_, ignored);
        std::_Exit(1);
      }
    }
  }

  Clock::duration limit_;
  fs::path work_dir_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::optional<Clock::time_point> deadline_;
  std::string what_;
  std::atomic<pid_t> child_{-1};
  std::thread thread_;
};

// A child process: the executable or the soak itself.
struct ChildResult {
  int status = 0;
  rusage usage{};
  std::string output;  // its standard output, when captured
  double seconds = 0;
};

enum class Capture { none, output };

// Runs argv; with `stack_kib`, the child's stack may grow to that size and no further.
// With `signal`, sends it once the child has taken that signal over (its handler is in
// place), `delay` later.
ChildResult run_child(const std::vector<std::string>& arguments, Capture capture,
                      std::optional<std::int64_t> stack_kib, Watchdog& watchdog,
                      std::optional<int> signal = std::nullopt,
                      std::chrono::milliseconds delay = {}) {
  int pipe_fds[2] = {-1, -1};
  if (capture == Capture::output && ::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    usage_error("cannot make a pipe");
  }
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  const auto started = Clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) usage_error("cannot start a child process");
  if (pid == 0) {
    if (stack_kib) {
      rlimit limit{};
      ::getrlimit(RLIMIT_STACK, &limit);
      limit.rlim_cur = static_cast<rlim_t>(*stack_kib) * 1024;
      ::setrlimit(RLIMIT_STACK, &limit);
    }
    if (capture == Capture::output) ::dup2(pipe_fds[1], STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  watchdog.set_child(pid);

  if (signal) {
    // The handler is in place once /proc shows the signal caught.
    const std::string status_path = "/proc/" + std::to_string(pid) + "/status";
    const unsigned long long bit = 1ull << (*signal - 1);
    for (;;) {
      std::ifstream status(status_path);
      std::string line;
      bool caught = false;
      bool gone = !status;
      while (std::getline(status, line)) {
        if (line.starts_with("SigCgt:")) {
          caught = (std::stoull(line.substr(7), nullptr, 16) & bit) != 0;
        }
        // A child that ended before it took the signal over is a zombie until waited for.
        if (line.starts_with("State:") && line.find('Z') != std::string::npos) gone = true;
      }
      if (caught || gone) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(delay);
    ::kill(pid, *signal);
  }

  ChildResult result;
  if (capture == Capture::output) {
    ::close(pipe_fds[1]);
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0)
      result.output.append(buffer, static_cast<std::size_t>(got));
    ::close(pipe_fds[0]);
  }
  ::wait4(pid, &result.status, 0, &result.usage);
  watchdog.set_child(-1);
  result.seconds = std::chrono::duration<double>(Clock::now() - started).count();
  return result;
}

std::string describe_status(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

std::optional<nlohmann::json> read_json(const fs::path& path) {
  std::ifstream file(path);
  if (!file) return std::nullopt;
  try {
    return nlohmann::json::parse(file);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

void write_text(const fs::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
}

// One generated script with what it needs to run. Numbered scripts can be made again
// with --from; the long ones are named for what they are.
struct Case {
  std::optional<std::uint64_t> index;
  std::string name;
  std::uint8_t launch_mode = 3;
  soak::Ending ending = soak::Ending::allowed;
  std::string script;
};

Case make_case(std::uint64_t soak_seed, std::uint64_t index, std::int64_t max_events) {
  Case made;
  made.index = index;
  made.name = "script " + std::to_string(index) + " of seed " + std::to_string(soak_seed);
  soak::Random random(soak::script_seed(soak_seed, index));
  made.launch_mode = static_cast<std::uint8_t>(random.below(8));
  made.ending = random.one_in(2) ? soak::Ending::allowed : soak::Ending::never;
  // Mostly short scripts, some of a few hundred keys, now and then a long one.
  const auto length_class = random.below(20);
  std::int64_t events = length_class < 14   ? random.between(1, 100)
                        : length_class < 19 ? random.between(100, 1000)
                                            : random.between(1000, 5000);
  events = std::min(events, max_events);
  made.script = soak::random_script(random, events, made.ending);
  return made;
}

// The launch mode and ending do not come from the stream of a long script: it is typed at
// the usual launch mode and never ends the run.
std::string long_script(std::uint64_t soak_seed, std::int64_t events) {
  soak::Random random(soak::script_seed(soak_seed, 0xFFFF'FFFF));
  return soak::random_script(random, events, soak::Ending::never);
}

class Soak {
 public:
  explicit Soak(const Settings& settings)
      : settings_(settings),
        work_dir_(fs::temp_directory_path() / ("random_key_soak-" + std::to_string(::getpid()))),
        watchdog_(settings.hang_seconds, work_dir_) {
    fs::create_directories(work_dir_);
  }
  ~Soak() {
    std::error_code ignored;
    fs::remove_all(work_dir_, ignored);
  }

  int run_scripts();
  int run_long(std::int64_t events);

 private:
  std::vector<std::string> expectations(const Case& c, const nlohmann::json& dump) const;
  void check_in_process(const Case& c, nlohmann::json* dump_out);
  void check_binary(const Case& c, const nlohmann::json& in_process_dump);
  void check_signal_run(int signal, std::uint64_t index);
  void report(const Case& c, const std::vector<std::string>& problems, const char* where);
  bool should_stop() const { return failures_ >= 5; }

  const Settings& settings_;
  fs::path work_dir_;
  Watchdog watchdog_;
  int failures_ = 0;
  std::int64_t events_typed_ = 0;
  std::int64_t binary_runs_ = 0;
  std::map<std::string, int> ends_;
};

std::vector<std::string> Soak::expectations(const Case& c, const nlohmann::json& dump) const {
  std::vector<std::string> problems = soak::dump_problems(dump);
  const std::string end = dump.value("end", "");
  // The tool keeps every typed value within what the layer takes, so keys never reach a
  // run-time error.
  if (end == "error") problems.push_back("the run ended in a run-time error");
  if (c.ending == soak::Ending::never && end != "waiting") {
    problems.push_back("a script that never ends the run ended it: \"" + end + "\"");
  }
  return problems;
}

void Soak::report(const Case& c, const std::vector<std::string>& problems, const char* where) {
  ++failures_;
  const std::string tag = c.index ? std::to_string(*c.index) : "long-" + std::to_string(failures_);
  const fs::path kept =
      fs::current_path() / ("soak-failure-" + std::to_string(settings_.seed) + "-" + tag + ".keys");
  write_text(kept, c.script);
  std::cerr << "random_key_soak: FAILED " << where << ": " << c.name << " (launch mode "
            << int{c.launch_mode} << ")\n";
  for (const std::string& problem : problems)
    std::cerr << "  " << problem << '\n';
  std::cerr << "  again: domino-colors --headless --launch-mode " << int{c.launch_mode}
            << " --keys-file " << kept.string() << " --dump out.json\n";
  if (c.index) {
    std::cerr << "     or: random_key_soak --seed " << settings_.seed << " --from " << *c.index
              << " --scripts 1\n";
  }
}

void Soak::check_in_process(const Case& c, nlohmann::json* dump_out) {
  watchdog_.arm(c.name);
  std::vector<std::string> problems;
  try {
    host::KeyScript script(c.script);
    const app::HeadlessSession session =
        app::run_headless_session(std::move(script), c.launch_mode);
    problems = expectations(c, session.dump);
    for (std::string& problem : soak::picture_problems(session.picture))
      problems.push_back(std::move(problem));
    ++ends_[session.dump.value("end", "?")];
    if (dump_out) *dump_out = session.dump;
  } catch (const std::exception& error) {
    problems.push_back(std::string("an exception left the run: ") + error.what());
  }
  watchdog_.disarm();
  if (!problems.empty()) report(c, problems, "in-process");
}

void Soak::check_binary(const Case& c, const nlohmann::json& in_process_dump) {
  const fs::path keys = work_dir_ / "script.keys";
  const fs::path dump_path = work_dir_ / "dump.json";
  fs::remove(dump_path);
  write_text(keys, c.script);
  watchdog_.arm("the executable on " + c.name);
  const ChildResult result =
      run_child({*settings_.binary, "--headless", "--launch-mode", std::to_string(c.launch_mode),
                 "--keys-file", keys.string(), "--dump", dump_path.string()},
                Capture::none, std::nullopt, watchdog_);
  watchdog_.disarm();
  ++binary_runs_;
  std::vector<std::string> problems;
  if (!WIFEXITED(result.status) || WEXITSTATUS(result.status) != 0) {
    problems.push_back("the executable ended with " + describe_status(result.status));
  }
  const auto dump = read_json(dump_path);
  if (!dump) {
    problems.push_back("the executable wrote no readable dump");
  } else {
    for (std::string& problem : expectations(c, *dump))
      problems.push_back(std::move(problem));
    if (*dump != in_process_dump) problems.push_back("its dump differs from the in-process run");
  }
  if (!problems.empty()) report(c, problems, "executable");
}

// A long run of the executable with a signal sent once its handlers are in place: it must
// end with status 0 and a good dump, stopped at a wait by SIGTERM and SIGHUP.
void Soak::check_signal_run(int signal, std::uint64_t index) {
  Case c;
  c.name = "the long run " + std::to_string(index) + " with signal " + std::to_string(signal);
  c.ending = soak::Ending::never;
  c.script = long_script(settings_.seed + index, settings_.signal_events);
  const fs::path keys = work_dir_ / "signal.keys";
  const fs::path dump_path = work_dir_ / "signal.json";
  fs::remove(dump_path);
  write_text(keys, c.script);
  watchdog_.arm("the executable stopped by signal " + std::to_string(signal));
  const ChildResult result = run_child(
      {*settings_.binary, "--headless", "--keys-file", keys.string(), "--dump", dump_path.string()},
      Capture::none, std::nullopt, watchdog_, signal, std::chrono::milliseconds(index % 20));
  watchdog_.disarm();
  ++binary_runs_;
  std::vector<std::string> problems;
  if (!WIFEXITED(result.status) || WEXITSTATUS(result.status) != 0) {
    problems.push_back("signal " + std::to_string(signal) + ": the executable ended with " +
                       describe_status(result.status));
  }
  const auto dump = read_json(dump_path);
  if (!dump) {
    problems.push_back("signal " + std::to_string(signal) + ": no readable dump");
  } else {
    for (std::string& problem : soak::dump_problems(*dump))
      problems.push_back(std::move(problem));
    const std::string end = dump->value("end", "");
    const bool fits = end == "waiting" || (signal == SIGINT && end == "break");
    if (!fits) problems.push_back("signal " + std::to_string(signal) + " gave end " + end);
  }
  if (!problems.empty()) report(c, problems, "executable with a signal");
}

int Soak::run_scripts() {
  const auto started = Clock::now();
  const auto budget = std::chrono::duration<double>(settings_.max_seconds);
  const std::int64_t binary_every =
      settings_.binary && settings_.binary_runs > 0
          ? std::max<std::int64_t>(1, settings_.scripts / settings_.binary_runs)
          : 0;
  std::int64_t done = 0;
  for (std::int64_t i = 0; i < settings_.scripts && !should_stop(); ++i) {
    if (Clock::now() - started > budget) {
      std::cout << "random_key_soak: time is up after " << done << " scripts\n";
      break;
    }
    const Case c = make_case(settings_.seed, static_cast<std::uint64_t>(settings_.from + i),
                             settings_.max_events);
    events_typed_ += static_cast<std::int64_t>(host::parse_key_script(c.script).size());
    nlohmann::json dump;
    check_in_process(c, &dump);
    if (binary_every > 0 && i % binary_every == 0) check_binary(c, dump);
    ++done;
  }
  if (settings_.binary && settings_.signal_events > 0 && !should_stop()) {
    std::uint64_t index = 0;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
      check_signal_run(signal, index++);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  std::cout << "random_key_soak: seed " << settings_.seed << ": " << done << " scripts, "
            << events_typed_ << " events, " << binary_runs_ << " runs of the executable, in "
            << seconds << " s; ends:";
  for (const auto& [end, count] : ends_)
    std::cout << ' ' << end << ' ' << count;
  // Each run, in-process or of the executable, is one check.
  std::cout << '\n' << (done + binary_runs_ - failures_) << " passed, " << failures_ << " failed\n";
  return failures_ == 0 ? 0 : 1;
}

// Figures from /proc/self/status, in KiB.
std::int64_t status_kib(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':') {
      return std::stoll(line.substr(field.size() + 1));
    }
  }
  return -1;
}

// In a child process: the run of a long script without a tone record. Prints the peak
// memory of the process, the memory the run adds at its peak over the parsed script, the
// run's time and its end.
int probe(const Settings& settings, std::int64_t events) {
  host::KeyScript script(long_script(settings.seed, events));
  const std::int64_t peak_before_kib = status_kib("VmHWM");
  const std::int64_t rss_before_kib = status_kib("VmRSS");
  // From here on VmHWM is the peak of the run alone.
  { std::ofstream("/proc/self/clear_refs") << "5"; }
  const auto started = Clock::now();
  const app::HeadlessSession session =
      app::run_headless_session(std::move(script), 3, app::ToneRecord::off);
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  const std::int64_t peak_run_kib = status_kib("VmHWM");
  std::cout << std::max(peak_before_kib, peak_run_kib) << ' ' << peak_run_kib - rss_before_kib
            << ' ' << seconds << ' ' << session.dump.value("end", "?") << '\n';
  return 0;
}

// Runs a command and prints its peak memory (KiB) and wait status. A process's peak
// memory counts that of the process it was forked from, so a command measured straight
// from the soak, which may be large, would read too high; forked from this small process,
// it reads true.
int spawn(char** command) {
  const pid_t pid = ::fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    ::execv(command[0], command);
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  std::cout << usage.ru_maxrss << ' ' << status << '\n';
  return 0;
}

struct Measured {
  std::int64_t peak_kib = -1;
  int status = -1;
  double seconds = 0;
};

Measured measure_child(const std::vector<std::string>& command, std::int64_t stack_kib,
                       Watchdog& watchdog) {
  std::vector<std::string> arguments = {fs::read_symlink("/proc/self/exe").string(), "--spawn"};
  arguments.insert(arguments.end(), command.begin(), command.end());
  watchdog.arm(command.front() + " measured");
  const ChildResult result = run_child(arguments, Capture::output, stack_kib, watchdog);
  watchdog.disarm();
  Measured measured;
  std::istringstream(result.output) >> measured.peak_kib >> measured.status;
  measured.seconds = result.seconds;
  return measured;
}

bool ended_well(int status) {
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int Soak::run_long(std::int64_t events) {
  Case c;
  c.name = "the long run of " + std::to_string(events) + " events";
  c.ending = soak::Ending::never;

  // Measured first, while the soak is small, since children count its memory.
  std::cout << "random_key_soak: memory and stack of runs that never end, each in a child "
               "process with a stack limit of "
            << settings_.stack_kib << " KiB\n\n"
            << "| events | executable: peak RSS (KiB) | time (s) | smallest stack limit (KiB) "
            << "| in-process: peak RSS (KiB) | added by the run (KiB) | run (s) |\n"
            << "|---|---|---|---|---|---|---|\n";
  const fs::path self = fs::read_symlink("/proc/self/exe");
  for (const std::int64_t size : {events / 100, events / 10, events}) {
    if (size == 0) continue;
    std::string executable_figures = "| - | - | - |";
    if (settings_.binary) {
      const fs::path keys = work_dir_ / "long.keys";
      write_text(keys, long_script(settings_.seed, size));
      const std::vector<std::string> command = {*settings_.binary, "--headless", "--keys-file",
                                                keys.string()};
      const Measured run = measure_child(command, settings_.stack_kib, watchdog_);
      if (!ended_well(run.status)) {
        report(c,
               {"the executable on " + std::to_string(size) + " events ended with " +
                describe_status(run.status)},
               "executable");
      }
      // The smallest limit, in steps of 4 KiB, under which the whole process runs.
      std::int64_t fails = 0, runs = (settings_.stack_kib + 3) / 4;
      while (runs - fails > 1) {
        const std::int64_t middle = (fails + runs) / 2;
        (ended_well(measure_child(command, middle * 4, watchdog_).status) ? runs : fails) = middle;
      }
      std::ostringstream figures;
      figures << "| " << run.peak_kib << " | " << run.seconds << " | " << runs * 4 << " |";
      executable_figures = figures.str();
    }

    watchdog_.arm("the probe of " + std::to_string(size) + " events");
    const ChildResult probed = run_child(
        {self.string(), "--probe", std::to_string(size), "--seed", std::to_string(settings_.seed)},
        Capture::output, settings_.stack_kib, watchdog_);
    watchdog_.disarm();
    std::int64_t peak_kib = -1, growth_kib = -1;
    double run_seconds = 0;
    std::string end;
    std::istringstream(probed.output) >> peak_kib >> growth_kib >> run_seconds >> end;
    if (!ended_well(probed.status) || end != "waiting") {
      report(c,
             {"the probe of " + std::to_string(size) + " events ended with " +
              describe_status(probed.status) + ", end " + end},
             "probe");
    }
    std::cout << "| " << size << " " << executable_figures << ' ' << peak_kib << " | " << growth_kib
              << " | " << run_seconds << " |\n";
  }

  std::cout << "\nrandom_key_soak: " << events << " events in one run, with the tone record, "
            << "checked: ";
  c.script = long_script(settings_.seed, events);
  watchdog_.arm("the long run");
  const auto started = Clock::now();
  host::KeyScript script(c.script);
  const app::HeadlessSession session = app::run_headless_session(std::move(script), 3);
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  watchdog_.disarm();
  const std::vector<std::string> problems = expectations(c, session.dump);
  if (!problems.empty()) report(c, problems, "long run");
  std::cout << seconds << " s, " << session.dump["tones"].size() << " tones, "
            << session.dump["time_ms"].get<double>() / 1000 << " s of machine time, "
            << (problems.empty() ? "no problem" : "PROBLEMS") << '\n';
  std::cout << (failures_ == 0 ? 1 : 0) << " passed, " << failures_ << " failed\n";
  return failures_ == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::string_view(argv[1]) == "--spawn") return spawn(argv + 2);
  const Settings settings = parse_settings(argc, argv);
  if (settings.probe_events) return probe(settings, *settings.probe_events);
  Soak soak(settings);
  if (settings.long_events) return soak.run_long(*settings.long_events);
  return soak.run_scripts();
}
