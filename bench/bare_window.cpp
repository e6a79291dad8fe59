// The floor for the game's start: a bare SDL program that opens a window like the game's, draws one
// frame and waits for input. scripts/measure-window.sh starts it beside the game.
//   bare_window [--renderer software|opengl|...] [--size WxH]
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  std::string renderer;
  int width = 1280, height = 800;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--renderer") == 0) renderer = argv[i + 1];
    if (std::strcmp(argv[i], "--size") == 0) std::sscanf(argv[i + 1], "%dx%d", &width, &height);
  }
  if (!renderer.empty()) SDL_SetHint(SDL_HINT_RENDER_DRIVER, renderer.c_str());
  if (renderer == "software") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "no display: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) return 1;
  std::fprintf(stderr, "Window mapped\n");
  SDL_Renderer* r = SDL_CreateRenderer(window, -1, renderer == "software" ? SDL_RENDERER_SOFTWARE : 0);
  if (!r) return 1;
  SDL_SetRenderDrawColor(r, 13, 23, 18, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  std::fprintf(stderr, "First frame drawn\n");
  SDL_Event event;
  while (SDL_WaitEvent(&event)) {
    if (event.type == SDL_QUIT) break;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
      SDL_RenderClear(r);
      SDL_RenderPresent(r);
    }
  }
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
