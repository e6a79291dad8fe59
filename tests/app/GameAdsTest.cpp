// The game screen with the local test ad network drawn by the game's own overlay, as the program
// runs it: the ads' callbacks arrive from the network's thread through the dispatcher.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <fstream>
#include <string>
#include <thread>

#include "../runtime/RuntimeFixtures.h"
#include "SmallTables.h"
#include "ads/AdMediator.h"
#include "ads/ConsentDialogController.h"
#include "ads/Dispatcher.h"
#include "ads/remote/RemoteConfig.h"
#include "ads/sdk/MobileAds.h"
#include "ads/sdk/TestAdNetwork.h"
#include "app/AdOverlay.h"
#include "app/ScreenTable.h"
#include "app/ScreenSetups.h"
#include "play/TutorialTips.h"
#include "play/GameController.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "runtime/headless/HeadlessRunner.h"
#include "table/CardController2.h"
#include "table/PileController.h"
#include "table/PlayerController.h"

using namespace runtime;
namespace ads = xol::AdMediator;
namespace sdk = xol::AdMediator::sdk;

namespace {
std::string Slot(const std::string& type, const std::string& unit, int interval = 0) {
  return "{\"intervalSeconds\": " + std::to_string(interval) + ", \"adUnits\": [{\"provider\": \"AdMob\", \"type\": \"" + type +
         "\", \"adUnitId\": \"" + unit + "\"}]}";
}

struct Units {
  std::string turnEnd = "test/interstitial";
  std::string leaveGame = "test/interstitial";
  std::string joker = "test/rewarded/countdown=0";
};

// The overlay as the network sees it, counting the calls that come from any thread but the main one.
struct ThreadCheckingPresenter : sdk::TestAdPresenter {
  std::shared_ptr<sdk::TestAdPresenter> overlay;
  std::thread::id mainThread = std::this_thread::get_id();
  std::atomic<int> offMainThread{0};

  explicit ThreadCheckingPresenter(std::shared_ptr<sdk::TestAdPresenter> inner) : overlay(std::move(inner)) {}
  void Check() {
    if (std::this_thread::get_id() != mainThread) ++offMainThread;
  }
  void ShowBanner(const sdk::BannerView& view, bool visible) override {
    Check();
    overlay->ShowBanner(view, visible);
  }
  void RemoveBanner(const sdk::BannerView& view) override {
    Check();
    overlay->RemoveBanner(view);
  }
  void PresentFullScreen(sdk::AdFormat kind, const std::string& adUnitId, int countdownSeconds,
                         std::function<void(bool)> onClosed) override {
    Check();
    overlay->PresentFullScreen(kind, adUnitId, countdownSeconds, std::move(onClosed));
  }
};

// One run of the program: the ad front's configuration from a file, the test network behind the
// SDK and the overlay in front of every screen.
struct AdSession {
  TempFolder folder;
  std::optional<PreferenceStore> store;
  LogCapture log;
  std::shared_ptr<sdk::TestAdNetwork> network;
  std::shared_ptr<ThreadCheckingPresenter> presenter;
  std::unique_ptr<World> world;
  std::unique_ptr<HeadlessRunner> run;

  PreferenceStore& Store() { return *store; }

  explicit AdSession(const Units& units, const GameState* saved = nullptr) {
    store.emplace(folder.Path());
    store->SetInt(TUTORIAL_TIPS_KEY, 1);
    store->SetInt(std::string(xol::ConsentDialogController::CONSENT_KEY), 1);
    if (saved) store->SetString(GameController::STATE_KEY, *GameController::SerializeState(*saved));
    const std::string config = (folder.Path() / "ads.json").string();
    std::ofstream(config) << "{\"AdMediator_settings\": {\"adMobAppId\": \"test/app/cardgame\"},"
                          << "\"AdMediator_game_banner\": {\"intervalSeconds\": 0, \"adUnits\": ["
                          << "{\"provider\": \"AdMob\", \"type\": \"banner\", \"adUnitId\": \"test/banner/nofill,latency=5\"},"
                          << "{\"provider\": \"AdMob\", \"type\": \"banner\", \"adUnitId\": \"test/banner/latency=5\"}]},"
                          << "\"AdMediator_turn_end\": " << Slot("interstitial", units.turnEnd) << ","
                          << "\"AdMediator_leave_game\": " << Slot("interstitial", units.leaveGame) << ","
                          << "\"AdMediator_joker\": " << Slot("rewarded", units.joker) << "}";
    ads::AdMediator::ResetForTests();
    remote::RemoteConfig::ResetForTests();
    sdk::TestAdNetwork::Settings settings;
    settings.defaultLatencyMs = 5;
    network = sdk::TestAdNetwork::Create(settings);
    world = std::make_unique<World>();
    world->SetWindowSize({1280, 800});
    run = std::make_unique<HeadlessRunner>(*world);
    ads::Dispatcher::Create(*world);
    presenter = std::make_shared<ThreadCheckingPresenter>(MakeAdOverlay(*world));
    network->SetPresenter(presenter);
    sdk::MobileAds::SetBackend(network);
    Services services{.preferences = *store};
    services.addresses.remoteConfig = config;
    RegisterScreens(*world, std::move(services));
  }
  ~AdSession() {
    network->SetPresenter(nullptr);
    network->WaitIdle();
    ads::AdMediator::ResetForTests();
    network->Shutdown();
    sdk::MobileAds::SetBackend(nullptr);
    run.reset();
    world.reset();
    remote::RemoteConfig::ResetForTests();
    store.reset();
  }

