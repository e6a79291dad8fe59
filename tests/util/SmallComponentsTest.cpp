/*
 * Runs small interface components in a headless world and checks what each leaves on its object,
 * in the preference store or in the log. A test builds objects, sets their public fields and then
 * advances frames, because most of these components act only once the screen starts. Two tests use
 * a world build block instead, where the order of set-up and start matters. The table-driven tests
 * make a new world for each case, so nothing carries over from one row to the next.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../runtime/RuntimeFixtures.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/headless/HeadlessRunner.h"
#include "runtime/ui/Button.h"
#include "util/DebugElement.h"
#include "util/GlobalKeyInputHandler.h"
#include "util/ObjectEnabler.h"
#include "util/PlatformDependendEnabler.h"
#include "util/SetButton.h"
#include "util/SetSprite.h"
#include "util/VersionLabelController.h"

using namespace runtime;
using namespace xol::core;

namespace {
// The runner is built from the world, so the world has to stay declared first; it is then also
// destroyed last.
struct Screen {
  World world;
  HeadlessRunner run{world};
};
}  // namespace

TEST(GlobalKeyInputHandler, RunsEveryHandlerOnceWhenTheBackKeyGoesDown) {
  Screen s;
  std::vector<std::string> calls;
  auto& handler = s.world.CreateObject("keys").AddComponent<GlobalKeyInputHandler>();
  handler.onEscape = {[&] { calls.push_back("close dialog"); }, [&] { calls.push_back("open menu"); }};
  s.run.PressKey(Key::Return);
  // Three frames for a single press: a handler that fired again while the key stayed down would
  // add extra entries to the list.
  s.run.Step(3);
  EXPECT_TRUE(calls.empty());
  s.run.PressKey(BACK_KEY);
  s.run.Step(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"close dialog", "open menu"}));
}

TEST(PlatformDependendEnabler, ShowsTheElementOnlyOnTheChosenPhones) {
  struct Case {
    PlatformKind platform;
    bool enableIOS, enableAndroid, active;
  };
  // Desktop stays hidden even with both flags set. Each phone is tried once with only its own flag
  // and once with only the other's.
  const std::vector<Case> cases = {
      {PlatformKind::Desktop, true, true, false}, {PlatformKind::Android, false, true, true},
      {PlatformKind::Android, true, false, false}, {PlatformKind::IOS, true, false, true},
      {PlatformKind::IOS, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.platform) << " ios " << c.enableIOS << " android "
                                      << c.enableAndroid);
    Screen s;
    s.world.GetPlatform().kind = c.platform;
    GameObject& element = s.world.CreateObject("rate_button");
    element.SetActive(!c.active);  // the switch decides, not how the screen made it
    // The flags are set inside the build block, and the result is checked without stepping a
    // frame, so the switch must have acted by the time the block returns.
    s.world.Build([&] {
      element.SetActive(true);
      auto& enabler = element.AddComponent<PlatformDependendEnabler>();
      enabler.enableIOS = c.enableIOS;
      enabler.enableAndroid = c.enableAndroid;
    });
    EXPECT_EQ(element.ActiveSelf(), c.active);
  }
}

TEST(ObjectEnabler, ShowsItsObjectOnTheFirstVisitOnly) {
  constexpr const char* KEY = "tutorial_seen";
  struct Case {
    const char* name;
    std::optional<int32_t> counter;
    bool madeActive;
    bool active;
    int32_t counterAfter;
  };
  // A counter below 1 shows the object and goes up by one, so -2 becomes -1 and a later visit
  // would show it again. At 1 neither the counter nor the object's state changes.
  const std::vector<Case> cases = {
      {"first visit", std::nullopt, false, true, 1},
      {"counter at 0", 0, false, true, 1},
      {"counter below 0", -2, false, true, -1},
      {"counter at 1 keeps it hidden", 1, false, false, 1},
      {"counter at 1 keeps it shown", 1, true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshStore prefs;
    if (c.counter) prefs.store.SetInt(KEY, *c.counter);
    Screen s;
    GameObject& tutorial = s.world.CreateObject("tutorial");
    tutorial.SetActive(c.madeActive);
    auto& enabler = s.world.CreateObject("first visit").AddComponent<ObjectEnabler>(prefs.store);
    enabler.objectToEnable = &tutorial;
    enabler.propertyName = KEY;
    EXPECT_EQ(tutorial.ActiveSelf(), c.madeActive);  // nothing before the screen starts
    s.run.Step();
    EXPECT_EQ(tutorial.ActiveSelf(), c.active);
    // The fallback of 99 matches no expected counter, so a key that was never written fails here.
    EXPECT_EQ(prefs.store.GetInt(KEY, 99), c.counterAfter);
  }
}

// The first key is only whitespace and the second is left unset; both must be replaced.
TEST(ObjectEnabler, ABlankKeyBecomesSixteenRandomLettersAndNoObjectWritesNothing) {
  FreshStore prefs;
  Screen s;
  GameObject& hint = s.world.CreateObject("hint");
  hint.SetActive(false);
  auto& first = s.world.CreateObject("a").AddComponent<ObjectEnabler>(prefs.store);
  first.objectToEnable = &hint;
  first.propertyName = " \t ";
  auto& second = s.world.CreateObject("b").AddComponent<ObjectEnabler>(prefs.store);
  second.objectToEnable = &hint;
  auto& orphan = s.world.CreateObject("c").AddComponent<ObjectEnabler>(prefs.store);
  orphan.propertyName = "orphan";
  s.run.Step();

  // Reading the counter through the generated name shows that the new key was the one used for
  // storing.
  for (const ObjectEnabler* e : {&first, &second}) {
    ASSERT_EQ(e->propertyName.size(), 16u);
    for (char ch : e->propertyName) EXPECT_TRUE((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) << ch;
    EXPECT_EQ(prefs.store.GetInt(e->propertyName), 1);
  }
  // With equal names the two objects would share one counter.
  EXPECT_NE(first.propertyName, second.propertyName);
  EXPECT_TRUE(hint.ActiveSelf());
  EXPECT_FALSE(prefs.store.HasKey("orphan"));
}

TEST(SetButton, LoadsTheHoverAndPressedPicturesNamedAfterTheElement) {
  struct Case {
    const char* name;
    const char* hover;
    const char* pressed;
  };
  // The part after the last underscore gives way to the state name: undo_button becomes
  // undo_Hover. Without an underscore nothing of the name remains, so play gives just Hover.
  const std::vector<Case> cases = {
      {"menu_play_button", "Sprites/Buttons/@1x/menu_play_Hover", "Sprites/Buttons/@1x/menu_play_Pressed"},
      {"undo_button", "Sprites/Buttons/@1x/undo_Hover", "Sprites/Buttons/@1x/undo_Pressed"},
      {"play", "Sprites/Buttons/@1x/Hover", "Sprites/Buttons/@1x/Pressed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    Screen s;
    GameObject& element = s.world.CreateObject(c.name);
    element.AddComponent<SpriteRenderer>();
    auto& button = element.AddComponent<Button>();
    // A picture set beforehand, to show that the component clears it.
    button.disabledPicture = "Sprites/Buttons/@1x/old_Disabled";
    element.AddComponent<SetButton>();
    s.run.Step();
    EXPECT_EQ(button.highlightedPicture, c.hover);
    EXPECT_EQ(button.pressedPicture, c.pressed);
    EXPECT_EQ(button.disabledPicture, "");
    // Comparing the whole log also rules out any further entry.
    EXPECT_EQ(log.Entries(), (std::vector<LogEntry>{{LogLevel::Info, c.hover}}));
  }
}

TEST(SmallComponents, NameTheRibbonAndShowTheVersionWhenTheScreenStarts) {
  Screen s;
  s.world.GetPlatform().applicationVersion = "2.3.1";
  GameObject& ribbon = s.world.CreateObject("ribbon_gold");
  auto& sprite = ribbon.AddComponent<SpriteRenderer>();
  ribbon.AddComponent<SetSprite>();
  auto& label = s.world.CreateObject("version").AddComponent<TextLabel>();
  label.Object().AddComponent<VersionLabelController>();
  EXPECT_EQ(sprite.picture, "");
  EXPECT_EQ(label.Text(), "");
  s.run.Step();
  EXPECT_EQ(sprite.picture, "Sprites/Ribbons/@1x/ribbon_gold");
  EXPECT_EQ(label.Text(), "2.3.1 [runtime 1.0]");
}

TEST(DebugElement, SwitchesItsElementOffBeforeAnythingOfItRuns) {
  Screen s;
  GameObject& panel = s.world.CreateObject("fps panel");
  s.world.Build([&] {
    panel.AddComponent<DebugElement>();
    panel.AddComponent<TextLabel>();
    panel.AddComponent<VersionLabelController>();
  });
  // One frame is enough for the version controller to fill a label on an active object, so the
  // empty text below shows it never started here.
  s.run.Step();
  EXPECT_FALSE(panel.ActiveSelf());
  EXPECT_EQ(panel.GetComponent<TextLabel>()->Text(), "");
}
