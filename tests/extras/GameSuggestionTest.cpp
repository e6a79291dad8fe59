/*
 * Checks that the promotion leaves one eligible button on, and that a linked button opens the
 * store page of a well-formed package only. The controller tests describe buttons as candidates,
 * and a helper builds them in a headless world, runs one frame and reads back which children are
 * still on. As the pick varies between runs, the main test repeats it and compares the set of
 * names seen. The button tests drive the component directly and read the platform's list of opened
 * addresses and the log.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ExtrasFixtures.h"
#include "extras/GameSuggestionController.h"
#include "extras/LinkedAppButton.h"

using namespace runtime;

namespace {
struct Candidate {
  std::string name;
  bool on;               // as the screen is authored
  // Empty means the button can't be picked, even when `on` is true.
  std::string package;   // the button's androidPackage
};

// One creation of the menu's promotion: the container with its buttons and the controller, then
// the first frame. Answers the names of the children that are on afterwards.
std::vector<std::string> Promote(ExtrasScreen& s, const std::vector<Candidate>& candidates) {
  GameObject* container = nullptr;
  s.world.Build([&] {
    // The controller comes first, so it would pick before the buttons woke if it picked on waking.
    auto& controller = s.world.CreateObject("suggestions").AddComponent<GameSuggestionController>();
    container = &s.world.CreateObject("other_apps");
    controller.contentParent = container;
    for (const Candidate& c : candidates) {
      GameObject& button = s.world.CreateObject(c.name, container);
      // Set inside the build, so the authored state is in place before anything wakes.
      button.SetActive(c.on);
      button.AddComponent<LinkedAppButton>().androidPackage = c.package;
    }
  });
  s.run.Step();
  std::vector<std::string> on;
  // Only this call's container is read, so promotions left in the same world by earlier calls
  // don't count.
  for (const GameObject* child : container->Children())
    if (child->ActiveSelf()) on.push_back(child->Name());
  return on;
}

constexpr int TRIALS = 64;  // a fair pick misses one of two candidates in all of them with odds 2^-63
}  // namespace

TEST(GameSuggestionController, ShowsExactlyOneOfTheButtonsThatAreOn) {
  struct Case {
    const char* what;
    std::vector<Candidate> candidates;
    std::vector<std::string> pickable;
  };
  const std::vector<Case> cases = {
      {"three, one off", {{"a", true, "com.xol.a"}, {"b", false, "com.xol.b"}, {"c", true, "com.xol.c"}}, {"a", "c"}},
      {"a single one", {{"a", true, "com.xol.a"}}, {"a"}},
      {"one without a package",
       {{"a", true, "com.xol.a"}, {"b", true, ""}, {"c", true, "com.xol.c"}},
       {"a", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExtrasScreen s;
    std::map<std::string, int> picked;
    for (int i = 0; i < TRIALS; ++i) {
      const std::vector<std::string> on = Promote(s, c.candidates);
      // Must be fatal, since `on[0]` below needs an element.
      ASSERT_EQ(on.size(), 1u);
      ++picked[on[0]];
    }
    std::vector<std::string> seen;
    // The map yields names in sorted order, so `pickable` has to be listed alphabetically: picks
    // of c, a, c give {"a", "c"}.
    for (const auto& [name, count] : picked) seen.push_back(name);
    EXPECT_EQ(seen, c.pickable) << "every candidate that is on can be picked, no other";
  }
}

TEST(GameSuggestionController, ShowsNothingWhenNoButtonIsLeft) {
  const std::vector<std::vector<Candidate>> screens = {
      {},
      {{"a", false, "com.xol.a"}, {"b", false, "com.xol.b"}},
      {{"a", true, ""}},
  };
  for (const auto& candidates : screens) {
    ExtrasScreen s;
    EXPECT_TRUE(Promote(s, candidates).empty());
    EXPECT_EQ(CountLogged(s.log.Entries(), LogLevel::Error), 0u);
  }
}

TEST(GameSuggestionController, WithoutAContainerDoesNothing) {
  ExtrasScreen s;
  // The empty setup leaves `contentParent` as constructed.
  s.Create<GameSuggestionController>([](GameSuggestionController&) {});
  s.run.Step(2);
  EXPECT_EQ(CountLogged(s.log.Entries(), LogLevel::Error), 0u);
}

TEST(LinkedAppButton, OpensTheAndroidStorePageOfItsPackage) {
  ExtrasScreen s;
  s.world.GetPlatform().urlOpener = [](std::string_view) { return true; };
  s.world.GetPlatform().kind = PlatformKind::IOS;  // the Android page on every platform
  auto& button = s.Create<LinkedAppButton>([](LinkedAppButton& b) {
    b.androidPackage = "com.xol.korvel";
    b.iOSAppId = "987654";
  });
  button.OpenLink();
  EXPECT_EQ(s.world.GetPlatform().OpenedUrls(),
            std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.xol.korvel"});
}

TEST(LinkedAppButton, StaysWithTheDeploymentsPackageAndRefusesOneThatIsNoIdentifier) {
  ExtrasScreen s;
  s.world.GetPlatform().urlOpener = [](std::string_view) { return true; };
  // The setup leaves the package unset, and the element is already off when `Create` returns,
  // without a frame being run.
  auto& none = s.Create<LinkedAppButton>([](LinkedAppButton&) {});
  EXPECT_FALSE(none.Object().ActiveSelf()) << "no package: never picked";
  auto& deployed = s.Create<LinkedAppButton>([](LinkedAppButton& b) { b.androidPackage = "com.xol.korvel"; });
  EXPECT_TRUE(deployed.Object().ActiveSelf());

  // In a query string the `&` would end the id and begin a second parameter, `referrer`.
  auto& odd = s.Create<LinkedAppButton>([](LinkedAppButton& b) { b.androidPackage = "com.xol.korvel&referrer=x"; });
  odd.OpenLink();
  EXPECT_TRUE(s.world.GetPlatform().OpenedUrls().empty());
  // The log is shared by all three buttons, so a count of one also shows that the first two added
  // no warning.
  EXPECT_EQ(CountLogged(s.log.Entries(), LogLevel::Warning), 1u);
}
