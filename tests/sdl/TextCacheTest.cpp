#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/draw/SceneDrawer.h"
#include "runtime/sdl/SdlCanvas.h"

using namespace runtime;

namespace {
// An offscreen window with the software renderer: no display needed.
struct Offscreen {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  Offscreen() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Pixels in memory only: no OpenGL behind the window surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) return;
    window = SDL_CreateWindow("test", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
    if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  ~Offscreen() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    TTF_Quit();
    SDL_Quit();
  }
};
}  // namespace

TEST(TextCache, UnchangedTextIsRenderedOnce) {
  Offscreen screen;
  ASSERT_NE(screen.renderer, nullptr) << SDL_GetError();
  {
    SdlCanvas canvas(screen.renderer, CARDGAME_TEST_ASSETS);
    World world;
    world.SetWindowSize({640, 480});
    GameObject& o = world.CreateObject("label");
    o.SetLayer(Layer::Overlay);
    o.SetLocalPosition({320, 240, 0});
    o.SetRect(600, 200);
    auto& label = o.AddComponent<TextLabel>();
    label.SetText("<size=40>Правила</size>\nWer zuerst ablegt, gewinnt");
    SceneDrawer drawer;
    for (int frame = 0; frame < 5; ++frame) {
      canvas.Clear({0, 0, 0, 1});
      drawer.Draw(world, canvas, 1);
      canvas.EndFrame();
    }
    EXPECT_EQ(canvas.TextRenders(), 2u);  // the heading and the line, each once
    EXPECT_GT(label.LaidOutHeight(), 40.0f);

    label.SetText("Neues Spiel");
    drawer.Draw(world, canvas, 1);
    EXPECT_EQ(canvas.TextRenders(), 3u);
    // The software renderer keeps the colour in the rendered text (tinting there is slow): another
    // colour is rendered once more, and then cached as well.
    label.color = {1, 0, 0, 1};
    drawer.Draw(world, canvas, 1);
    drawer.Draw(world, canvas, 1);
    EXPECT_EQ(canvas.TextRenders(), 4u);
  }
}
