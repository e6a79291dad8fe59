/*
 * Starts the consent notice's screen in a headless world and checks what it leaves behind: the
 * panel's scale, the stored key, the log lines and the opened addresses. StartScreen builds a
 * fresh world over the same preference store, so a second call within one test acts as the next
 * launch of the game. Lambdas stand in for the url opener and the tracking request. The last test
 * needs no screen: it works on the process environment and puts it back at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "../runtime/RuntimeFixtures.h"
#include "ads/ConsentDialogController.h"
#include "util/TransformScaler.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "runtime/headless/HeadlessRunner.h"

using namespace runtime;
using xol::ConsentDialogController;

namespace {

constexpr std::string_view KEY = ConsentDialogController::CONSENT_KEY;

// The menu screen with the notice on it, started as often as a test likes over one preference store.
struct ConsentDialogTest : testing::Test {
  TempFolder folder;
  LogCapture log;
  std::optional<PreferenceStore> prefs{std::in_place, folder.Path()};
  // The deployment's privacy page the screen's set-up gives the notice.
  std::string privacyPage;
  std::optional<World> world;
  std::optional<HeadlessRunner> run;
  ConsentDialogController* dialog = nullptr;
  GameObject* panel = nullptr;

  // The runner was built on the world, so it goes first. The store and its folder are members,
  // destroyed only after this body, so they outlive both.
  ~ConsentDialogTest() override {
    run.reset();
    world.reset();
  }

  // A start of the game: the dialog's screen is made and runs until any scaling is over.
  void StartScreen(bool debugMode = false, bool showOnStart = true) {
    // Same order as in the destructor. The store is kept, which carries an acceptance over to this
    // start, while panel and dialog pointers from an earlier start become invalid here.
    run.reset();
    world.reset();
    world.emplace();
    run.emplace(*world);
    world->GetPlatform().urlOpener = [](std::string_view) { return true; };
    panel = &world->CreateObject("consentDialog");
    panel->SetLocalScale({0, 0, 1});
    panel->AddComponent<TransformScaler>();
    dialog = &panel->AddComponent<ConsentDialogController>(*prefs);
    // These fields are set before the first frame runs, so the choice to show the notice sees
    // them.
    dialog->detailsLink = privacyPage;
    dialog->debugMode = debugMode;
    dialog->showOnStart = showOnStart;
    run->RunFor(1);
  }
  // Exact comparison works because StartScreen runs a full second; halfway through a scaling, both
  // Shown and Hidden would be false.
  bool Shown() const { return panel->LocalScale().x == 1.0f; }
  bool Hidden() const { return panel->LocalScale().x == 0.0f; }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const LogEntry& e : log.Entries()) lines.push_back(e.text);
    return lines;
  }
};

}  // namespace

TEST_F(ConsentDialogTest, ShownAtFirstStartUntilAcceptedThenNeverAgain) {
  StartScreen();
  ASSERT_TRUE(Shown());
  EXPECT_FALSE(prefs->HasKey(KEY));

  dialog->OnAccept();
  run->RunFor(1);
  EXPECT_TRUE(Hidden());
  EXPECT_EQ(prefs->GetInt(KEY, 0), 1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Tracking status not checked: the platform is not iOS"}));

  StartScreen();
  EXPECT_TRUE(Hidden());
  // The first store is closed before a second one opens the folder, so the value read comes from
  // disk and not from memory.
  run.reset();
  world.reset();
  prefs.reset();
  EXPECT_EQ(PreferenceStore(folder.Path()).GetInt(KEY, 0), 1) << "the acceptance was written out at once";
}

TEST_F(ConsentDialogTest, ShowOnStartAndDebugModeDecideWithTheStoredAcceptance) {
  struct Case {
    bool debugMode;
    bool showOnStart;
    bool acceptedBefore;
    bool shown;
  };
  // Columns follow the struct: shown is debugMode || (showOnStart && !acceptedBefore). The last
  // row has showOnStart off and an earlier acceptance, yet debug mode still shows the notice.
  const Case cases[] = {
      {false, true, false, true},  {false, true, true, false}, {false, false, false, false},
      {false, false, true, false}, {true, false, false, true}, {true, true, true, true},
      {true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "debug " << c.debugMode << " showOnStart " << c.showOnStart << " accepted " << c.acceptedBefore);
    // All rows share one store, so an acceptance left by the previous row would otherwise decide
    // this one.
    prefs->DeleteAll();
    if (c.acceptedBefore) prefs->SetInt(KEY, 1);
    StartScreen(c.debugMode, c.showOnStart);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(Hidden(), !c.shown);
    EXPECT_EQ(prefs->HasKey(KEY), c.acceptedBefore) << "starting never accepts";
  }
}

TEST_F(ConsentDialogTest, DetailsOpenThePrivacyPageWithoutAccepting) {
  privacyPage = "https://korvel.example/privacy";
  StartScreen();
  dialog->ShowDetails();
  run->RunFor(1);
  EXPECT_EQ(world->GetPlatform().OpenedUrls(), (std::vector<std::string>{"https://korvel.example/privacy"}));
  EXPECT_TRUE(Shown());
  EXPECT_FALSE(prefs->HasKey(KEY));

  StartScreen();
  EXPECT_TRUE(Shown()) << "never accepted, so it comes back";
  // The second start made a new world with an empty list of opened urls, so the check below sees
  // this call alone.
  dialog->detailsLink.clear();
  dialog->ShowDetails();
  EXPECT_TRUE(world->GetPlatform().OpenedUrls().empty());
  EXPECT_EQ(Lines().back(), "No privacy policy address is set");
}

TEST_F(ConsentDialogTest, TrackingStatusIsLoggedAsANumberAndAskedOnlyOnIos) {
  StartScreen();
  dialog->AuthorizationTrackingReceived(3);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Tracking status received: 3"}));

  std::vector<int> asked;
  dialog->trackingAuthorizationRequest = [&](std::function<void(int)> receiver) {
    asked.push_back(1);
    // Answers within the call, so the status line is already logged when OnAccept returns.
    receiver(2);
  };
  dialog->OnAccept();
  EXPECT_TRUE(asked.empty()) << "not on the desktop";

  log.Clear();
  world->GetPlatform().kind = PlatformKind::IOS;
  dialog->OnAccept();
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Tracking status received: 2"}));
}

TEST(ConsentPrivacyPage, IsTheGivenAddressElseTheEnvironmentsElseNone) {
  const char* variable = ConsentDialogController::PRIVACY_POLICY_URL_VARIABLE;
  const char* before = std::getenv(variable);
  // Copied because setenv and unsetenv may invalidate the pointer from getenv; afterwards, before
  // only tells a set variable from an unset one.
  const std::string kept = before ? before : "";
  ::unsetenv(variable);
  EXPECT_EQ(ConsentDialogController::PrivacyPolicyUrlFrom(""), "");
  ::setenv(variable, "https://env.example/privacy", 1);
  EXPECT_EQ(ConsentDialogController::PrivacyPolicyUrlFrom(""), "https://env.example/privacy");
  EXPECT_EQ(ConsentDialogController::PrivacyPolicyUrlFrom("https://given.example/p"), "https://given.example/p");
  if (before)
    ::setenv(variable, kept.c_str(), 1);
  else
    ::unsetenv(variable);
}
