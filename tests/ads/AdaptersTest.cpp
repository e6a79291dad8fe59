/*
 * Drives the AdMob banner, interstitial and rewarded adapters against a local test network and
 * checks their return values, public fields, callbacks and exact log lines. The unit id doubles as
 * a script: parts such as nofill, doublefail, doublereward or failshow in it choose how the
 * network behaves. Results arrive on the network's worker, so a test requests, calls WaitIdle, and
 * only then reads what happened. Full-screen tests also hold the shown ad open until CloseShownAd,
 * which puts everything between show and close in a known order. The racing tests at the end give
 * up that order on purpose and poll instead.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "SdkFixtures.h"
#include "ads/AdMobBanner.h"
#include "ads/AdMobInterstitial.h"
#include "ads/AdMobRewarded.h"
#include "runtime/Log.h"

using xol::AdMediator::AdMobBanner;
using xol::AdMediator::AdMobInterstitial;
using xol::AdMediator::AdMobRewarded;
using xol::AdMediator::BannerPosition;
using xol::AdMediator::IInterstitial;
using xol::AdMediator::IRewardedVideo;
using namespace xol::AdMediator::sdk;
using Texts = std::vector<std::string>;

namespace {

// Records what the banner views ask of the screen.
class RecordingPresenter : public TestAdPresenter {
 public:
  // Receives the hidden state as well as the shown one, so making a view that is not yet visible
  // is recorded as a "hide" call.
  void ShowBanner(const BannerView& view, bool visible) override {
    // The lock covers the writers only. Tests read calls without it, so they must do so when no
    // network work can still reach the presenter.
    std::lock_guard lock(mutex);
    calls.push_back(std::string(visible ? "show " : "hide ") + (view.Position() == AdPosition::Top ? "top" : "bottom"));
  }
  void RemoveBanner(const BannerView&) override {
    std::lock_guard lock(mutex);
    calls.push_back("remove");
  }
  // Answers inside the call, so nothing full screen ever stays open with this presenter.
  void PresentFullScreen(AdFormat, const std::string&, int, std::function<void(bool)> onClosed) override {
    onClosed(true);
  }
  std::mutex mutex;
  Texts calls;
};

class BannerTest : public TestNetworkFixture {
 protected:
  AdMobBanner banner;
  // A plain int, unlike the atomic counters of the other fixtures: read it only after WaitIdle,
  // when no load can still be reporting.
  int failures = 0;
  // The callback holds a bare pointer to the fixture, so it must not run after the test has ended.
  std::function<void()> CountFailure() {
    return [this] { ++failures; };
  }
};

}  // namespace

// Walks one banner through its whole life. The loaded flag and the view are separate things:
// Destroy drops the view but leaves loaded true, so whether Show works depends on the view as
// well.
TEST_F(BannerTest, LoadsShowsHidesAndComesBackAfterDestroy) {
  const std::string id = "test/banner/class=PartnerBanner";
  auto presenter = std::make_shared<RecordingPresenter>();
  // Must come before Init, because Init already makes the view and the presenter would miss that
  // first call.
  network->SetPresenter(presenter);

  banner.Init(id, BannerPosition::BOTTOM);
  EXPECT_FALSE(banner.Show()) << "nothing loaded yet";
  banner.load(CountFailure());
  network->WaitIdle();
  ASSERT_TRUE(banner.loaded);
  EXPECT_TRUE(banner.Show());
  banner.Hide();
  banner.Destroy();
  EXPECT_FALSE(banner.Show()) << "no view after Destroy, though loaded did not change";
  EXPECT_TRUE(banner.loaded);

  // The same object is loaded again without another Init; it still knows its unit id and its
  // bottom position.
  banner.load(CountFailure());
  network->WaitIdle();
  EXPECT_TRUE(banner.Show()) << "the next load made the view again";
  EXPECT_EQ(failures, 0);

  const std::string m = MaskedId(id);
  // Seven lines for more than seven calls: the two refused shows and Hide write nothing, so a new
  // log line in any of them would break this list.
  EXPECT_EQ(Lines(), (Texts{"Request AdMob banner: " + m, "AdMob banner loaded: " + m + " Mediation class: PartnerBanner",
                            "Show AdMob banner: " + m, "Destroy AdMob banner: " + m, "Request AdMob banner: " + m,
                            "AdMob banner loaded: " + m + " Mediation class: PartnerBanner", "Show AdMob banner: " + m}));
  EXPECT_EQ(presenter->calls,
            (Texts{"hide bottom", "show bottom", "hide bottom", "remove", "hide bottom", "show bottom"}))
      << "made hidden at the bottom, shown, hidden, removed, made again hidden";
  ExpectUnitsMasked(Lines(), {id});
}

TEST_F(BannerTest, TopStaysTopAndAnyOtherPositionIsTheBottom) {
  auto presenter = std::make_shared<RecordingPresenter>();
  network->SetPresenter(presenter);
  banner.Init("test/banner", BannerPosition::TOP);
  AdMobBanner odd;
  odd.Init("test/banner", static_cast<BannerPosition>(7));
  // No load and no WaitIdle is needed: Init makes the view by itself, hidden, so two Inits give
  // exactly two calls in the order they were made.
  EXPECT_EQ(presenter->calls, (Texts{"hide top", "hide bottom"}));
}

// With doublefail the network reports one failed request twice. Both reports reach the log, but
// the callback is used up by the first, so a caller that moves on after a failure moves on only
// once.
TEST_F(BannerTest, ALoadThatFailsTwiceCallsItsCallbackOnce) {
  const std::string id = "test/banner/nofill,doublefail";
  banner.Init(id, BannerPosition::TOP);
  banner.load(CountFailure());
  network->WaitIdle();
  EXPECT_EQ(failures, 1);
  EXPECT_FALSE(banner.loaded);
  EXPECT_FALSE(banner.Show());

  const auto entries = log.Entries();
  // One request line and two warnings; the loop below checks entries 1 and 2, the warnings.
  ASSERT_EQ(entries.size(), 3u);
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ(entries[i], (runtime::LogEntry{runtime::LogLevel::Warning, "Failed to load AdMob banner " + MaskedId(id) + ": No fill"}));
  }
  ExpectUnitsMasked(Lines(), {id});

  // This load also fails twice, yet the count goes from 1 to 2, not to 3.
  banner.load(CountFailure());
  network->WaitIdle();
  EXPECT_EQ(failures, 2) << "a new load brings a new callback";
}

// With fillafter=1 the first request fails and the next one fills, so a single banner object sees
// both outcomes and ends up showable.
TEST_F(BannerTest, AFailureAfterALoadMakesItNotLoaded) {
  banner.Init("test/banner/fillafter=1", BannerPosition::TOP);
  banner.load(nullptr);  // an absent callback is never called
  network->WaitIdle();
  EXPECT_FALSE(banner.loaded);
  banner.load(CountFailure());
  network->WaitIdle();
  EXPECT_TRUE(banner.Show());
  EXPECT_EQ(failures, 0);
}

// Uses no network fixture, because the point is to have no backend at all. The failures are
// checked right after each request with no waiting, so the adapters must report them before load
// or RequestAd returns.
TEST(AdaptersWithoutNetwork, EveryLoadFailsAndSaysSo) {
  LogCapture log;
  MobileAds::SetBackend(nullptr);
  AdMobBanner banner;
  int bannerFailures = 0;
  // Init must also get through without a backend; it has no way to report a failure, so the error
  // comes out at the load.
  banner.Init("test/banner", BannerPosition::TOP);
  banner.load([&] { ++bannerFailures; });
  EXPECT_EQ(bannerFailures, 1);
  EXPECT_FALSE(banner.Show());

  AdMobInterstitial interstitial;
  interstitial.Init("test/interstitial");
  IInterstitial* failedInterstitial = nullptr;
  interstitial.RequestAd([&](IInterstitial* failed) { failedInterstitial = failed; });
  // The callback gets the adapter itself, which lets a caller with several adapters tell which one
  // failed.
  EXPECT_EQ(failedInterstitial, &interstitial);
  EXPECT_FALSE(interstitial.IsLoaded());

  AdMobRewarded rewarded;
  rewarded.Init("test/rewarded");
  IRewardedVideo* failedRewarded = nullptr;
  rewarded.RequestAd([&](IRewardedVideo* failed) { failedRewarded = failed; });
  EXPECT_EQ(failedRewarded, &rewarded);
  EXPECT_FALSE(rewarded.ShowRewardedVideo([] {}));

  int mentions = 0;
  // The comparison gives 0 or 1, so each entry with the phrase adds one. Three adapters with one
  // failed request each make 3.
  for (const auto& e : log.Entries()) mentions += e.text.find("no ad network available") != std::string::npos;
  EXPECT_EQ(mentions, 3);
}

namespace {

class InterstitialTest : public TestNetworkFixture {
 protected:
  // With these settings a shown ad stays open until the test calls CloseShownAd.
  InterstitialTest() : TestNetworkFixture(WaitingForClose()) {}
  AdMobInterstitial interstitial;
  // Atomic because the callback may run on the network's worker while the test thread goes on.
  std::atomic<int> failures{0};
  std::function<void(IInterstitial*)> CountFailure() {
    return [this](IInterstitial* failed) {
      EXPECT_EQ(failed, &interstitial);
      ++failures;
    };
  }
};

}  // namespace

// Follows one ad from Init to close. The adapter lets go of an interstitial at the moment of the
// show, so from then on it counts as not loaded although the ad is still on screen.
TEST_F(InterstitialTest, ShownThenClosedLogsInOrderAndCallsBackOnce) {
  const std::string id = "test/interstitial/class=PartnerFull";
  const std::string m = MaskedId(id);
  interstitial.Init(id);
  interstitial.RequestAd(CountFailure());
  network->WaitIdle();
  ASSERT_TRUE(interstitial.IsLoaded());

  int closed = 0;
  ASSERT_TRUE(interstitial.ShowIntestitial([&] {
    ++closed;
    runtime::Log::Info("closed callback");
  }));
  EXPECT_FALSE(interstitial.IsLoaded()) << "not loaded from the moment of the show";
  // The rewarded adapter differs here: it keeps its ad until the ad is closed.
  EXPECT_EQ(interstitial.interstitial.load(), nullptr);
  EXPECT_FALSE(interstitial.ShowIntestitial([&] { ++closed; })) << "the shown ad cannot be shown again";

  ASSERT_TRUE(network->CloseShownAd(false));
  network->WaitIdle();
  // Still 1, although two shows were given a callback that counts: the refused show dropped its
  // own, and only the accepted one ran.
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(failures, 0);
  interstitial.Destroy();  // holds nothing: no line

  // The refused second show accounts for the "not loaded" line. The close is logged before the
  // callback runs, which is why "closed callback" comes last.
  EXPECT_EQ(Lines(), (Texts{"Init AdMob interstitial " + m, "AdMob loading interstitial: " + m,
                            "AdMob interstitial loaded: " + m + ". Mediation class: PartnerFull",
                            "AdMob show interstitial: " + m, "AdMob interstitial not loaded: " + m, "AdMob ad closed: " + m,
                            "closed callback"}));
  ExpectUnitsMasked(Lines(), {id});
}

TEST_F(InterstitialTest, ALoadedAdIsNotRequestedAgain) {
  interstitial.Init("test/interstitial");
  interstitial.RequestAd(CountFailure());
  network->WaitIdle();
  // This load() reads the adapter's current ad pointer; it does not request an ad. Comparing it
  // later shows whether the ad was replaced.
  auto held = interstitial.interstitial.load();
  log.Clear();
  // A request while an ad is held ends after its log line: no new ad object, and no failure
  // callback either.
  interstitial.RequestAd(CountFailure());
  network->WaitIdle();
  EXPECT_EQ(Lines(), (Texts{"AdMob interstitial already loaded: " + MaskedId("test/interstitial")}));
  EXPECT_EQ(interstitial.interstitial.load(), held);
  EXPECT_EQ(failures, 0);
}

// The first failure report destroys the ad, so the adapter holds nothing by the time the second
// arrives and the callback is not run again.
TEST_F(InterstitialTest, AFailedLoadReportsOnceAndLeavesNothingToDestroy) {
  const std::string id = "test/interstitial/nofill,doublefail";
  interstitial.Init(id);
  interstitial.RequestAd(CountFailure());
  network->WaitIdle();
  EXPECT_EQ(failures, 1) << "the second report finds the ad destroyed";
  EXPECT_FALSE(interstitial.IsLoaded());
  // Cleared so that only Destroy and Init below can write lines. Either would add a "Destroy" line
  // if the failed ad were still held.
  log.Clear();
  interstitial.Destroy();
  interstitial.Init(id);
  EXPECT_EQ(Lines(), (Texts{"Init AdMob interstitial " + MaskedId(id)})) << "no second destroy of the failed ad";
}

TEST_F(InterstitialTest, InitReleasesTheHeldAd) {
  interstitial.Init("test/interstitial");
  interstitial.RequestAd(CountFailure());
  network->WaitIdle();
  // Keeps the ad object reachable after the adapter drops it, so its destroyed state can be
  // checked below.
  auto held = interstitial.interstitial.load();
  ASSERT_TRUE(held && held->IsLoaded());
  log.Clear();
  interstitial.Init("test/interstitial/class=Other");
  // Init takes over the new unit id before it releases the old ad, so the "Destroy" line carries
  // the new id and not that of the ad being destroyed.
  EXPECT_EQ(Lines(), (Texts{"Init AdMob interstitial " + MaskedId("test/interstitial/class=Other"),
                            "Destroy AdMob interstitial " + MaskedId("test/interstitial/class=Other")}));
  EXPECT_TRUE(held->IsDestroyed());
  EXPECT_FALSE(interstitial.IsLoaded());
}

// The closed callback is the game's code run during network event delivery. An exception from it
// must end as a log line, not leave through the network's worker.
TEST_F(InterstitialTest, AThrowingClosedCallbackIsLoggedAndTheNetworkGoesOn) {
  interstitial.Init("test/interstitial");
  interstitial.RequestAd(CountFailure());
  network->WaitIdle();
  ASSERT_TRUE(interstitial.ShowIntestitial([] { throw std::runtime_error("game fault"); }));
  network->CloseShownAd(false);
  network->WaitIdle();
  EXPECT_EQ(Lines().back(), "AdMob interstitial event failed: game fault");

  // A second full round of load, show and close proves that events are still delivered after the
  // exception.
  interstitial.RequestAd(CountFailure());
  network->WaitIdle();
  int closed = 0;
  ASSERT_TRUE(interstitial.ShowIntestitial([&] { ++closed; }));
  network->CloseShownAd(false);
  network->WaitIdle();
  EXPECT_EQ(closed, 1);
}

namespace {

class RewardedTest : public TestNetworkFixture {
 protected:
  RewardedTest() : TestNetworkFixture(WaitingForClose()) {}
  AdMobRewarded rewarded;
  std::atomic<int> failures{0};
  std::atomic<int> rewards{0};
  std::function<void(IRewardedVideo*)> CountFailure() {
    return [this](IRewardedVideo* failed) {
      EXPECT_EQ(failed, &rewarded);
      ++failures;
    };
  }
  std::function<void()> CountReward() {
    return [this] { ++rewards; };
  }
  // Waits for the result but does not check it, since some units are meant to fail; the caller
  // asserts what it expects.
  void Load(const std::string& id) {
    rewarded.Init(id);
    rewarded.RequestAd(CountFailure());
    network->WaitIdle();
  }
};

}  // namespace

TEST_F(RewardedTest, ARequestWhileLoadedOnlySaysSo) {
  const std::string id = "test/rewarded";
  Load(id);
  ASSERT_TRUE(rewarded.IsLoaded());
  auto held = rewarded.rewardedAd.load();
  log.Clear();
  rewarded.RequestAd(CountFailure());
  network->WaitIdle();
  EXPECT_EQ(Lines(), (Texts{"AdMob rewarded video already loaded. Skip request: " + MaskedId(id)}));
  EXPECT_EQ(rewarded.rewardedAd.load(), held) << "no new ad object";
  EXPECT_EQ(failures, 0);
}

// With doublereward the network reports the reward twice for one viewing. The reward callback is
// taken out on the first report, so both are logged but only one pays.
TEST_F(RewardedTest, AWatchedVideoPaysOnceAndIsGoneWhenClosed) {
  const std::string id = "test/rewarded/doublereward,class=PartnerVideo";
  const std::string m = MaskedId(id);
  Load(id);
  ASSERT_TRUE(rewarded.ShowRewardedVideo(CountReward()));
  EXPECT_NE(rewarded.rewardedAd.load(), nullptr) << "held until closed";
  // True means the viewer earned the reward before closing.
  ASSERT_TRUE(network->CloseShownAd(true));
  network->WaitIdle();
  EXPECT_EQ(rewards, 1) << "the second reward report finds the callback taken";
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(rewarded.rewardedAd.load(), nullptr);
  EXPECT_FALSE(rewarded.IsLoaded());
  // Unlike the interstitial adapter, Init writes no line here, so the list starts with the
  // request.
  EXPECT_EQ(Lines(), (Texts{"AdMob request rewarded video: " + m, "AdMob rewarded video loaded: " + m + ". Mediation class: PartnerVideo",
                            "AdMob show rewarded video: " + m, "AdMob ad rewarded: " + m, "AdMob ad rewarded: " + m,
                            "AdMob ad closed: " + m}));
  ExpectUnitsMasked(Lines(), {id});
}

TEST_F(RewardedTest, AVideoClosedEarlyOrWithoutRewardDoesNotPay) {
  // Two ways to earn nothing: an ordinary unit closed too early, and a fully watched unit whose
  // network sends no reward. The counter is never reset, so the check in the second round covers
  // both.
  for (const auto& [id, earned] : {std::pair<std::string, bool>{"test/rewarded", false}, {"test/rewarded/noreward", true}}) {
    Load(id);
    ASSERT_TRUE(rewarded.ShowRewardedVideo(CountReward()));
    network->CloseShownAd(earned);
    network->WaitIdle();
    EXPECT_EQ(rewards, 0) << id;
    EXPECT_FALSE(rewarded.IsLoaded()) << id;
  }
}

// A show can fail after ShowRewardedVideo has already answered true. The error then comes through
// the failure callback given to RequestAd, so that callback must stay usable after a successful
// load.
TEST_F(RewardedTest, AFailedShowReachesTheFailOfTheLoadThatSucceeded) {
  const std::string id = "test/rewarded/failshow";
  Load(id);
  ASSERT_TRUE(rewarded.IsLoaded());
  EXPECT_EQ(failures, 0);
  ASSERT_TRUE(rewarded.ShowRewardedVideo(CountReward()));
  network->WaitIdle();
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(rewarded.rewardedAd.load(), nullptr);
  // Failures to show share the "failed to load" wording; only the reason at the end tells them
  // apart.
  EXPECT_EQ(Lines().back(), "AdMob failed to load rewarded video: " + MaskedId(id) + " Ad failed to show");
}

// The failure is logged twice but reported once, and the later show adds a line of its own while
// its reward callback is dropped.
TEST_F(RewardedTest, AFailedLoadReportsOnceAndShowingAnswersFalse) {
  const std::string id = "test/rewarded/nofill,doublefail";
  Load(id);
  EXPECT_EQ(failures, 1);
  EXPECT_FALSE(rewarded.ShowRewardedVideo(CountReward()));
  EXPECT_EQ(Lines(), (Texts{"AdMob request rewarded video: " + MaskedId(id),
                            "AdMob failed to load rewarded video: " + MaskedId(id) + " No fill",
                            "AdMob failed to load rewarded video: " + MaskedId(id) + " No fill",
                            "AdMob rewarded video not loaded: " + MaskedId(id)}));
}

// The close of an old ad may arrive when the adapter already holds a newer one. Clearing the
// pointer without checking which ad was closed would throw away the newer one.
TEST_F(RewardedTest, AClosedOldAdDoesNotDropTheNewerOne) {
  Load("test/rewarded");
  ASSERT_TRUE(rewarded.ShowRewardedVideo(CountReward()));
  // Asked again while the first is on screen: the shown ad is spent, so a new one loads.
  rewarded.RequestAd(CountFailure());
  network->WaitIdle();
  auto newer = rewarded.rewardedAd.load();
  ASSERT_TRUE(rewarded.IsLoaded());
  network->CloseShownAd(true);
  network->WaitIdle();
  // The first ad still pays its own viewer, even though the adapter now points to another ad.
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(rewarded.rewardedAd.load(), newer);
  EXPECT_TRUE(rewarded.IsLoaded());
}

namespace {

class RacingAdaptersTest : public TestNetworkFixture {
 protected:
  // The main thread polls while the worker delivers, so the shared fields are really contended.
  template <typename Condition>
  static bool Poll(Condition condition) {
    // The limit turns a lost event into a failed assertion instead of a test that hangs.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition())
      if (std::chrono::steady_clock::now() > end) return false;
    return true;
  }
};

}  // namespace

// Each round waits until both counters stand at round + 1, so 1 in round 0. A missed callback
// never reaches that number and a doubled one passes it, and either makes the poll time out.
TEST_F(RacingAdaptersTest, ShowsRacingTheWorkerPayAndCloseExactlyOnceEach) {
  constexpr int ROUNDS = 150;
  AdMobRewarded rewarded;
  AdMobInterstitial interstitial;
  rewarded.Init("test/rewarded");
  interstitial.Init("test/interstitial");
  std::atomic<int> rewards{0};
  std::atomic<int> closes{0};
  std::atomic<int> failures{0};
  for (int round = 0; round < ROUNDS; ++round) {
    rewarded.RequestAd([&](IRewardedVideo*) { ++failures; });
    interstitial.RequestAd([&](IInterstitial*) { ++failures; });
    ASSERT_TRUE(Poll([&] { return rewarded.IsLoaded() && interstitial.IsLoaded(); })) << round;
    // The poll above saw both ads loaded, and nothing else shows them, so both shows must succeed.
    ASSERT_TRUE(rewarded.ShowRewardedVideo([&] { ++rewards; }));
    ASSERT_TRUE(interstitial.ShowIntestitial([&] { ++closes; }));
    // Closed by itself on the worker while the main thread keeps asking.
    ASSERT_TRUE(Poll([&] { return rewards == round + 1 && closes == round + 1 && !rewarded.rewardedAd.load(); })) << round;
  }
  // The callbacks refer to local variables of this test, so nothing may still be on its way when
  // they go out of scope.
  network->WaitIdle();
  EXPECT_EQ(rewards, ROUNDS);
  EXPECT_EQ(closes, ROUNDS);
  EXPECT_EQ(failures, 0);
}

TEST_F(RacingAdaptersTest, BannerLoadsAndFailuresRacingShowsCallEachCallbackAtMostOnce) {
  constexpr int ROUNDS = 200;
  AdMobBanner banner;
  banner.Init("test/banner/nofill,doublefail", BannerPosition::TOP);
  // Sized once here, since atomics cannot be moved when a vector grows.
  std::vector<std::atomic<int>> calls(ROUNDS);
  for (int round = 0; round < ROUNDS; ++round) {
    // The round is captured by value because the callback can run after the loop has moved on.
    banner.load([&calls, round] { ++calls[static_cast<size_t>(round)]; });
    EXPECT_FALSE(banner.Show());
  }
  network->WaitIdle();
  // A new load replaces the callback of the one before, so a late failure of an earlier load may
  // report to a later callback; none is ever called twice.
  int total = 0;
  for (auto& c : calls) {
    EXPECT_LE(c.load(), 1);
    total += c.load();
  }
  // The total lies between 1 and 200, depending on how many callbacks were replaced before a
  // failure reached them.
  EXPECT_GE(total, 1);
  // Only the last count is certain, as no later load replaces that callback.
  EXPECT_EQ(calls.back().load(), 1) << "the last load's failure reached its callback";
}
