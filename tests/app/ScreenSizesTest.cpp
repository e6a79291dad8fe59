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
#include "settings/GameSettingsController.h"

using namespace runtime;
using namespace screenrun;

namespace {

struct Case {
  const char* name;
  int screen;
  bool consent;  // the consent notice is up, over the menu
};

class FingerSizes : public testing::TestWithParam<std::tuple<Case, Size>> {};

TEST_P(FingerSizes, ShownButtonsAndKnobsSuitAFingerAndLieInsideTheWindow) {
  const auto& [c, size] = GetParam();
  Screen s(c.screen, size, c.consent);
  World& w = s.world();
  const Vec2 window = w.WindowSize();
  const float dp = theme::PixelsPerDp(window);
  int buttons = 0, knobs = 0;
  for (const auto& object : w.Objects()) {
    const GameObject& o = *object;
    if (!o.ActiveInHierarchy() || !o.HasRect()) continue;
    const bool isButton = o.GetComponent<Button>() != nullptr;
    const bool isKnob = o.Name().ends_with("_handle") && o.Parent() && o.Parent()->GetComponent<Slider>();
    if (!isButton && !isKnob) continue;
    const Box box = WindowBox(w, o);
    if (box.Height() < 1) continue;  // a dialog grown to nothing: not shown
    SCOPED_TRACE(o.Name() + " " + Describe(box));
    if (isButton) {
      ++buttons;
      EXPECT_GE(box.Height(), theme::MIN_BUTTON_DP * dp) << "a button shorter than 48 dp";
    } else {
      ++knobs;
      EXPECT_GE(box.Width(), theme::MIN_KNOB_DP * dp) << "a knob narrower than 32 dp";
    }
    EXPECT_GE(box.left, 0);
    EXPECT_GE(box.top, 0);
    EXPECT_LE(box.right, window.x);
    EXPECT_LE(box.bottom, window.y);
  }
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

INSTANTIATE_TEST_SUITE_P(Upright, FingerSizes,
                         testing::Combine(testing::ValuesIn(SCREENS), testing::Values(Size{720, 1280}, Size{1080, 2400})),
                         [](const auto& testInfo) {
                           const Size size = std::get<1>(testInfo.param);
                           return std::string(std::get<0>(testInfo.param).name) + "_" + std::to_string(size.width) + "x" +
                                  std::to_string(size.height);
                         });

TEST(DpModel, APhoneOf1080PixelsAcrossIsAbout411DpWide) {
  EXPECT_NEAR(1080 / theme::PixelsPerDp({1080, 2400}), 411.4f, 0.1f);
  EXPECT_FLOAT_EQ(theme::PixelsPerDp({1080, 2400}), theme::PixelsPerDp({2400, 1080})) << "the short side counts";
  EXPECT_NEAR(theme::MIN_BUTTON_DP * theme::PixelsPerDp({1080, 2400}), 126, 0.1f);
}

}  // namespace
