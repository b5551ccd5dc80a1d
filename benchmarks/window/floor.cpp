// The floor of the window benchmark: the barest SDL2 window program that does the same
// job, a window of the tool's default size whose colour changes at each key, drawn through
// the same window surface and redrawn only when it changes or is exposed.

#include <SDL.h>

namespace {

void draw(SDL_Window* window, bool lit) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return;
  SDL_FillRect(surface, nullptr,
               lit ? SDL_MapRGB(surface->format, 0xFF, 0x55, 0x55)
                   : SDL_MapRGB(surface->format, 0x55, 0x55, 0x55));
  SDL_UpdateWindowSurface(window);
}

}  // namespace

int main(int, char**) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        1056, 792, SDL_WINDOW_RESIZABLE);
  if (window == nullptr) return 1;
  bool lit = false;
  draw(window, lit);
  SDL_Event event;
  while (SDL_WaitEvent(&event) != 0) {
    if (event.type == SDL_QUIT) break;
    if (event.type == SDL_KEYDOWN) {
      lit = !lit;
      draw(window, lit);
    } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
      draw(window, lit);
    }
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
