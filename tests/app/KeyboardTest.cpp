// Every screen by keyboard alone: Tab and the arrows move a visible focus over the controls a touch
// could reach, Return and Space press, and a dialog keeps the keys to itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ScreenRun.h"
#include "app/ScreenTable.h"
#include "play/GameController.h"
#include "runtime/draw/Drawables.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/ColorPicker.h"
#include "settings/GameSettingsController.h"
#include "runtime/ui/Theme.h"
#include "util/DialogDim.h"
#include "util/KeyboardFocus.h"

using namespace runtime;
using namespace screenrun;

namespace {

GameController* Driver(World& w) {
  GameObject* o = w.Find("gameController");
  return o ? o->GetComponent<GameController>() : nullptr;
}
bool TableReady(World& w) { return Driver(w) && Driver(w)->HumanMayMove(); }

KeyboardFocus& FocusOf(World& w) {
  GameObject* o = w.Find("keyboardFocus");
  if (!o) throw std::runtime_error("the screen has no keyboard focus");
  return *o->GetComponent<KeyboardFocus>();
}

std::string FocusedName(World& w) {
  GameObject* f = FocusOf(w).Focused();
  return f ? f->Name() : "";
}

// Tab until the named control has the focus; false when a full round never reaches it.
bool TabTo(Screen& s, const std::string& name) {
  for (int i = 0; i < 30; ++i) {
    s.run().PressKey(Key::Tab);
    if (FocusedName(s.world()) == name) return true;
  }
  return false;
}

// The ring lies round the focused control, in front of it.
void ExpectRingRound(World& w, const GameObject& control) {
  GameObject* ring = w.Find("focusRing");
  ASSERT_NE(ring, nullptr);
  ASSERT_TRUE(ring->ActiveInHierarchy()) << "no ring is drawn";
  const Box inner = WindowBox(w, control);
  Box outer{1e9f, 1e9f, -1e9f, -1e9f};
  for (GameObject* bar : ring->Children()) {
    const Box b = WindowBox(w, *bar);
    EXPECT_GE(std::min(b.Width(), b.Height()), KeyboardFocus::RING_WIDTH_DP * theme::PixelsPerDp(w.WindowSize()) - 0.5f)
        << "a ring too thin to see";
    outer = {std::min(outer.left, b.left), std::min(outer.top, b.top), std::max(outer.right, b.right), std::max(outer.bottom, b.bottom)};
    EXPECT_LT(bar->Position().z, control.Position().z) << "the ring is behind the control";
  }
  EXPECT_LT(outer.left, inner.left);
  EXPECT_LT(outer.top, inner.top);
  EXPECT_GT(outer.right, inner.right);
  EXPECT_GT(outer.bottom, inner.bottom);
}

struct Reach {
  const char* name;
  int screen;
  const char* control;  // reached by Tab and pressed with Return
  int opens;            // the screen that opens then
};

class KeyboardReach : public testing::TestWithParam<std::tuple<Reach, Size>> {};

TEST_P(KeyboardReach, TabReachesTheControlAndReturnPressesIt) {
  const auto& [c, size] = GetParam();
  Screen s(c.screen, size, false, "en");
  World& w = s.world();
  if (c.screen == screens::GAME) ASSERT_TRUE(s.run().RunUntil([&] { return TableReady(w); }, 5));
  const std::vector<GameObject*> controls = FocusOf(w).Reachable();
  ASSERT_FALSE(controls.empty()) << "nothing to focus";
  EXPECT_FALSE(FocusOf(w).RingShown()) << "a ring before any key";

  // The arrows go both ways through the same controls.
  s.run().PressKey(Key::Down);
  const std::string first = FocusedName(w);
  ASSERT_FALSE(first.empty());
  s.run().PressKey(Key::Down);
  if (controls.size() > 1) EXPECT_NE(FocusedName(w), first);
  s.run().PressKey(Key::Up);
  EXPECT_EQ(FocusedName(w), first);

  ASSERT_TRUE(TabTo(s, c.control)) << c.control << " is never focused";
  ExpectRingRound(w, *FocusOf(w).Focused());
  s.run().PressKey(Key::Return);
  EXPECT_TRUE(s.run().RunUntil([&] { return w.GetScreens().Current() == c.opens; }, 3)) << "Return did not press " << c.control;
}

const Reach REACHES[] = {
    {"menu", screens::MAIN_MENU, "statisticsButton", screens::STATISTICS},
    {"configuration", screens::CONFIGURATION, "menuButton", screens::MAIN_MENU},
    {"statistics", screens::STATISTICS, "menuButton", screens::MAIN_MENU},
    {"settings", screens::SETTINGS, "menuButton", screens::MAIN_MENU},
    {"rules", screens::RULES, "menuButton", screens::MAIN_MENU},
    {"game", screens::GAME, "menuButton", screens::MAIN_MENU},
};

INSTANTIATE_TEST_SUITE_P(Screens, KeyboardReach,
                         testing::Combine(testing::ValuesIn(REACHES), testing::Values(Size{1280, 720}, Size{720, 1280})),
                         [](const auto& info) {
                           const Size size = std::get<1>(info.param);
                           return std::string(std::get<0>(info.param).name) + "_" + std::to_string(size.width) + "x" +
                                  std::to_string(size.height);
                         });

TEST(KeyboardConsent, EscapeKeepsTheNoticeAndReturnAcceptsIt) {
  Screen s(screens::MAIN_MENU, {1280, 720}, true, "en");
  World& w = s.world();
  ASSERT_TRUE(DialogDim::AnyUp()) << "the consent notice is not up";
  s.run().PressKey(Key::Escape);
  s.run().RunFor(0.5f);
  EXPECT_FALSE(w.QuitRequested()) << "Escape on the consent notice ended the program";
  EXPECT_TRUE(DialogDim::AnyUp());
  // Only the notice's controls take the focus while it is up.
  s.run().PressKey(Key::Tab);
  EXPECT_EQ(FocusedName(w), "consentAccept");
  for (GameObject* c : FocusOf(w).Reachable()) EXPECT_EQ(c->Name().rfind("consent", 0), 0u) << c->Name() << " behind the notice";
  s.run().PressKey(Key::Space);
  s.run().RunFor(0.5f);
  EXPECT_EQ(s.Store().GetInt(xol::ConsentDialogController::CONSENT_KEY, 0), 1);
  EXPECT_FALSE(DialogDim::AnyUp());
  // On with the keyboard: the menu's controls, and Escape there ends the program as before.
  s.run().PressKey(Key::Tab);
  EXPECT_FALSE(FocusedName(w).empty());
  s.run().PressKey(Key::Escape);
  EXPECT_TRUE(w.QuitRequested());
}

TEST(KeyboardTable, TheKeysShowOnRequestAndEscapeClosesThemNotTheGame) {
  Screen s(screens::GAME, {1280, 720}, false, "en");
  World& w = s.world();
  ASSERT_TRUE(s.run().RunUntil([&] { return TableReady(w); }, 5));
  GameObject* keys = w.Find("keysDialog");
  ASSERT_NE(keys, nullptr);
  s.run().PressKey(Key::F1);
  s.run().RunFor(0.5f);
  EXPECT_GT(keys->LocalScale().x, 0.99f) << "F1 did not show the keys";
  EXPECT_NE(w.Find("keysText")->GetComponent<TextLabel>()->Text().find("F1"), std::string::npos);
  s.run().PressKey(Key::Escape);
  s.run().RunFor(0.5f);
  EXPECT_LT(keys->LocalScale().x, 0.01f) << "Escape left the keys up";
  EXPECT_EQ(w.GetScreens().Current(), screens::GAME) << "Escape over the keys left the game";
  s.run().PressKey(Key::K);
  s.run().RunFor(0.5f);
  EXPECT_GT(keys->LocalScale().x, 0.99f) << "K did not show the keys";
  // Return presses the dialog's only button even before anything was focused.
  s.run().PressKey(Key::Return);
  s.run().RunFor(0.5f);
  EXPECT_LT(keys->LocalScale().x, 0.01f);
}

TEST(KeyboardTable, ATableKeyPutsTheFocusAwayAndPlaysTheTable) {
  Screen s(screens::GAME, {1280, 720}, false, "en");
  World& w = s.world();
  ASSERT_TRUE(s.run().RunUntil([&] { return TableReady(w); }, 5));
  s.run().PressKey(Key::Tab);
  ASSERT_FALSE(FocusedName(w).empty());
  s.run().PressKey(Key::Num1);
  EXPECT_TRUE(FocusedName(w).empty()) << "the focus stayed on a button while the table was played";
  EXPECT_FALSE(FocusOf(w).RingShown());
}

// The table's tint by keyboard alone: the hue strip and the colour area are focus stops like any
// control; the arrows change the colour and the choice is kept as a touch would keep it.
class KeyboardTint : public testing::TestWithParam<Size> {};

TEST_P(KeyboardTint, TheArrowsPickTheTintOnTheFocusedPartOfThePicker) {
  Screen s(screens::SETTINGS, GetParam(), false, "en");
  World& w = s.world();
  auto* picker = w.Find("colorPicker")->GetComponent<ColorPicker>();
  ASSERT_NE(picker, nullptr);

  ASSERT_TRUE(TabTo(s, "colorPicker_hue")) << "the hue strip is never focused";
  ExpectRingRound(w, *FocusOf(w).Focused());
  const Hsv before = picker->GetHsv();
  s.run().PressKey(Key::Left);  // round the strip from red to the last hue
  EXPECT_NEAR(picker->GetHsv().h, std::fmod(before.h + 1.0f - 1.0f / ColorPicker::HUE_CELLS, 1.0f), 1e-4f);
  for (int i = 0; i < 3; ++i) s.run().PressKey(Key::Right);
  EXPECT_NEAR(picker->GetHsv().h, std::fmod(before.h + 2.0f / ColorPicker::HUE_CELLS, 1.0f), 1e-4f);

  ASSERT_TRUE(TabTo(s, "colorPicker_sv")) << "the colour area is never focused";
  const Hsv hue = picker->GetHsv();
  s.run().PressKey(Key::Right);
  s.run().PressKey(Key::Down);
  s.run().PressKey(Key::Down);
  EXPECT_EQ(FocusedName(w), "colorPicker_sv") << "the arrows left the area";
  const Hsv picked = picker->GetHsv();
  EXPECT_FLOAT_EQ(picked.h, hue.h);
  EXPECT_NEAR(picked.s, std::min(1.0f, hue.s + 1.0f / ColorPicker::AREA_COLUMNS), 1e-4f);
  EXPECT_NEAR(picked.v, std::max(0.0f, hue.v - 2.0f / ColorPicker::AREA_ROWS), 1e-4f);
  EXPECT_TRUE(GameSettingsController::SameColor(GameSettingsController::Color(s.Store()), {picker->GetColor().r, picker->GetColor().g,
                                                                                   picker->GetColor().b, 1}))
      << "the tint picked by keys is not the one kept";

  // Tab leaves the area for the next control.
  s.run().PressKey(Key::Tab);
  EXPECT_NE(FocusedName(w), "colorPicker_sv");
}

INSTANTIATE_TEST_SUITE_P(Settings, KeyboardTint, testing::Values(Size{1280, 720}, Size{720, 1280}), [](const auto& info) {
  return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
});

}  // namespace
