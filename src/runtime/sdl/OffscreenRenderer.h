#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

namespace runtime {

// A hidden window with SDL's software renderer on the offscreen driver: pixels in memory only, no
// display and no OpenGL. For tests, benchmarks and tools that draw without a screen.
struct OffscreenRenderer {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;

  explicit OffscreenRenderer(int width = 1280, int height = 800) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) return;
    window = SDL_CreateWindow("offscreen", 0, 0, width, height, SDL_WINDOW_HIDDEN);
    if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  ~OffscreenRenderer() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    TTF_Quit();
    SDL_Quit();
  }
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;
};

}  // namespace runtime