  // Frames of a sixtieth of a second, the network working in real time beside them; paced: each
  // frame takes its sixtieth of real time too, as in the program's window.
  bool RunUntil(const std::function<bool()>& condition, float seconds = 10, bool paced = false) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      run->Step();
      std::this_thread::sleep_for(paced ? std::chrono::microseconds(16667) : std::chrono::microseconds(1000));
    }
    return true;
  }
  void RunFor(float gameSeconds) {
    const double end = world->Time().realTime + gameSeconds;
    RunUntil([&] { return world->Time().realTime >= end; }, gameSeconds * 20 + 5);
  }
  int Count(const std::string& start) const {
    int n = 0;
    for (const auto& e : log.Entries())
      if (e.text.rfind(start, 0) == 0) ++n;
    return n;
  }
  int Screen() const { return world->GetScreens().Current(); }
  // What the network was asked to load has loaded (or failed).
  void Loaded() {
    network->WaitIdle();
    run->Step(2);
  }
  GameController& Driver() { return *GameDriver(*world); }
  GameState& State() { return Driver().gameState; }
  void Tap(const CardPtr& card) { run->TapObject(Driver().cardElements.at(card->id)->Object()); }
  void Tap(PileController& pile) { run->TapObject(pile.Object()); }
  void Click(const std::string& name) {
    GameObject* o = world->Find(name);
    ASSERT_NE(o, nullptr) << name;
    run->TapObject(*o);
  }
  bool AdUp() const {
    const GameObject* full = world->Find("adFullScreen");
    return full && full->ActiveSelf();
  }
  // Into the game screen, with the table dealt and the ads configured.
  void EnterGame() {
    // The configuration comes once per run; a game entered after it also gets a banner.
    const bool configured = Count("Init mediator for rewarded video") > 0;
    world->GetScreens().Open(screens::GAME);
    ASSERT_TRUE(RunUntil([&] { return GameDriver(*world) && !Driver().cardElements.empty(); }));
    ASSERT_TRUE(RunUntil([&] { return Count("Init mediator for rewarded video") > 0; }));
    if (configured) {
      ASSERT_TRUE(RunUntil([&] { return Count("AdMob banner loaded") > 0; }));
    }
    // The table takes moves once its cards are dealt.
    ASSERT_TRUE(RunUntil([&] { return !Driver().Dealing(); }));
  }
  // A hand card on a help pile, and the computer round to its end (closing any interstitial).
  void EndTurn() {
    Tap(State().players[0].handCards.back());
    Tap(*Driver().players[0]->helpPile_0);
    ASSERT_TRUE(RunUntil([&] {
      if (AdUp()) Click("adClose");
      return GameDriver(*world) && !Driver().AiRoundRunning();
    }, 30));
  }
};

bool OffMainThreadReported(const AdSession& s) { return s.Count("The ad overlay was asked to") > 0; }
}  // namespace

TEST(GameAds, ASessionOfTwoGamesKeepsTheAdsOnTheMainThreadAndLeavesThroughTheInterstitial) {
  GameState gs = SmallTable();
  AdSession s(Units{}, &gs);
  for (int game = 1; game <= 2; ++game) {
    SCOPED_TRACE("game " + std::to_string(game));
    s.EnterGame();
    s.EndTurn();
    s.Loaded();
    s.EndTurn();  // the first turn's end loaded the interstitials: this one shows
    EXPECT_GE(s.Count("turn_end: show interstitial"), game);
    s.Loaded();
    s.Click("menuButton");
    ASSERT_TRUE(s.RunUntil([&] { return s.AdUp(); }));
    s.Click("adClose");
    ASSERT_TRUE(s.RunUntil([&] { return s.Screen() == screens::MAIN_MENU; }));
    EXPECT_EQ(s.Count("Interstitial closed"), game);
  }
  s.RunFor(0.5f);
  EXPECT_EQ(s.presenter->offMainThread, 0) << "the network's thread reached the overlay";
  EXPECT_FALSE(OffMainThreadReported(s));
}

