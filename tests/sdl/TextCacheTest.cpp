/*
 * Counts how often a canvas renders text and how many bytes it caches while a SceneDrawer draws
 * the same world again and again. The tests change one thing at a time, such as the text, the
 * colour or the scale, and compare the counters before and after. The last one also compares
 * pixels, so that reusing a rendering may not change how a dialog looks at rest.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <vector>

#include "runtime/Tween.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/draw/SceneDrawer.h"
#include "runtime/sdl/OffscreenRenderer.h"
#include "runtime/sdl/SdlCanvas.h"

using namespace runtime;

TEST(TextCache, UnchangedTextIsRenderedOnce) {
  OffscreenRenderer screen{640, 480};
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
    // The heading alone is set at size 40, so with a second line below it the layout must be
    // taller than that.
    EXPECT_GT(label.LaidOutHeight(), 40.0f);

    label.SetText("Neues Spiel");
    drawer.Draw(world, canvas, 1);
    // The new text is a single line, so the count rises by one, from 2 to 3.
    EXPECT_EQ(canvas.TextRenders(), 3u);
    // The software renderer keeps the colour in the rendered text (tinting there is slow): another
    // colour is rendered once more, and then cached as well.
    label.color = {1, 0, 0, 1};
    drawer.Draw(world, canvas, 1);
    // Drawn twice in red on purpose: the first draw renders the text, the second must find it
    // cached, so the count stops at 4.
    drawer.Draw(world, canvas, 1);
    EXPECT_EQ(canvas.TextRenders(), 4u);
  }
}

TEST(TextCache, AGrowingDialogLeavesTheCachesWithinTheirBudget) {
  OffscreenRenderer screen{1280, 800};
  ASSERT_NE(screen.renderer, nullptr) << SDL_GetError();
  {
    SdlCanvas canvas(screen.renderer, CARDGAME_TEST_ASSETS);
    World world;
    world.SetWindowSize({1280, 800});
    GameObject& dialog = world.CreateObject("dialog");
    dialog.SetLayer(Layer::Overlay);
    dialog.SetLocalPosition({640, 400, 0});
    dialog.SetRect(1000, 700);
    auto& panel = dialog.AddComponent<SpriteRenderer>();
    panel.color = {0.1f, 0.1f, 0.1f, 1};
    panel.cornerRadius = 20;
    GameObject& text = world.CreateObject("text", &dialog);
    text.SetRect(950, 650);
    text.AddComponent<TextLabel>().SetText("Das Spiel ist kostenlos und zeigt dafür Werbung. Our partners may use data.");
    SceneDrawer drawer;
    // Every frame of the growth draws the panel and the text at a new size.
    for (int frame = 1; frame <= 60; ++frame) {
      // Runs from 1/60 up to exactly 1, so the last frame shows the panel at its full 1000 by 700.
      const float s = static_cast<float>(frame) / 60.0f;
      dialog.SetLocalScale({s, s, 1});
      canvas.Clear({0, 0, 0, 1});
      drawer.Draw(world, canvas, 1);
      canvas.EndFrame();
    }
    // The bound is 12 MiB. At four bytes a pixel the full panel takes 2,800,000 bytes, and keeping
    // it at all sixty sizes would take about 57 million.
    EXPECT_LE(canvas.CachedBytes(), 12u << 20) << "what the last frame drew stays, older sizes go";
    EXPECT_GT(canvas.CachedBytes(), 1000u * 700 * 4) << "the full-size panel is kept";
  }
}

namespace {
std::vector<Uint32> Pixels(SDL_Renderer* renderer, int w, int h) {
  std::vector<Uint32> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
  return pixels;
}
}  // namespace

// A dialog's grow-in stretches what was rendered at rest instead of rendering its text and panel
// at every size it passes; at rest it looks as if it had never moved.
TEST(TextCache, AGrowInStretchesTheRenderingAtRest) {
  OffscreenRenderer screen{800, 600};
  ASSERT_NE(screen.renderer, nullptr) << SDL_GetError();
  std::vector<Uint32> grown, still;
  uint64_t rendersWhileGrowing = 0;
  // Both passes use the same renderer, but each has its own canvas and world, so no cached
  // rendering carries over from the growing dialog to the still one.
  for (bool grow : {true, false}) {
    SdlCanvas canvas(screen.renderer, CARDGAME_TEST_ASSETS);
    World world;
    world.SetWindowSize({800, 600});
    GameObject& dialog = world.CreateObject("dialog");
    dialog.SetLayer(Layer::Overlay);
    dialog.SetLocalPosition({400, 300, 0});
    dialog.SetRect(600, 400);
    auto& panel = dialog.AddComponent<SpriteRenderer>();
    panel.color = {0.2f, 0.15f, 0.1f, 1};
    panel.cornerRadius = 30;
    GameObject& text = world.CreateObject("text", &dialog);
    text.SetRect(560, 360);
    text.AddComponent<TextLabel>().SetText("Das Spiel ist kostenlos und zeigt dafür Werbung.\nOK");
    SceneDrawer drawer;
    auto frame = [&] {
      // The world moves first, so that the picture shows the scale the tween has reached in this
      // frame.
      world.Frame(1.0 / 60.0);
      canvas.Clear({0, 0, 0, 1});
      drawer.Draw(world, canvas, 1);
      canvas.EndFrame();
    };
    if (grow) {
      dialog.SetLocalScale({0, 0, 1});
      frame();
      ScaleTo(dialog, {1, 1, 1}, 0.33f);
      // 25 frames last about 0.42 s, longer than the tween's 0.33 s, which takes about 20 frames,
      // so the dialog is at rest when the loop ends.
      for (int i = 0; i < 25; ++i) frame();
      // Read before the resting frames below, so it covers the growth and the few frames after it.
      // The text has two lines, hence the bound of 3 further down.
      rendersWhileGrowing = canvas.TextRenders();
    }
    // Both passes end with the same three frames at full scale, so the pixels compared come from a
    // settled picture.
    for (int i = 0; i < 3; ++i) frame();
    (grow ? grown : still) = Pixels(screen.renderer, 800, 600);
  }
  EXPECT_LE(rendersWhileGrowing, 3u) << "each line once (and the last line once more at rest at most)";
  EXPECT_TRUE(grown == still) << "the grown dialog differs from one drawn at rest";
}
