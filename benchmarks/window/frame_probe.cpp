// Loaded into a program with LD_PRELOAD: notes the moment each frame has gone to the
// window system (SDL_UpdateWindowSurface or SDL_RenderPresent has returned) as a line
// "frame NANOSECONDS" (CLOCK_MONOTONIC) appended to the file named by
// DOMINO_BENCH_FRAMES, and the moment the program's libraries are loaded, just before its
// main function, as "loaded NANOSECONDS".

#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

void note(const char* what) {
  const char* path = std::getenv("DOMINO_BENCH_FRAMES");
  if (path == nullptr) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[48];
  const int length =
      std::snprintf(line, sizeof line, "%s %lld\n", what,
                    static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec);
  const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  [[maybe_unused]] const auto written = ::write(fd, line, static_cast<std::size_t>(length));
  ::close(fd);
}

__attribute__((constructor)) void note_loaded() {
  note("loaded");
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Rect;

int SDL_UpdateWindowSurface(SDL_Window* window) {
  static const auto real = next<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
  const int result = real(window);
  note("frame");
  return result;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  static const auto real =
      next<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
  const int result = real(window, rects, count);
  note("frame");
  return result;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  static const auto real = next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
  real(renderer);
  note("frame");
}

}  // extern "C"
