/*
 * Plays the game screen for 900 frames with one drawer that lives through them all, and every 30th
 * frame draws the same scene again with a new drawer. The pixels of both are read back from one
 * offscreen renderer and must match exactly.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <vector>

#include "app/ScreenTable.h"
#include "app/ScreenSetups.h"
#include "play/TutorialTips.h"
#include "play/GameController.h"
#include "runtime/Log.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "runtime/draw/SceneDrawer.h"
#include "runtime/sdl/OffscreenRenderer.h"
#include "runtime/sdl/SdlCanvas.h"

using namespace runtime;

namespace {
std::vector<Uint32> Pixels(SDL_Renderer* renderer, int w, int h) {
  std::vector<Uint32> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
  return pixels;
}

// Both lists must be equally long, since the first one's length bounds the loop.
size_t Differing(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i] ? 1 : 0;
  return n;
}
}  // namespace

// A window drawn only where things changed looks, frame after frame, as if it were drawn whole:
// the real game screen with the computer player playing every seat, at two window shapes.
TEST(IncrementalDrawing, FramesDrawnInPartsLookLikeWholeOnes) {
  for (auto [w, h] : {std::pair{1280, 720}, {720, 1280}}) {
    const auto folder = std::filesystem::temp_directory_path() / ("cardgame-incremental-" + std::to_string(w));
    std::filesystem::remove_all(folder);
    Log::RemoveAllSinks();
    {
      // This block ends the world, canvas, renderer and store before their folder is removed.
      PreferenceStore store(folder);
      store.SetInt(TUTORIAL_TIPS_KEY, 1);
      OffscreenRenderer screen{w, h};
      ASSERT_NE(screen.renderer, nullptr) << SDL_GetError();
      SdlCanvas canvas(screen.renderer, CARDGAME_TEST_ASSETS);
      World world;
      world.SetWindowSize({static_cast<float>(w), static_cast<float>(h)});
      // The smaller ratio counts: 720 by 1280 gives min(0.5625, 1.78) = 0.5625.
      world.SetOverlayScale(std::min(static_cast<float>(w) / 1280.0f, static_cast<float>(h) / 720.0f));
      RegisterScreens(world, {.preferences = store});
      world.GetScreens().Open(screens::GAME);
      SceneDrawer drawer;
      const Color background{0.05f, 0.09f, 0.07f, 1};
      double partArea = 0;
      int compared = 0;
      for (int frame = 1; frame <= 900; ++frame) {
        world.Frame(1.0 / 60.0);
        if (GameController* driver = GameDriver(world); frame == 90 && driver) driver->ToggleAutoPlay();
        drawer.Draw(world, canvas, 1, background);
        // Only frames drawn in part add up here; without any, the test would merely compare whole
        // frames with whole frames.
        if (drawer.DrawnArea() < static_cast<double>(w) * h) partArea += drawer.DrawnArea();
        canvas.EndFrame();
        if (frame % 30 != 0) continue;
        // Read before the second drawing, which goes over the same pixels.
        const auto parts = Pixels(screen.renderer, w, h);
        // A new drawer has no earlier frame to build on, and the world has not advanced in
        // between.
        SceneDrawer whole;
        whole.Draw(world, canvas, 1, background);
        EXPECT_EQ(Differing(parts, Pixels(screen.renderer, w, h)), 0u) << w << "x" << h << ", frame " << frame;
        ++compared;
      }
      EXPECT_EQ(compared, 30);
      EXPECT_GT(partArea, 0) << "some frames were drawn in parts";
    }
    std::filesystem::remove_all(folder);
    Log::ResetSinks();
  }
}
