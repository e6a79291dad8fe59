// The menu screens on phones held upright: every shown button a finger's height, every slider knob
// a fingertip's width, and all of them inside the window, measured on the real screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include "ScreenRun.h"
#include "ads/ConsentDialogController.h"
#include "app/ScreenTable.h"
#include "app/ScreenSetups.h"
#include "play/TutorialTips.h"
#include "play/GameController.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "runtime/headless/HeadlessRunner.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Theme.h"
#include "extras/RateButton.h"
#include "game/GameState.h"
#include "settings/GameSettingsController.h"

using namespace runtime;
using namespace screenrun;

namespace {

struct Case {
  // Becomes the first part of the generated test name, so it holds only letters: GoogleTest allows
  // just letters, digits and underscores there, and names must differ within the suite.
  const char* name;
  int screen;
  bool consent;  // the consent notice is up, over the menu
};

class FingerSizes : public testing::TestWithParam<std::tuple<Case, Size>> {};

// Walks the objects of one real screen and measures those that take a touch. The limits are given
// in dp and multiplied by the window's pixels per dp, so the same two constants serve both window
// sizes. At 1080x2400 one dp is 2.625 pixels, and a 48 dp button must be at least 126 pixels high.
TEST_P(FingerSizes, ShownButtonsAndKnobsSuitAFingerAndLieInsideTheWindow) {
  const auto& [c, size] = GetParam();
  Screen s(c.screen, size, c.consent);
  World& w = s.world();
  const Vec2 window = w.WindowSize();
  const float dp = theme::PixelsPerDp(window);
  int buttons = 0, knobs = 0;
  for (const auto& object : w.Objects()) {
    const GameObject& o = *object;
    // Inactive objects are not on screen, and an object without a rect has no box to measure.
    if (!o.ActiveInHierarchy() || !o.HasRect()) continue;
    const bool isButton = o.GetComponent<Button>() != nullptr;
    // A knob is told by two signs together: the name ending and a parent that carries the Slider.
    // A handle-named object elsewhere is not counted.
    const bool isKnob = o.Name().ends_with("_handle") && o.Parent() && o.Parent()->GetComponent<Slider>();
    if (!isButton && !isKnob) continue;
    const Box box = WindowBox(w, o);
    // Buttons of a closed dialog stay active in the hierarchy while their panel is scaled to zero,
    // so activity alone would let them through and they would fail the height check.
    if (box.Height() < 1) continue;  // a dialog grown to nothing: not shown
    SCOPED_TRACE(o.Name() + " " + Describe(box));
    if (isButton) {
      ++buttons;
      EXPECT_GE(box.Height(), theme::MIN_BUTTON_DP * dp) << "a button shorter than 48 dp";
    } else {
      ++knobs;
      EXPECT_GE(box.Width(), theme::MIN_KNOB_DP * dp) << "a knob narrower than 32 dp";
    }
    // Window boxes count y downwards, so top is the smaller value and the bottom edge is held
    // against the window's height.
    EXPECT_GE(box.left, 0);
    EXPECT_GE(box.top, 0);
    EXPECT_LE(box.right, window.x);
    EXPECT_LE(box.bottom, window.y);
  }
  // Guards against an empty pass: if the filters above skipped every object, no size would have
  // been checked at all.
  EXPECT_GT(buttons + knobs, 0) << "nothing to touch on " << c.name;
}

const Case SCREENS[] = {
    {"menu", screens::MAIN_MENU, false},
    {"menuWithConsent", screens::MAIN_MENU, true},
    {"configuration", screens::CONFIGURATION, false},
    {"statistics", screens::STATISTICS, false},
    {"settings", screens::SETTINGS, false},
    {"rules", screens::RULES, false},
};

// Six screens times two sizes make twelve tests, named like menu_720x1280.
INSTANTIATE_TEST_SUITE_P(Upright, FingerSizes,
                         testing::Combine(testing::ValuesIn(SCREENS), testing::Values(Size{720, 1280}, Size{1080, 2400})),
                         [](const auto& testInfo) {
                           const Size size = std::get<1>(testInfo.param);
                           return std::string(std::get<0>(testInfo.param).name) + "_" + std::to_string(size.width) + "x" +
                                  std::to_string(size.height);
                         });

// The menu at its fullest (a saved game to continue, the rating button shown): nothing drawn over
// anything else, and upright the room above the title holds the game's picture instead of felt.
class MenuRoom : public testing::TestWithParam<std::tuple<const char*, Size>> {};

TEST_P(MenuRoom, EveryControlAndLineHasItsOwnRoomAndTheTopIsUsed) {
  const auto& [language, size] = GetParam();
  // The callback fills the preference store for the screen. Without the counter and the saved
  // state the rating and resume buttons would be missing, and the menu would not be at its
  // fullest.
  Screen s(screens::MAIN_MENU, size, false, language, false, [](PreferenceStore& store) {
    store.SetInt(std::string(RateButton::START_COUNTER_KEY), 5);
    store.SetString(GameController::STATE_KEY, *GameController::SerializeState(GameState::GenerateNewState(2, 10, 0.5f, 7)));
  });
  World& w = s.world();
  // The next loop drops hidden names without a word, so these three are required first.
  for (const char* name : {"rateButton", "resumeGameButton", "otherGameButton"}) {
    const GameObject* o = w.Find(name);
    ASSERT_TRUE(o && o->ActiveInHierarchy()) << name << " is not shown";
  }
  std::vector<std::pair<std::string, Box>> shown;
  for (const char* name : {"titleRibbon", "tagline", "otherGameButton", "exitButton", "rateButton", "newGameButton",
                           "resumeGameButton", "statisticsButton", "settingsButton", "rulesButton", "titleArt"}) {
    const GameObject* o = w.Find(name);
    if (o && o->ActiveInHierarchy()) shown.emplace_back(name, WindowBox(w, *o));
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    const auto& [name, box] = shown[i];
    EXPECT_GE(box.left, 0) << name;
    EXPECT_LE(box.right, static_cast<float>(size.width)) << name;
    // Each pair is compared once, as j starts behind i. Two boxes collide only if they share more
    // than one pixel in both directions: boxes spanning 0 to 100 and 99.5 to 200 share half a
    // pixel, which passes as rounding.
    for (size_t j = i + 1; j < shown.size(); ++j) {
      const Box& other = shown[j].second;
      const float across = std::min(box.right, other.right) - std::max(box.left, other.left);
      const float down = std::min(box.bottom, other.bottom) - std::max(box.top, other.top);
      EXPECT_FALSE(across > 1 && down > 1) << name << " " << Describe(box) << " overlaps " << shown[j].first << " " << Describe(other);
    }
  }
  // The highest box must begin in the top fifth of the window: above pixel 256 at 720x1280, above
  // 480 at 1080x2400.
  if (size.height > size.width) {
    float top = static_cast<float>(size.height);
    for (const auto& [name, box] : shown) top = std::min(top, box.top);
    EXPECT_LT(top, static_cast<float>(size.height) / 5) << "empty felt above the title";
  }
}

INSTANTIATE_TEST_SUITE_P(SixSizes, MenuRoom,
                         testing::Combine(testing::Values("de", "en", "fr", "ru"),
                                          testing::Values(Size{720, 1280}, Size{1080, 2400}, Size{800, 600}, Size{1280, 720},
                                                          Size{1920, 1080}, Size{2560, 1440})),
                         [](const auto& testInfo) {
                           const Size size = std::get<1>(testInfo.param);
                           return std::string(std::get<0>(testInfo.param)) + "_" + std::to_string(size.width) + "x" +
                                  std::to_string(size.height);
                         });

TEST(DpModel, APhoneOf1080PixelsAcrossIsAbout411DpWide) {
  // 1080 divided by 411.4 gives 2.625 pixels per dp, the factor that also turns 48 dp into the 126
  // pixels expected below.
  EXPECT_NEAR(1080 / theme::PixelsPerDp({1080, 2400}), 411.4f, 0.1f);
  EXPECT_FLOAT_EQ(theme::PixelsPerDp({1080, 2400}), theme::PixelsPerDp({2400, 1080})) << "the short side counts";
  EXPECT_NEAR(theme::MIN_BUTTON_DP * theme::PixelsPerDp({1080, 2400}), 126, 0.1f);
}

}  // namespace
