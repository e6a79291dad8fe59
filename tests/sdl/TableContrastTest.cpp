// Contrasts a player relies on, worked out from the pixels the real game screen draws at the deal:
// empty piles' places against the felt, and the names on their nameplates, lit and dark.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "app/ScreenSetups.h"
#include "app/ScreenTable.h"
#include "play/GameConfigController.h"
#include "play/TutorialTips.h"
#include "runtime/GameObject.h"
#include "runtime/Log.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/draw/SceneDrawer.h"
#include "runtime/sdl/OffscreenRenderer.h"
#include "runtime/sdl/SdlCanvas.h"

using namespace runtime;

namespace {
// Channels run from 0 to 1, as the luminance formula expects.
struct Rgb {
  double r = 0, g = 0, b = 0;
};

// Turns a stored sRGB channel back into linear light, because luminance is a weighted sum of light
// and not of stored values.
double Linear(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double Luminance(Rgb c) { return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b); }
// The lighter colour goes on top whichever way round the two are given, so the ratio runs from 1
// for equal colours to 1.05 / 0.05 = 21 for black and white.
double Contrast(Rgb a, Rgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Gives null when no object has that path. The world keeps ownership, so the pointer must not be
// used after the object or the world is gone.
GameObject* ByPath(World& w, const std::string& path) {
  for (const auto& o : w.Objects())
    if (o->Path() == path) return o.get();
  return nullptr;
}

// Right and bottom lie just outside the box: Average takes right - left as its width.
struct Box {
  int left, top, right, bottom;
};

// The object's rectangle in window pixels, shrunk by a share of its size on every side.
Box Inside(const World& w, const GameObject& o, float share) {
  // The bounds start inside out so that the first corner replaces them all. Taking the least and
  // greatest of the converted corners keeps left below right and top below bottom, even if the
  // conversion flips an axis.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const Vec3& c : o.WorldCorners()) {
    const Vec2 p = w.LayerToWindow(c, o.GetLayer());
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  // With a share of 0.2, a box from 40 to 140 loses 20 pixels on either side and becomes 60 to
  // 120.
  const float mx = share * (x1 - x0), my = share * (y1 - y0);
  return {static_cast<int>(x0 + mx), static_cast<int>(y0 + my), static_cast<int>(x1 - mx), static_cast<int>(y1 - my)};
}

// Holds one game screen for one window size and number of players, with its own settings folder.
// Frames run only in the constructor, so the scene stands still while it is measured.
class Screen {
 public:
  Screen(int w, int h, int players) : w_(w), h_(h) {
    folder_ = std::filesystem::temp_directory_path() / ("cardgame-contrast-" + std::to_string(w) + "x" + std::to_string(h));
    std::filesystem::remove_all(folder_);
    Log::RemoveAllSinks();
    store_.emplace(folder_);
    // Both settings have to be in the store before the screen opens, because the table is built
    // from them.
    store_->SetInt(TUTORIAL_TIPS_KEY, 1);
    store_->SetInt(GameConfigController::NUMBER_OF_PLAYERS_KEY, players);
    screen_ = std::make_unique<OffscreenRenderer>(w, h);
    canvas_ = std::make_unique<SdlCanvas>(screen_->renderer, CARDGAME_TEST_ASSETS);
    world_ = std::make_unique<World>();
    world_->SetWindowSize({static_cast<float>(w), static_cast<float>(h)});
    world_->SetOverlayScale(std::min(static_cast<float>(w) / 1280.0f, static_cast<float>(h) / 720.0f));
    RegisterScreens(*world_, {.preferences = *store_});
    world_->GetScreens().Open(screens::GAME);
    // Lets 200 / 60, about 3.3 s of game time, pass so that the deal is over before anything is
    // measured.
    for (int frame = 0; frame < 200; ++frame) world_->Frame(1.0 / 60.0);
  }
  // Taken down in the reverse order of making, as the world uses the store and the canvas draws
  // with the renderer. The explicit resets are needed because members would otherwise live until
  // after this body, and the folder must be removed once the store is closed.
  ~Screen() {
    world_.reset();
    canvas_.reset();
    screen_.reset();
    store_.reset();
    std::filesystem::remove_all(folder_);
    Log::ResetSinks();
  }
  // To be asked before Average, which reads from the renderer.
  bool Ready() const { return screen_->renderer != nullptr; }
  World& world() { return *world_; }

  // The average colour drawn inside the box, the whole scene drawn afresh.
  Rgb Average(Box b) {
    SceneDrawer drawer;
    drawer.Draw(*world_, *canvas_, 1, Color{0, 0, 0, 1});
    // Keeps the box inside the window. In a window 800 wide, a box from 900 to 950 becomes 799 to
    // 800.
    b = {std::clamp(b.left, 0, w_ - 1), std::clamp(b.top, 0, h_ - 1), std::clamp(b.right, 1, w_), std::clamp(b.bottom, 1, h_)};
    // At least one pixel each way, so the average never divides by zero.
    const int bw = std::max(1, b.right - b.left), bh = std::max(1, b.bottom - b.top);
    std::vector<Uint32> pixels(static_cast<size_t>(bw) * static_cast<size_t>(bh));
    const SDL_Rect rect{b.left, b.top, bw, bh};
    SDL_RenderReadPixels(screen_->renderer, &rect, SDL_PIXELFORMAT_ARGB8888, pixels.data(), bw * 4);
    Rgb sum;
    for (Uint32 p : pixels) {
      // ARGB8888 keeps red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
      sum.r += ((p >> 16) & 0xff) / 255.0;
      sum.g += ((p >> 8) & 0xff) / 255.0;
      sum.b += (p & 0xff) / 255.0;
    }
    const double n = static_cast<double>(pixels.size());
    return {sum.r / n, sum.g / n, sum.b / n};
  }

 private:
  int w_, h_;
  std::filesystem::path folder_;
  std::optional<PreferenceStore> store_;
  std::unique_ptr<OffscreenRenderer> screen_;
  std::unique_ptr<SdlCanvas> canvas_;
  std::unique_ptr<World> world_;
};

struct Size {
  int width, height;
};
constexpr Size SIZES[] = {{720, 1280}, {1080, 2400}, {800, 600}, {1280, 720}, {1920, 1080}, {2560, 1440}};

// The colour drawn in a box once one part of the scene is left out: what lies behind that part.
Rgb Behind(Screen& screen, Drawable& part, Box at) {
  // The part is switched back on whatever it was before, so it must be enabled on entry. Average
  // draws the whole scene again, which is why the change shows without running a frame.
  part.SetEnabled(false);
  const Rgb behind = screen.Average(at);
  part.SetEnabled(true);
  return behind;
}

TEST(TableContrast, EmptyPlacesStandOutFromTheFeltAtTwoToOne) {
  for (const Size s : SIZES) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    Screen screen(s.width, s.height, 2);
    ASSERT_TRUE(screen.Ready()) << SDL_GetError();
    // At the deal the player's help piles and the discard piles are empty.
    for (const char* path : {"player0/helpPile_0", "player0/helpPile_3", "middle/discardPile2", "player1/helpPile_1"}) {
      GameObject* slot = ByPath(screen.world(), path);
      ASSERT_NE(slot, nullptr) << path;
      auto* look = slot->GetComponent<SpriteRenderer>();
      ASSERT_NE(look, nullptr);
      // Leaves out a fifth on each side, so the slot's edge does not colour the average.
      const Box inside = Inside(screen.world(), *slot, 0.2f);
      // C++ does not fix which argument is worked out first. Either order works, because Behind
      // restores the part and each Average draws afresh.
      const double ratio = Contrast(screen.Average(inside), Behind(screen, *look, inside));
      std::string key = path;
      // For example, player0/helpPile_0 at 720 by 1280 is recorded as player0_helpPile_0_720x1280.
      std::replace(key.begin(), key.end(), '/', '_');
      RecordProperty(key + "_" + std::to_string(s.width) + "x" + std::to_string(s.height), std::to_string(ratio));
      EXPECT_GE(ratio, 2.0) << path;
    }
  }
}

TEST(TableContrast, NamesReadOnTheirNameplatesLitOrDark) {
  for (const Size s : SIZES) {
    for (int players : {2, 4}) {
      SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + ", " + std::to_string(players) + " players");
      Screen screen(s.width, s.height, players);
      ASSERT_TRUE(screen.Ready()) << SDL_GetError();
      // The player is on turn at the deal: the own plate is lit, the others' are dark.
      for (int seat = 0; seat < players; ++seat) {
        const std::string prefix = "player" + std::to_string(seat);
        GameObject* name = ByPath(screen.world(), prefix + "/name");
        ASSERT_NE(name, nullptr);
        auto* label = name->GetComponent<TextLabel>();
        ASSERT_NE(label, nullptr);
        ASSERT_FALSE(label->Text().empty());
        // Only the plate is measured from pixels. The text's colour comes from the label, since an
        // average over thin letters would mix in the plate between them.
        const Rgb plate = Behind(screen, *label, Inside(screen.world(), *name, 0.1f));
        const double ratio = Contrast({label->color.r, label->color.g, label->color.b}, plate);
        // The key includes the number of players because a later value under the same key would
        // replace the earlier one.
        RecordProperty(prefix + "_" + std::to_string(s.width) + "x" + std::to_string(s.height) + "_" + std::to_string(players),
                       std::to_string(ratio));
        EXPECT_GE(ratio, 4.5) << prefix << (seat == 0 ? " (lit)" : " (dark)");
      }
    }
  }
}
}  // namespace