TEST(GameAds, ALeaveWhoseInterstitialFailsToShowOpensTheMenuAtOnce) {
  GameState gs = SmallTable();
  Units units;
  units.leaveGame = "test/interstitial/failshow";
  AdSession s(units, &gs);
  s.EnterGame();
  ads::AdMediator::FetchAsyncInterstitials();
  ASSERT_TRUE(s.RunUntil([&] { return s.Count("AdMob interstitial loaded") >= 2; }));
  s.Click("menuButton");
  EXPECT_EQ(s.Count("leave_game: show interstitial"), 1);
  EXPECT_TRUE(s.RunUntil([&] { return s.Screen() == screens::MAIN_MENU; }, 3)) << "no second tap on Menu";
  EXPECT_EQ(s.Count("Interstitial closed"), 1);
}

TEST(GameAds, AJokerRewardThatArrivesAfterTheGameScreenIsGoneIsDropped) {
  // Left with Menu, with the back key, during the video, and with the reward arriving while the
  // table still shows.
  enum class Leave { Menu, BackKey, DuringTheVideo, Stay };
  for (const Leave leave : {Leave::Menu, Leave::BackKey, Leave::DuringTheVideo, Leave::Stay}) {
    SCOPED_TRACE(static_cast<int>(leave));
    GameState gs = SmallTable();
    Units units;
    units.joker = "test/rewarded/countdown=0,latency=100";
    units.leaveGame = "test/interstitial/nofill";
    AdSession s(units, &gs);
    s.EnterGame();
    ads::AdMediator::FetchAsyncRewardedVideo(0);  // the joker button asks only once a minute
    ASSERT_TRUE(s.RunUntil([] { return ads::AdMediator::IsRewardedVideoLoaded(0); }));
    s.Driver().ShowJokerRewardVideo();
    ASSERT_TRUE(s.RunUntil([&] { return s.AdUp(); }));
    if (leave == Leave::DuringTheVideo) {
      s.run->PressKey(Key::Escape);  // the video takes the back key and closes unpaid
      s.run->PressKey(Key::Escape);  // this one leaves the table
      ASSERT_TRUE(s.RunUntil([&] { return s.Screen() == screens::MAIN_MENU; }));
      s.RunFor(0.5f);
      EXPECT_EQ(s.Count("Give joker"), 0);
      continue;
    }
    s.Click("adClose");  // watched to its end: the reward comes a little later
    switch (leave) {
      case Leave::Menu: s.Click("menuButton"); break;
      case Leave::BackKey: s.run->PressKey(Key::Escape); break;
      case Leave::DuringTheVideo:
      case Leave::Stay: break;
    }
    if (leave == Leave::Stay) {
      ASSERT_TRUE(s.RunUntil([&] { return s.State().players[0].handCards.size() == 6; }));
      EXPECT_EQ(s.State().players[0].handCards.back()->value, 0);
      continue;
    }
    ASSERT_TRUE(s.RunUntil([&] { return s.Screen() == screens::MAIN_MENU; }));
    EXPECT_TRUE(s.RunUntil([&] { return s.Count("The joker reward came after the game screen had closed") == 1; }));
    EXPECT_EQ(s.Count("Give joker"), 0);
  }
}

TEST(GameAds, TheWholeJokerFlowByTouchPutsAJokerInTheHandAndInTheSavedGame) {
  // The network's own pace: the reward comes a tenth of a second after Close, while the reward
  // dialog, whose shrinking stood still during the video, is still on its way out.
  GameState gs = SmallTable();
  Units units;
  units.joker = "test/rewarded/countdown=0,latency=100";
  AdSession s(units, &gs);
  s.EnterGame();
  GameObject* button = s.world->Find("jokerButton");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(s.RunUntil([&] { return button->LossyScale().y > 0.99f; })) << "the joker button never showed";
  s.Click("jokerButton");
  GameObject* dialog = s.world->Find("jokerRewardDialog");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(s.RunUntil([&] { return dialog->LocalScale().x > 0.99f; }));
  s.Click("jokerRewardOk");
  ASSERT_TRUE(s.RunUntil([&] { return s.AdUp(); }));
  s.Click("adClose");
  EXPECT_TRUE(s.RunUntil([&] { return s.State().players[0].handCards.size() == 6; }, 3, true)) << "no joker in the hand";
  EXPECT_EQ(s.Count("Give joker"), 1);
  ASSERT_EQ(s.State().players[0].handCards.size(), 6u);
  EXPECT_EQ(s.State().players[0].handCards.back()->value, 0);
  const auto stored = GameController::Deserialize(s.Store().GetString(GameController::STATE_KEY, ""));
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->players[0].handCards.size(), 6u) << "the saved game has no joker";
  EXPECT_EQ(stored->players[0].handCards.back()->value, 0);
  EXPECT_EQ(stored->players[0].handCards.back()->id, s.State().players[0].handCards.back()->id);
}
