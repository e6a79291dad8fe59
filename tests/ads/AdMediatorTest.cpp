/*
 * Drives the ad front against a test ad network and checks it mainly by its log. A test writes a
 * configuration, adds a front, lets the fetch end and then uses AdMediator's static calls, which
 * find their slots by index or by name. The network reports from its own thread while closed
 * actions and rewards come with a frame, so the tests first wait for the network and then step the
 * world. The log is cleared before the part under test, so that the expected lines can be compared
 * whole.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AdsFixtures.h"
#include "ads/AdMediator.h"
#include "ads/remote/RemoteConfig.h"

using namespace runtime;
using xol::AdMediator::AdMediator;
using xol::AdMediator::sdk::AdapterState;
using xol::AdMediator::sdk::TestAdNetwork;
using Json = nlohmann::json;
using Lines = std::vector<std::string>;
using Action = std::function<void()>;

namespace {

// The test network reads a unit's format and behaviour from its id: the tests below expect the
// "nofill" units to fail their load and the "doublereward" unit to report its reward twice.
const std::string APP_ID = "test/app~0001";
const std::string BANNER_FAILING = "test/banner/nofill";
const std::string BANNER = "test/banner";
const std::string TURN_END = "test/interstitial";
const std::string LEAVE_GAME = "test/interstitial/nofill";
const std::string JOKER = "test/rewarded/doublereward";

// The units keep the order of the list, and a chain tries them in that order. The provider can be
// changed to give a slot units that no network serves.
Json Stack(float interval, const std::vector<std::string>& units, const char* provider = "AdMob") {
  Json list = Json::array();
  // Each inner pair begins with a string, so the JSON library makes an object of the three pairs,
  // not an array of arrays.
  for (const std::string& id : units) list.push_back({{"provider", provider}, {"type", "unit"}, {"adUnitId", id}});
  return {{"intervalSeconds", interval}, {"adUnits", list}};
}

// The configuration the game screen's slots expect, as the maker writes it.
Json GameConfig() {
  // A slot's key is "AdMediator_" and the slot's name. Of the slots here only turn_end has an
  // interval, 30 seconds; tests that must show it at once replace its stack with one of interval
  // 0.
  return {{"AdMediator_settings", {{"adMobAppId", APP_ID}}},
          {"AdMediator_game_banner", Stack(0, {BANNER_FAILING, BANNER})},
          {"AdMediator_turn_end", Stack(30, {TURN_END})},
          {"AdMediator_leave_game", Stack(0, {LEAVE_GAME})},
          {"AdMediator_joker", Stack(0, {JOKER})}};
}

// A process with the ad configuration in a local file and a screen that carries the front, as
// the game screen sets it up.
struct Front : AdsWorld {
  // Declared before remoteConfig, whose initialiser takes a path inside this folder: members are
  // made in the order of their declaration.
  TempFolder folder;
  // Where the fronts of this process fetch the configuration; the cache lives in memory.
  remote::RemoteConfig::Source remoteConfig{(folder / "ads.json").string(), {}};

  // The file is written before there is a front, so a test can still point remoteConfig.url
  // elsewhere between making this object and adding one.
  explicit Front(const Json& config = GameConfig(), TestAdNetwork::Settings settings = Fast()) : AdsWorld(std::move(settings)) {
    WriteText(folder / "ads.json", config.dump());
  }
  // Indexes in the routing calls count into these lists: interstitial 0 is turn_end and 1 is
  // leave_game, video 0 is joker. An empty banner name means the front has no banner slot.
  AdMediator& AddFront(const char* objectName = "adMediator", std::string banner = "game_banner") {
    auto& front = world->CreateObject(objectName).AddComponent<AdMediator>(remoteConfig);
    front.interstitials = {"turn_end", "leave_game"};
    front.rewardedVideos = {"joker"};
    front.banner = std::move(banner);
    return front;
  }
  // The fetch has ended one way or the other and the ad networks' answers are in.
  void Start() {
    // The end of the fetch is looked for in the log, so the log must not be cleared between the
    // fetch and this call. A failed ASSERT leaves only this function; the test that called it goes
    // on.
    ASSERT_TRUE(RunUntil([&] { return Logged("Remote config fetched") || Logged("Remote config fetch failed"); }));
    Settle();
  }
  // The lines of the start that come in a fixed order: the adapters' states come from the network's thread.
  Lines OrderedLines() const {
    Lines lines = Texts();
    // rfind with position 0 can match only at the very beginning, which makes it a test for the
    // prefix.
    std::erase_if(lines, [](const std::string& l) { return l.rfind("Adapter: ", 0) == 0; });
    return lines;
  }
};

}  // namespace

TEST(AdMediatorStart, TheFrontFetchesOnceStartsTheNetworksAndBuildsEverySlot) {
  TestAdNetwork::Settings settings = AdsWorld::Fast();
  settings.adapterStates = {{"FirstAdapter", AdapterState::NotReady}, {"SecondAdapter", AdapterState::Ready}};
  Front f(GameConfig(), settings);
  f.AddFront();
  f.Start();

  // The whole start in order: fetch, network, then the slots as banner, interstitials in the order
  // of their list, and videos. A change to the building order shows up here.
  EXPECT_EQ(f.OrderedLines(), (Lines{"Fetching remote config", "Remote config fetched", "AdMob: initialize for app " + Masked(APP_ID),
                                     "Init mediator for banner: game_banner", "Init mediator for interstitial: turn_end",
                                     "Init AdMob interstitial " + Masked(TURN_END), "Init mediator for interstitial: leave_game",
                                     "Init AdMob interstitial " + Masked(LEAVE_GAME), "Init mediator for rewarded video: joker"}));
  // Checked apart from the ordered lines, because these two come from the network's thread and may
  // fall anywhere among them.
  EXPECT_EQ(f.LinesStartingWith("Adapter: "), (Lines{"Adapter: FirstAdapter not ready.", "Adapter: SecondAdapter is initialized."}));
  EXPECT_TRUE(f.network->SecondNetworkConsent());
  EXPECT_TRUE(f.network->SecondNetworkInitialized());
  EXPECT_EQ(f.network->ThirdNetworkMetaData(), (std::map<std::string, bool>{{"gdpr.consent", true}, {"privacy.consent", true}}));
  ExpectNoUnitIdInClear(f.Texts());
}

TEST(AdMediatorStart, TheGamesSequenceGetsABannerAndSkipsEarlyInterstitials) {
  Front f;
  f.AddFront();
  f.Start();

  // Entering a game.
  AdMediator::LoadBanner();
  // The frames run from here on stay well within turn_end's 30 seconds, so both its fetch and its
  // show are skipped below, while leave_game with interval 0 goes on to load.
  AdMediator::ResetShowTime();
  f.Settle();
  f.Settle();  // the failing banner's successor is asked for on the main thread, a frame later
  f.log.Clear();
  // The human player's turn begins.
  AdMediator::FetchAsyncInterstitials();
  f.Settle();
  AdMediator::ShowBanner();
  // The banner shown is the second of the stack, since the first did not fill. The failed load of
  // leave_game is logged before "Show banner" because Settle lets the network answer first.
  EXPECT_EQ(f.OrderedLines(), (Lines{"Fetch interstitial for: turn_end", "turn_end: Skip loading interstitial because of short interval",
                                     "Fetch interstitial for: leave_game", "leave_game: loading insteristial(s)",
                                     "AdMob loading interstitial: " + Masked(LEAVE_GAME),
                                     "AdMob failed to load interstitial: " + Masked(LEAVE_GAME) + " No fill", "Show banner",
                                     "Show AdMob banner: " + Masked(BANNER)}));

  // The turn ends, then the player leaves the game: neither slot has an ad to show.
  f.log.Clear();
  int ran = 0;
  AdMediator::HideBanner();
  // Refused for the interval, whereas the show of leave_game below is refused because its unit
  // never filled; the log tells the two reasons apart.
  EXPECT_FALSE(AdMediator::ShowInterstitial(0, false, nullptr));
  AdMediator::DestroyBanner();
  EXPECT_FALSE(AdMediator::ShowInterstitial(1, false, [&] { ++ran; }));
  // A closed action would arrive with a later frame, so frames have to pass before ran can prove
  // that the action of an ad that was not shown is dropped.
  f.run->Step(5);
  EXPECT_EQ(ran, 0);
  // "Hide banner" comes twice: once from HideBanner and once from DestroyBanner, which hides
  // before it destroys. The banner that failed to load is destroyed as well.
  EXPECT_EQ(f.Texts(), (Lines{"Hide banner", "turn_end: Skip show interstitial because of short interval", "No interstitials shown for turn_end",
                              "Hide banner", "Destroy AdMob banner: " + Masked(BANNER_FAILING), "Destroy AdMob banner: " + Masked(BANNER),
                              "AdMob interstitial not loaded: " + Masked(LEAVE_GAME), "No interstitials shown for leave_game"}));
  ExpectNoUnitIdInClear(f.Texts());
}

TEST(AdMediatorRouting, AnInterstitialsClosedActionRunsOnTheMainThreadAtTheNextFrame) {
  Json config = GameConfig();
  // With the usual 30 seconds the show could be skipped as too early; 0 leaves the interval out of
  // this test.
  config["AdMediator_turn_end"] = Stack(0, {TURN_END});
  // With these settings a shown ad stays open until CloseShownAd, which lets the test look at the
  // time before, at and after the closing.
  Front f(config, AdsWorld::ClosedByTheTest());
  f.AddFront();
  f.Start();
  AdMediator::FetchAsyncInterstitial(0);
  f.Settle();

  f.log.Clear();
  ASSERT_TRUE(AdMediator::ShowInterstitial(0, false, nullptr));
  f.Settle();
  ASSERT_TRUE(f.network->CloseShownAd(false));
  // WaitIdle takes in the network's report without running a frame. Settle would not do here, as
  // the action could then have run before the check.
  f.network->WaitIdle();
  EXPECT_EQ(f.Texts(), (Lines{"AdMob show interstitial: " + Masked(TURN_END), "turn_end: show interstitial", "AdMob ad closed: " + Masked(TURN_END)}))
      << "closed, but the stand-by action waits for the frame";
  f.run->Step();
  EXPECT_EQ(f.Texts().back(), "Dummy closed action");

  // The second round fetches a new ad and names the slot instead of giving its index, so both
  // forms of the calls are covered.
  AdMediator::FetchAsyncInterstitial("turn_end");
  f.Settle();
  int ran = 0;
  std::thread::id ranOn;
  ASSERT_TRUE(AdMediator::ShowInterstitial("turn_end", false, [&] {
    ++ran;
    // The test's own thread steps the frames and so is the main thread. An action called straight
    // from the network's report would record another id.
    ranOn = std::this_thread::get_id();
  }));
  f.Settle();
  EXPECT_EQ(ran, 0) << "not before the ad is closed";
  ASSERT_TRUE(f.network->CloseShownAd(false));
  f.network->WaitIdle();
  EXPECT_EQ(ran, 0);
  f.run->Step();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  // Further frames show that the action was taken off the queue when it ran and does not come
  // again.
  f.run->Step(3);
  EXPECT_EQ(ran, 1);
}

TEST(AdMediatorRouting, AJokerVideoRewardedTwiceByTheNetworkCallsTheGameOnce) {
  Front f;
  f.AddFront();
  f.Start();
  EXPECT_FALSE(AdMediator::IsRewardedVideoLoaded(0));
  AdMediator::FetchAsyncRewardedVideo(0);
  f.Settle();
  ASSERT_TRUE(AdMediator::IsRewardedVideoLoaded(0));
  // Index 5 lies beyond the single video slot; the answer is a plain false, not an exception.
  EXPECT_FALSE(AdMediator::IsRewardedVideoLoaded(5));

  int rewards = 0;
  f.log.Clear();
  ASSERT_TRUE(AdMediator::ShowRewardedVideo(0, [&] { ++rewards; }));
  f.network->WaitIdle();
  // Proves that the network did report twice; without this the single reward below would say
  // nothing about repeated reports.
  EXPECT_EQ(f.Count("AdMob ad rewarded: " + Masked(JOKER)), 2);
  EXPECT_EQ(rewards, 0) << "never inside the report";
  // More than one frame, so that a second reward put off to a later frame would be counted too.
  f.run->Step(3);
  EXPECT_EQ(rewards, 1);
  EXPECT_FALSE(AdMediator::IsRewardedVideoLoaded(0)) << "a closed video is used up";

  f.log.Clear();
  // Nothing was fetched since the last show, so this is refused and its callback is dropped:
  // rewards stays at 1 after Settle.
  EXPECT_FALSE(AdMediator::ShowRewardedVideo("joker", [&] { ++rewards; }));
  f.Settle();
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(f.Texts(), (Lines{"AdMob rewarded video not loaded: " + Masked(JOKER), "No rewarded video shown for joker"}));
  ExpectNoUnitIdInClear(f.Texts());
}

TEST(AdMediatorRouting, DestroyAdsReleasesBannersAndInterstitialsButNotVideos) {
  Json config = GameConfig();
  // Interval 0 lets turn_end load its ad, so that there is an interstitial to release.
  config["AdMediator_turn_end"] = Stack(0, {TURN_END});
  Front f(config);
  AdMediator& front = f.AddFront();
  f.Start();
  AdMediator::FetchAsyncInterstitials();
  AdMediator::FetchAsyncRewardedVideo(0);
  f.Settle();

  f.log.Clear();
  front.DestroyAds();
  // Both banners are destroyed although LoadBanner was not called here. For interstitials only
  // turn_end has a line; the unit of leave_game did not fill.
  EXPECT_EQ(f.Texts(), (Lines{"Destroy ads", "Hide banner", "Destroy AdMob banner: " + Masked(BANNER_FAILING),
                              "Destroy AdMob banner: " + Masked(BANNER), "Destroy AdMob interstitial " + Masked(TURN_END)}));
  // Refused even when forced, so it is the missing ad and not the interval that stops it.
  EXPECT_FALSE(AdMediator::ShowInterstitial(0, true, nullptr));
  EXPECT_TRUE(AdMediator::IsRewardedVideoLoaded(0));
}

// The stacks of all four slots are still in the configuration: the missing settings alone keep the
// slots from being built.
TEST(AdMediatorStart, WithoutSettingsNoNetworkStartsAndNothingIsServed) {
  Json config = GameConfig();
  config.erase("AdMediator_settings");
  Front f(config);
  f.AddFront();
  f.Start();
  EXPECT_EQ(f.Texts(), (Lines{"Fetching remote config", "Remote config fetched", "No mediator settings fetched"}));
  EXPECT_TRUE(f.network->ThirdNetworkMetaData().empty());

  f.log.Clear();
  EXPECT_FALSE(AdMediator::ShowInterstitial(0, false, nullptr));
  // The front still knows the name behind index 0, hence a line about a missing mediator and not
  // one about a bad index.
  EXPECT_EQ(f.Texts(), (Lines{"No Mediator intialized for: turn_end"}));
}

// Slots are built as banner, turn_end, leave_game, joker, and a value that cannot be read ends the
// building there. A bad leave_game therefore leaves the banner and turn_end built and keeps joker
// from its turn, though joker's own value is good.
TEST(AdMediatorStart, AnUnreadableValueStopsTheBuildingWhereItIsMet) {
  struct Case {
    const char* key;
    Json value;
    Lines built;
  };
  // Some values are text that is not complete JSON; others can be parsed but hold the wrong type,
  // such as the number 17 for the app id or the text "60" for the interval.
  const Case cases[] = {
      {"AdMediator_settings", "{\"adMobAppId\": ", {}},
      {"AdMediator_settings", {{"adMobAppId", 17}}, {}},
      {"AdMediator_game_banner", "{broken", {}},
      {"AdMediator_turn_end", "[]", {"Init mediator for banner: game_banner"}},
      {"AdMediator_leave_game", {{"intervalSeconds", "60"}},
       {"Init mediator for banner: game_banner", "Init mediator for interstitial: turn_end"}},
      {"AdMediator_joker", {{"adUnits", {{{"adUnitId", false}}}}},
       {"Init mediator for banner: game_banner", "Init mediator for interstitial: turn_end", "Init mediator for interstitial: leave_game"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Json config = GameConfig();
    config[c.key] = c.value;
    Front f(config);
    f.AddFront();
    f.Start();
    EXPECT_EQ(f.LinesStartingWith("Init mediator for "), c.built);
    int errors = 0;
    // The comparison counts as 1 or 0, so this adds up the entries logged as errors.
    for (const LogEntry& e : f.log.Entries()) errors += e.level == LogLevel::Error;
    EXPECT_EQ(errors, 1) << "one line for the reading error";
    // joker is the last slot to be built, so it is missing in each of the cases, whichever value
    // was bad.
    EXPECT_FALSE(AdMediator::ShowRewardedVideo(0, nullptr));
  }
}

// A missing key, unlike an unreadable value, costs just its own slot: the building goes on with
// the next one.
TEST(AdMediatorStart, ASlotWithoutAStackLogsItsKeyAndTheOtherSlotsAreBuilt) {
  struct Case {
    const char* key;
    Lines lines;
  };
  // Each case expects two lines, first the key that was looked up and then the slot left without
  // settings.
  const Case cases[] = {
      {"AdMediator_game_banner", {"No remote config for mediation: AdMediator_game_banner", "No settings found for banner: game_banner"}},
      {"AdMediator_leave_game",
       {"No remote config for mediation: AdMediator_leave_game", "No settings found for interstitial video: leave_game"}},
      {"AdMediator_joker", {"No remote config for mediation: AdMediator_joker", "No settings found for rewarded video: joker"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Json config = GameConfig();
    config.erase(c.key);
    Front f(config);
    f.AddFront();
    f.Start();
    const Lines lines = f.Texts();
    // In this order; the network's thread may log between them.
    const auto first = std::find(lines.begin(), lines.end(), c.lines[0]);
    ASSERT_NE(first, lines.end()) << c.lines[0];
    // The search begins one past the first line, so the second is found only if it was logged
    // later.
    EXPECT_NE(std::find(first + 1, lines.end(), c.lines[1]), lines.end()) << c.lines[1] << " after " << c.lines[0];
    // Four slots less the one whose key was erased.
    EXPECT_EQ(f.LinesStartingWith("Init mediator for ").size(), 3u);
    EXPECT_EQ(f.LinesStartingWith("No settings found for ").size(), 1u);
  }

  Front noBanner;
  // The configuration still has a stack for game_banner. The empty name alone leaves the slot out,
  // and without a "No ..." line, since nothing was asked for.
  noBanner.AddFront("adMediator", "");
  noBanner.Start();
  EXPECT_TRUE(noBanner.LinesStartingWith("No ").empty()) << "no banner slot, no line";
  EXPECT_EQ(noBanner.LinesStartingWith("Init mediator for ").size(), 3u);
}

TEST(AdMediatorStart, UnitsOfOtherProvidersGiveASlotWithNothingToShow) {
  Json config = GameConfig();
  // The provider differs from "AdMob" only in its case, and that is enough for the unit to be left
  // out.
  config["AdMediator_turn_end"] = Stack(0, {TURN_END}, "admob");
  Front f(config);
  f.AddFront();
  f.Start();
  AdMediator::FetchAsyncInterstitial(0);
  f.Settle();
  f.log.Clear();
  EXPECT_FALSE(AdMediator::ShowInterstitial(0, true, nullptr));
  // The slot itself exists, or the line would be "No Mediator intialized for: turn_end"; it just
  // holds no ad units.
  EXPECT_EQ(f.Texts(), (Lines{"No interstitials shown for turn_end"}));
}

TEST(AdMediatorStart, TwoFrontsAndLaterWorldsShareOneFetch) {
  // A server instead of the file, because it counts the requests.
  ConfigServer server(GameConfig().dump());
  auto f = std::make_unique<Front>();
  f->remoteConfig.url = server.Url();
  f->world->GetScreens().Register(1, [](World&) {});
  // The first front starts out as the child of another object, so the check below shows that it
  // makes itself a root.
  GameObject& holder = f->world->CreateObject("screenRoot");
  AdMediator& first = f->world->CreateObject("adMediator", &holder).AddComponent<AdMediator>(f->remoteConfig);
  first.rewardedVideos = {"joker"};
  // Its video list differs from the first front's, so the log line of an index call later tells
  // whose list was read.
  f->AddFront("secondFront").rewardedVideos = {"other"};
  EXPECT_EQ(AdMediator::Instance(), &first);
  EXPECT_EQ(first.Object().Parent(), nullptr) << "only a root can outlive its screen";
  f->Start();
  EXPECT_EQ(server.requests, 1);
  EXPECT_EQ(f->Count("Fetching remote config"), 1);

  f->world->GetScreens().Open(1);
  // The change of screen takes effect while the world steps. The first front lives through it and
  // the second goes with the old screen.
  f->run->Step();
  EXPECT_EQ(AdMediator::Instance(), &first);
  EXPECT_EQ(f->world->Find("secondFront"), nullptr);
  EXPECT_EQ(f->Count("OnDestroy"), 0) << "the inert second front ended silently";
  f->log.Clear();
  AdMediator::FetchAsyncRewardedVideo(0);
  f->Settle();
  // Index 0 gives "joker"; had the second front's list been read, it would be "other".
  EXPECT_EQ(f->Texts().at(0), "Fetch rewarded video for: joker") << "index calls read the first front's names";
  EXPECT_TRUE(AdMediator::IsRewardedVideoLoaded(0));

  // A later world makes its own front, which neither fetches nor builds again.
  f->NewWorld();
  f->log.Clear();
  AdMediator& later = f->world->CreateObject("adMediator").AddComponent<AdMediator>(f->remoteConfig);
  later.rewardedVideos = {"joker"};
  f->run->Step(5);
  EXPECT_EQ(AdMediator::Instance(), &later);
  EXPECT_TRUE(AdMediator::Initialized());
  EXPECT_EQ(server.requests, 1);
  EXPECT_FALSE(f->Logged("Fetching remote config"));
  // Nothing was fetched in this world: the video loaded in the earlier one is still there, so the
  // mediators and their ads outlive both front and world.
  EXPECT_TRUE(AdMediator::IsRewardedVideoLoaded(0));
}

TEST(AdMediatorStart, AFailedFetchLeavesTheRunWithoutAds) {
  ConfigServer server;
  server.Answer(404, "{}");
  Front f;
  f.remoteConfig.url = server.Url();
  f.AddFront();
  f.Start();
  // No "AdMob: initialize" and no "Init mediator" line: after a failed fetch neither the network
  // nor a slot is started.
  EXPECT_EQ(f.Texts(), (Lines{"Fetching remote config", "Remote config fetch failed",
                              "The remote configuration request failed: HTTP/1.1 404 Not Found"}));
  EXPECT_FALSE(f.network->SecondNetworkConsent() && !f.network->ThirdNetworkMetaData().empty());
  EXPECT_FALSE(AdMediator::ShowRewardedVideo(0, nullptr));
}

TEST(AdMediatorStart, TheShippedTestConfigurationServesEverySlotOfTheGameScreen) {
  Front f;
  // The path is used twice, by the front as its source and by ReadText below, so the same file is
  // both served and checked unit by unit.
  f.remoteConfig.url = CARDGAME_ADS_TEST_CONFIG;
  f.AddFront();
  f.Start();
  EXPECT_EQ(f.LinesStartingWith("Init mediator for "),
            (Lines{"Init mediator for banner: game_banner", "Init mediator for interstitial: turn_end",
                   "Init mediator for interstitial: leave_game", "Init mediator for rewarded video: joker"}));

  // Every unit id is one the test network understands, of the kind its slot needs.
  const Json config = Json::parse(ReadText(CARDGAME_ADS_TEST_CONFIG));
  // Lists the four slots of the game screen by hand. A slot added to the screen needs its key here
  // and in the shipped file.
  const std::map<std::string, xol::AdMediator::sdk::AdFormat> kinds = {
      {"AdMediator_game_banner", xol::AdMediator::sdk::AdFormat::Banner},
      {"AdMediator_turn_end", xol::AdMediator::sdk::AdFormat::Interstitial},
      {"AdMediator_leave_game", xol::AdMediator::sdk::AdFormat::Interstitial},
      {"AdMediator_joker", xol::AdMediator::sdk::AdFormat::Rewarded}};
  for (const auto& [key, kind] : kinds) {
    ASSERT_TRUE(config.contains(key)) << key;
    for (const Json& unit : config.at(key).at("adUnits")) {
      const auto behaviour = xol::AdMediator::sdk::TestUnitBehaviour::Parse(unit.at("adUnitId").get<std::string>());
      // An empty error means that the id was understood; the unit is printed when a check fails,
      // to find it in the file.
      EXPECT_EQ(behaviour.error, "") << unit;
      EXPECT_EQ(behaviour.kind, kind) << unit;
    }
  }

  // The chains reach a unit that fills.
  AdMediator::LoadBanner();
  AdMediator::FetchAsyncRewardedVideo(0);
  // Waits for the result instead of settling a fixed number of times, as a chain may pass several
  // units that do not fill, each taking another turn of network and frame.
  EXPECT_TRUE(f.RunUntil([&] { return AdMediator::IsRewardedVideoLoaded(0) && !f.LinesStartingWith("AdMob banner loaded: ").empty(); }));
  f.log.Clear();
  AdMediator::ShowBanner();
  EXPECT_EQ(f.LinesStartingWith("Show AdMob banner: ").size(), 1u);
  ExpectNoUnitIdInClear(f.Texts());
}

// --- before the configuration has arrived ---

namespace {

// One routing call; the answer of those that give one.
struct Call {
  const char* what;
  // nullopt marks a call that returns nothing, so that the check on the answer can be left out for
  // it. The action is handed to every entry, and those without a callback ignore it.
  std::function<std::optional<bool>(Action)> call;
  Lines withFront;
  Lines withoutFront;
};

// The banner calls log the same with and without a front. Index calls need the front's lists: with
// a front they name the slot or the bad index, without one they do nothing and log nothing.
const Call CALLS[] = {
    {"LoadBanner", [](Action) { AdMediator::LoadBanner(); return std::nullopt; }, {"Request banners"}, {"Request banners"}},
    {"ShowBanner", [](Action) { AdMediator::ShowBanner(); return std::nullopt; },
     {"Show banner", "Show banner failed: No banners loaded"}, {"Show banner", "Show banner failed: No banners loaded"}},
    {"HideBanner", [](Action) { AdMediator::HideBanner(); return std::nullopt; }, {}, {}},
    {"DestroyBanner", [](Action) { AdMediator::DestroyBanner(); return std::nullopt; }, {"Hide banner"}, {"Hide banner"}},
    {"ResetShowTime", [](Action) { AdMediator::ResetShowTime(); return std::nullopt; }, {}, {}},
    {"ResetShowTime(name)", [](Action) { AdMediator::ResetShowTime("nope"); AdMediator::ResetShowTime(""); return std::nullopt; }, {}, {}},
    {"FetchAsyncInterstitials", [](Action) { AdMediator::FetchAsyncInterstitials(); return std::nullopt; },
     {"Fetch interstitial for: turn_end", "No interstitial mediator initialized: turn_end",
      "Fetch interstitial for: leave_game", "No interstitial mediator initialized: leave_game"},
     {}},
    {"ShowInterstitial(0)", [](Action a) { return AdMediator::ShowInterstitial(0, false, a); },
     {"No Mediator intialized for: turn_end"}, {}},
    {"ShowInterstitial(0) without an action", [](Action) { return AdMediator::ShowInterstitial(0, false, nullptr); },
     {"No Mediator intialized for: turn_end"}, {}},
    {"ShowInterstitial(1) forced", [](Action a) { return AdMediator::ShowInterstitial(1, true, a); },
     {"No Mediator intialized for: leave_game"}, {}},
    {"FetchAsyncRewardedVideo(0)", [](Action) { AdMediator::FetchAsyncRewardedVideo(0); return std::nullopt; },
     {"Fetch rewarded video for: joker", "No mediator for rewarded video initialized: joker"}, {}},
    {"IsRewardedVideoLoaded(0)", [](Action) { return AdMediator::IsRewardedVideoLoaded(0); }, {}, {}},
    {"ShowRewardedVideo(0)", [](Action a) { return AdMediator::ShowRewardedVideo(0, a); },
     {"No RewardedMediator intialized for: joker"}, {}},
    // Indexes beyond the slot lists: the game never passes them, but a slip must not throw.
    {"ShowInterstitial(2)", [](Action a) { return AdMediator::ShowInterstitial(2, false, a); },
     {"No interstitial slot at index 2"}, {}},
    {"ShowInterstitial(-1)", [](Action a) { return AdMediator::ShowInterstitial(-1, true, a); },
     {"No interstitial slot at index -1"}, {}},
    {"FetchAsyncInterstitial(7)", [](Action) { AdMediator::FetchAsyncInterstitial(7); return std::nullopt; },
     {"No interstitial slot at index 7"}, {}},
    {"FetchAsyncRewardedVideo(1)", [](Action) { AdMediator::FetchAsyncRewardedVideo(1); return std::nullopt; },
     {"No rewarded video slot at index 1"}, {}},
    {"ShowRewardedVideo(3)", [](Action a) { return AdMediator::ShowRewardedVideo(3, a); },
     {"No rewarded video slot at index 3"}, {}},
    {"IsRewardedVideoLoaded(5)", [](Action) { return AdMediator::IsRewardedVideoLoaded(5); }, {}, {}},
};

// Each call gets a process of its own, so that nothing one call leaves behind can change the next
// one's lines.
void ExpectNoMediatorAnswers(bool withFront) {
  for (const Call& k : CALLS) {
    SCOPED_TRACE(k.what);
    // The configuration never comes: the file is not there.
    Front f;
    // Replaced before the front is added, so the front is given a source that leads nowhere.
    f.remoteConfig.url = (f.folder / "absent.json").string();
    if (withFront) f.AddFront();
    f.run->Step();
    // Drops what the front logged in its first frame; the comparison below is with the lines of
    // the call alone.
    f.log.Clear();
    int ran = 0;
    std::optional<bool> answer;
    EXPECT_NO_THROW(answer = k.call([&] { ++ran; }));
    f.run->Step(10);  // a closed action or reward would come through a later frame
    if (answer) {
      EXPECT_FALSE(*answer);
    }
    EXPECT_EQ(ran, 0);
    // The full log is compared, so an extra line fails as surely as a missing one; the ten frames
    // before it give late lines time to appear.
    EXPECT_EQ(f.Texts(), withFront ? k.withFront : k.withoutFront);
  }
}

}  // namespace

TEST(AdMediatorRouting, BeforeAnyConfigurationEveryRoutingCallFindsNoMediator) { ExpectNoMediatorAnswers(true); }

TEST(AdMediatorRouting, WithoutAFrontOnlyTheBannerMediatorAnswers) { ExpectNoMediatorAnswers(false); }

TEST(AdMediatorStart, TheFrontEndsWithItsWorldAndTheNextWorldMakesItsOwn) {
  AdsWorld w;
  // Made without a configuration source: this test is about the life of the front alone.
  w.world->CreateObject("adMediator").AddComponent<AdMediator>();
  w.run->Step();
  w.log.Clear();
  w.NewWorld();
  // A front that is the current instance logs its end, unlike the inert second front in the test
  // of two fronts.
  EXPECT_EQ(w.log.Entries(), (std::vector<LogEntry>{{LogLevel::Info, "OnDestroy"}}));
  // The instance is cleared with its front, so that static calls between two worlds do not reach a
  // destroyed component and the next front can take the place.
  EXPECT_EQ(AdMediator::Instance(), nullptr);

  AdMediator& next = w.world->CreateObject("adMediator").AddComponent<AdMediator>();
  EXPECT_EQ(AdMediator::Instance(), &next);
}
