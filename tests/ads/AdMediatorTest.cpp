#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../runtime/RuntimeFixtures.h"
#include "ads/AdMediator.h"
#include "runtime/World.h"
#include "runtime/headless/HeadlessRunner.h"

using namespace runtime;
using xol::AdMediator::AdMediator;

namespace {

// A screen with or without the ad front, as the game screen sets it up, before any ad
// configuration has arrived.
struct Screen {
  LogCapture log;
  World world;
  HeadlessRunner run{world};

  AdMediator& AddFront(const char* objectName = "adMediator") {
    auto& front = world.CreateObject(objectName).AddComponent<AdMediator>();
    front.interstitials = {"turn_end", "leave_game"};
    front.rewardedVideos = {"joker"};
    front.banner = "game_banner";
    return front;
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const LogEntry& e : log.Entries()) lines.push_back(e.text);
    return lines;
  }
};

using Lines = std::vector<std::string>;
using Action = std::function<void()>;

// One routing call; the answer of those that give one.
struct Call {
  const char* what;
  std::function<std::optional<bool>(Action)> call;
  Lines withFront;
  Lines withoutFront;
};

const Call CALLS[] = {
    {"LoadBanner", [](Action) { AdMediator::LoadBanner(); return std::nullopt; }, {"Request banners"}, {"Request banners"}},
    {"ShowBanner", [](Action) { AdMediator::ShowBanner(); return std::nullopt; },
     {"Show banner", "Show banner failed: No banners loaded"}, {"Show banner", "Show banner failed: No banners loaded"}},
    {"HideBanner", [](Action) { AdMediator::HideBanner(); return std::nullopt; }, {}, {}},
    {"DestroyBanner", [](Action) { AdMediator::DestroyBanner(); return std::nullopt; }, {"Hide banner"}, {"Hide banner"}},
    {"ResetShowTime", [](Action) { AdMediator::ResetShowTime(); return std::nullopt; }, {}, {}},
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

void ExpectNoMediatorAnswers(bool withFront) {
  for (const Call& k : CALLS) {
    Screen s;
    if (withFront) s.AddFront();
    s.run.Step();
    s.log.Clear();
    int ran = 0;
    std::optional<bool> answer;
    EXPECT_NO_THROW(answer = k.call([&] { ++ran; })) << k.what;
    s.run.Step(10);  // a closed action or reward would come through a later frame
    if (answer) {
      EXPECT_FALSE(*answer) << k.what;
    }
    EXPECT_EQ(ran, 0) << k.what;
    EXPECT_EQ(s.Lines(), withFront ? k.withFront : k.withoutFront) << k.what;
  }
}

}  // namespace

TEST(AdMediator, BeforeAnyConfigurationEveryRoutingCallFindsNoMediator) { ExpectNoMediatorAnswers(true); }

TEST(AdMediator, WithoutAFrontOnlyTheBannerMediatorAnswers) { ExpectNoMediatorAnswers(false); }

TEST(AdMediator, TheFirstFrontCreatedStaysTheFrontAcrossScreens) {
  Screen s;
  s.world.GetScreens().Register(1, [](World&) {});
  GameObject& holder = s.world.CreateObject("screenRoot");
  AdMediator& first = s.world.CreateObject("adMediator", &holder).AddComponent<AdMediator>();
  first.rewardedVideos = {"joker"};
  s.AddFront("secondFront").rewardedVideos = {"other"};
  EXPECT_EQ(AdMediator::Instance(), &first);
  EXPECT_EQ(first.Object().Parent(), nullptr) << "only a root can outlive its screen";

  s.world.GetScreens().Open(1);
  s.run.Step();
  EXPECT_EQ(AdMediator::Instance(), &first);
  EXPECT_EQ(s.world.Find("adMediator"), &first.Object());
  EXPECT_EQ(s.world.Find("secondFront"), nullptr);
  const Lines ended = s.Lines();
  EXPECT_EQ(std::count(ended.begin(), ended.end(), "OnDestroy"), 0) << "the inert second front ended silently";

  // Index calls read the slot names of the first front.
  s.log.Clear();
  AdMediator::FetchAsyncRewardedVideo(0);
  EXPECT_EQ(s.Lines(), (Lines{"Fetch rewarded video for: joker", "No mediator for rewarded video initialized: joker"}));
}

TEST(AdMediator, TheFrontEndsWithItsWorldAndTheNextWorldMakesItsOwn) {
  LogCapture log;
  {
    World world;
    world.CreateObject("adMediator").AddComponent<AdMediator>();
    HeadlessRunner(world).Step();
  }
  EXPECT_EQ(log.Entries(), (std::vector<LogEntry>{{LogLevel::Info, "OnDestroy"}}));
  EXPECT_EQ(AdMediator::Instance(), nullptr);

  World world;
  AdMediator& next = world.CreateObject("adMediator").AddComponent<AdMediator>();
  EXPECT_EQ(AdMediator::Instance(), &next);
}
