/*
 * Runs the game's ad overlay in a headless world. The presenter from MakeAdOverlay draws
 * full-screen ads and banners as named world objects, which the tests look up, tap and read.
 * Covered puts a screen with its own button and back-key handler underneath, and its counters tell
 * which input got past the ad. The tests step frames after presenting so that the ad is in place,
 * and a close comes back through the callback with whether the reward was earned.
 */
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "../runtime/RuntimeFixtures.h"
#include "ads/Dispatcher.h"
#include "ads/sdk/TestAdNetwork.h"
#include "app/AdOverlay.h"
#include "app/Ui.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "runtime/headless/HeadlessRunner.h"
#include "runtime/ui/Theme.h"
#include "util/GlobalKeyInputHandler.h"
#include "ScreenRun.h"

using namespace runtime;
namespace sdk = xol::AdMediator::sdk;

namespace {
// The overlay over a screen with one button and a back-key handler of its own.
struct Covered {
  LogCapture log;
  World world;
  // Built on the world, so it must stay declared after it; members are destroyed in reverse order.
  HeadlessRunner run{world};
  std::shared_ptr<sdk::TestAdPresenter> presenter;
  int clicks = 0;
  int backs = 0;
  // Empty until the close callback runs, so a close without a reward can be told from no close at
  // all.
  std::optional<bool> closed;

  Covered() {
    // Makes (640, 400) the middle of the window, where the button below is placed and the tests
    // tap.
    world.SetWindowSize({1280, 800});
    presenter = MakeAdOverlay(world);
    GameObject& root = ui::OverlayRoot(world, "screen");
    ui::Button(world, "playButton", &root, {640, 400, 0}, 200, 60, "Play", [this] { ++clicks; });
    world.CreateObject("keys").AddComponent<xol::core::GlobalKeyInputHandler>().onEscape.push_back([this] { ++backs; });
    run.Step();
  }
  void Present(sdk::AdFormat kind, int countdown = 0) {
    presenter->PresentFullScreen(kind, "test/x/unit-1234", countdown, [this](bool earned) { closed = earned; });
    run.Step();
  }
  // Dereferences the result of Find, so an ad must be on screen when this is called.
  void Close() { run.TapObject(*world.Find("adClose")); }
};
}  // namespace

TEST(AdOverlay, AFullScreenAdPausesTheGameAndKeepsItsTouchesAndBackKey) {
  Covered c;
  c.Present(sdk::AdFormat::Interstitial);
  EXPECT_EQ(c.world.Time().timeScale, 0.0f);
  c.run.TapWindow(640, 400);
  EXPECT_EQ(c.clicks, 0) << "the ad covers the button";
  c.run.PressKey(BACK_KEY);
  c.run.Step();
  EXPECT_EQ(c.backs, 0) << "the back key closes the ad, not the screen";
  ASSERT_TRUE(c.closed.has_value());
  EXPECT_FALSE(*c.closed);
  EXPECT_EQ(c.world.Time().timeScale, 1.0f);
  // The same tap as before now reaches the button, which shows that it was the ad that held the
  // first one back.
  c.run.TapWindow(640, 400);
  EXPECT_EQ(c.clicks, 1);
}

TEST(AdOverlay, ARewardedVideoPaysOnlyWhenClosedAfterItsCountdown) {
  Covered c;
  c.Present(sdk::AdFormat::Rewarded, 3);
  c.run.RunFor(1.0f);
  c.Close();
  ASSERT_TRUE(c.closed.has_value());
  EXPECT_FALSE(*c.closed) << "closed a second into a three-second video";

  // Cleared so that the result of the first video cannot pass for that of the second.
  c.closed.reset();
  c.Present(sdk::AdFormat::Rewarded, 3);
  // Slightly more than the three seconds, so the sum of the frame times need not hit the end
  // exactly.
  c.run.RunFor(3.1f);
  c.Close();
  ASSERT_TRUE(c.closed.has_value());
  EXPECT_TRUE(*c.closed);
}

