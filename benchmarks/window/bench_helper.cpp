// The measuring side of the window benchmark.
//   bench_helper launch FRAMES -- PROGRAM [ARG]...
//       notes "start NANOSECONDS" in FRAMES, then becomes PROGRAM
//   bench_helper first-frame FRAMES TIMEOUT_MS
//       waits for the first frame; prints milliseconds from the start to it, and from the
//       start to the program's libraries being loaded
//   bench_helper idle PID SECONDS
//       prints "cpu_percent wakeups_per_second" of all the process's threads meanwhile
//   bench_helper cpu PID
//       prints the CPU time of all the process's threads so far, in nanoseconds
//   bench_helper key KEYSYM FRAMES TIMEOUT_MS
//       presses and releases a key through XTEST; prints milliseconds from the press to
//       the next frame. KEYSYM may name modifiers held with it: ctrl+alt+equal.
//   bench_helper burst KEYSYM COUNT FRAMES QUIET_MS
//       presses and releases the key COUNT times at once, then waits until no frame has
//       come for QUIET_MS; prints "frames presses": how many frames the presses made
// Times are CLOCK_MONOTONIC, the clock of the frame probe.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

long long now_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

std::vector<long long> read_times(const char* path, const char* word) {
  std::ifstream file(path);
  std::vector<long long> times;
  std::string name;
  long long value = 0;
  while (file >> name >> value) {
    if (name == word) times.push_back(value);
  }
  return times;
}

// Polls the frames file every 100 microseconds: light, and fine enough for frame times.
bool await_frames(const char* path, std::size_t count, int timeout_ms,
                  std::vector<long long>& frames) {
  const long long give_up = now_ns() + timeout_ms * 1'000'000LL;
  while (now_ns() < give_up) {
    frames = read_times(path, "frame");
    if (frames.size() >= count) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return false;
}

struct Usage {
  long long cpu_ns = 0;
  long long switches = 0;
};

// CPU time (schedstat, in nanoseconds) and context switches, voluntary and not, summed
// over the process's threads: each switch is a wake-up of a thread.
Usage usage_of(int pid) {
  Usage usage;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (dir == nullptr) return usage;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string task = tasks + "/" + entry->d_name;
    std::ifstream schedstat(task + "/schedstat");
    long long on_cpu = 0;
    schedstat >> on_cpu;
    usage.cpu_ns += on_cpu;
    std::ifstream status(task + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.find("ctxt_switches:") != std::string::npos) {
        usage.switches += std::atoll(line.substr(line.find(':') + 1).c_str());
      }
    }
  }
  closedir(dir);
  return usage;
}

// The key codes of "ctrl+alt+equal": the modifiers first, the key last; empty for a name
// the display does not know.
std::vector<KeyCode> key_codes(Display* display, const std::string& combination) {
  std::vector<KeyCode> codes;
  std::stringstream parts(combination);
  for (std::string part; std::getline(parts, part, '+');) {
    const std::string name = part == "ctrl" ? "Control_L" : part == "alt" ? "Alt_L" : part;
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(name.c_str()));
    if (code == 0) return {};
    codes.push_back(code);
  }
  return codes;
}

void press(Display* display, const std::vector<KeyCode>& codes) {
  for (const KeyCode code : codes)
    XTestFakeKeyEvent(display, code, True, CurrentTime);
  for (auto code = codes.rbegin(); code != codes.rend(); ++code)
    XTestFakeKeyEvent(display, *code, False, CurrentTime);
}

int key(const char* keysym_name, const char* frames_path, int timeout_ms) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const std::vector<KeyCode> codes = key_codes(display, keysym_name);
  if (codes.empty()) return 1;
  const std::size_t before = read_times(frames_path, "frame").size();
  for (const KeyCode code : codes)
    XTestFakeKeyEvent(display, code, True, CurrentTime);
  XFlush(display);
  const long long pressed = now_ns();
  for (auto code = codes.rbegin(); code != codes.rend(); ++code)
    XTestFakeKeyEvent(display, *code, False, CurrentTime);
  XFlush(display);
  std::vector<long long> frames;
  const bool drawn = await_frames(frames_path, before + 1, timeout_ms, frames);
  XCloseDisplay(display);
  if (!drawn) return 1;
  std::printf("%.3f\n", static_cast<double>(frames[before] - pressed) / 1e6);
  return 0;
}

int burst(const char* keysym_name, int count, const char* frames_path, int quiet_ms) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const std::vector<KeyCode> codes = key_codes(display, keysym_name);
  if (codes.empty()) return 1;
  const std::size_t before = read_times(frames_path, "frame").size();
  for (int i = 0; i < count; ++i)
    press(display, codes);
  XFlush(display);
  std::size_t seen = before;
  for (int quiet = 0; quiet < 50;) {  // at most 50 quiet periods before the first frame
    std::this_thread::sleep_for(std::chrono::milliseconds(quiet_ms));
    const std::size_t now = read_times(frames_path, "frame").size();
    if (now == seen && now > before) break;
    quiet = now == seen ? quiet + 1 : 0;
    seen = now;
  }
  XCloseDisplay(display);
  std::printf("%zu %d\n", seen - before, count);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "launch" && argc > 4 && std::strcmp(argv[3], "--") == 0) {
    std::ofstream(argv[2], std::ios::app) << "start " << now_ns() << '\n';
    execvp(argv[4], argv + 4);
    return 127;
  }
  if (command == "first-frame" && argc == 4) {
    std::vector<long long> frames;
    if (!await_frames(argv[2], 1, std::atoi(argv[3]), frames)) return 1;
    const auto starts = read_times(argv[2], "start");
    const auto loaded = read_times(argv[2], "loaded");
    // The helper itself, which launched the program, loads the probe first.
    if (starts.empty() || loaded.size() < 2) return 1;
    std::printf("%.3f %.3f\n", static_cast<double>(frames[0] - starts[0]) / 1e6,
                static_cast<double>(loaded[1] - starts[0]) / 1e6);
    return 0;
  }
  if (command == "idle" && argc == 4) {
    const int pid = std::atoi(argv[2]);
    const double seconds = std::atof(argv[3]);
    const Usage before = usage_of(pid);
    const long long from = now_ns();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const Usage after = usage_of(pid);
    const double elapsed = static_cast<double>(now_ns() - from) / 1e9;
    std::printf("%.4f %.2f\n",
                static_cast<double>(after.cpu_ns - before.cpu_ns) / 1e9 / elapsed * 100,
                static_cast<double>(after.switches - before.switches) / elapsed);
    return 0;
  }
  if (command == "cpu" && argc == 3) {
    std::printf("%lld\n", usage_of(std::atoi(argv[2])).cpu_ns);
    return 0;
  }
  if (command == "key" && argc == 5) return key(argv[2], argv[3], std::atoi(argv[4]));
  if (command == "burst" && argc == 6) {
    return burst(argv[2], std::atoi(argv[3]), argv[4], std::atoi(argv[5]));
  }
  std::fprintf(stderr, "usage: see the top of bench_helper.cpp\n");
  return 2;
}