TEST(AdOverlay, ACallFromAnotherThreadIsDrawnOnTheMainThreadAndOneAfterTheOverlayIsGoneIsDropped) {
  // Declared outside the block so that it outlives the world, which the last part of the test
  // needs.
  std::shared_ptr<sdk::TestAdPresenter> presenter;
  auto view = sdk::BannerView::Create("test/banner/unit-4321", sdk::AdSize::Banner(), sdk::AdPosition::Top);
  {
    Covered c;
    xol::AdMediator::Dispatcher::Create(c.world);
    presenter = c.presenter;
    // Joined before the check, so the call has returned and a missing banner is not just a late
    // thread.
    std::thread([&] { c.presenter->ShowBanner(*view, true); }).join();
    EXPECT_EQ(c.world.Find("adBanner"), nullptr) << "nothing drawn from the other thread";
    c.run.Step(2);
    ASSERT_NE(c.world.Find("adBanner"), nullptr);
    EXPECT_NE(c.world.Find("adBannerText")->GetComponent<TextLabel>()->Text().find("4321"), std::string::npos);
    bool logged = false;
    for (const auto& e : c.log.Entries()) logged = logged || e.text.find("off the main thread") != std::string::npos;
    EXPECT_TRUE(logged);
  }
  // A fresh capture, so the single entry expected below comes from the call to RemoveBanner.
  LogCapture log;
  presenter->RemoveBanner(*view);  // the world and its overlay have ended
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].text, "The ad overlay is gone; dropped a call to remove the banner");
}

TEST(AdOverlay, TheBannerShowsOnlyTheEndOfItsUnitId) {
  Covered c;
  auto view = sdk::BannerView::Create("test/banner/secret-unit-9876", sdk::AdSize::Banner(), sdk::AdPosition::Top);
  c.presenter->ShowBanner(*view, true);
  c.run.Step();
  ASSERT_NE(c.world.Find("adBanner"), nullptr);
  const std::string text = c.world.Find("adBannerText")->GetComponent<TextLabel>()->Text();
  EXPECT_NE(text.find("9876"), std::string::npos);
  EXPECT_EQ(text.find("secret"), std::string::npos);
  c.presenter->RemoveBanner(*view);
  c.run.Step();
  EXPECT_EQ(c.world.Find("adBanner"), nullptr) << "hidden";
}

// The test network's full-window ad at every window size the game is tried at, in German: its
// texts in the player's language and its Close button a finger's height, inside the window.
TEST(AdOverlay, TheFullWindowAdSpeaksThePlayersLanguageAndItsCloseButtonSuitsAFinger) {
  const screenrun::Size sizes[] = {{720, 1280}, {1080, 2400}, {800, 600}, {1280, 720}, {1920, 1080}, {2560, 1440}};
  for (const screenrun::Size size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    LogCapture log;
    {
      World world;
      world.GetPlatform().languageOverride = "de";
      const Vec2 window{static_cast<float>(size.width), static_cast<float>(size.height)};
      world.SetWindowSize(window);
      // Scales by the tighter side against 1280 by 720. A 720 by 1280 window gives the smaller of
      // 0.56 and 1.78, so 0.56, and the width decides.
      world.SetOverlayScale(std::min(window.x / 1280.0f, window.y / 720.0f));
      HeadlessRunner run(world);
      auto presenter = MakeAdOverlay(world);
      presenter->PresentFullScreen(sdk::AdFormat::Rewarded, "test/x/unit-1234", 5, [](bool) {});
      run.Step(2);
      for (const char* name : {"adTitle", "adDetail", "adCountdown", "adClose_label"}) {
        const std::string& text = world.Find(name)->GetComponent<TextLabel>()->Text();
        EXPECT_FALSE(text.empty()) << name;
        // Words from the English texts; finding one means that a text was left untranslated.
        for (const char* english : {"Test ad", "Unit", "Reward", "Close"}) EXPECT_EQ(text.find(english), std::string::npos) << name << ": " << text;
      }
      const screenrun::Box close = screenrun::WindowBox(world, *world.Find("adClose"));
      // The minimum is in density-independent units, so it is turned into pixels for this window
      // before the comparison.
      EXPECT_GE(close.Height(), theme::MIN_BUTTON_DP * theme::PixelsPerDp(window)) << screenrun::Describe(close);
      EXPECT_GE(close.left, 0);
      EXPECT_GE(close.top, 0);
      EXPECT_LE(close.right, window.x);
      EXPECT_LE(close.bottom, window.y);
      const screenrun::Box card = screenrun::WindowBox(world, *world.Find("adCard"));
      EXPECT_GE(card.left, 0) << screenrun::Describe(card);
      EXPECT_LE(card.right, window.x) << screenrun::Describe(card);
    }
  }
}
