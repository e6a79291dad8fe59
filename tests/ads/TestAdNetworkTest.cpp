/*
 * Checks the local test ad network: how the options in a unit id are read, and how loads, shows,
 * closes and a shutdown then play out. Ads report back through events raised on the network's
 * worker thread, so the tests start something, call WaitIdle and then compare the events that were
 * recorded. The NetworkTest fixture leaves shown ads open; a test closes them through CloseShownAd
 * or through a presenter that keeps the close callback. The last two tests do without the fixture,
 * one having no network at all and one letting the network end on its own worker.
 */
#include "ads/sdk/TestAdNetwork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SdkFixtures.h"

using namespace xol::AdMediator::sdk;
using Texts = std::vector<std::string>;

TEST(TestUnitBehaviour, ReadsTheUnitIdOptions) {
  const TestUnitBehaviour plain = TestUnitBehaviour::Parse("test/interstitial");
  EXPECT_EQ(plain.error, "");
  EXPECT_EQ(plain.kind, AdFormat::Interstitial);
  EXPECT_TRUE(plain.fill);
  // Unset is different from zero: the id leaves the latency open instead of asking for none.
  EXPECT_FALSE(plain.latencyMs.has_value());
  EXPECT_EQ(plain.countdownSeconds, 5);

  const TestUnitBehaviour all = TestUnitBehaviour::Parse(
      "test/rewarded/nofill,latency=250,class=Partner,failshow,noreward,doublereward,countdown=9,fillafter=3,doublefail");
  EXPECT_EQ(all.error, "");
  EXPECT_EQ(all.kind, AdFormat::Rewarded);
  EXPECT_FALSE(all.fill);
  EXPECT_EQ(all.latencyMs, 250);
  EXPECT_EQ(all.mediationClass, "Partner");
  EXPECT_TRUE(all.failShow && all.noReward && all.doubleReward && all.doubleFail);
  EXPECT_EQ(all.countdownSeconds, 9);
  EXPECT_EQ(all.fillAfter, 3);
}

TEST(TestUnitBehaviour, AnUnreadableIdSaysWhatIsWrongWithoutRepeatingIt) {
  // Each id breaks the format in its own way. For example, latency=-5 and latency=99999999999 lie
  // outside 0 to 60000, and the second does not fit a 32-bit integer either; nofill=1 gives a
  // value to a plain switch, class= lacks one, and the doubled comma leaves an empty option in the
  // middle.
  const std::vector<std::string> bad = {
      "",
      "ca-app-pub-0000/1111",
      "test",
      "test/video",
      "prod/banner",
      "test/banner/sparkle",
      "test/banner/fill,latency=soon",
      "test/banner/latency=-5",
      "test/banner/latency=99999999999",
      "test/banner/latency",
      "test/banner/nofill=1",
      "test/banner/class=",
      "test/banner/countdown=1.5",
      "test/banner/fill/extra",
      "test/banner/fill,,nofill",
  };
  for (const std::string& id : bad) {
    const TestUnitBehaviour b = TestUnitBehaviour::Parse(id);
    EXPECT_NE(b.error, "") << id;
    // A slash in the message would mean that a piece of the id was copied into it. The two words
    // below are the raw options of two of the ids.
    EXPECT_EQ(b.error.find('/'), std::string::npos) << b.error;
    EXPECT_EQ(b.error.find("sparkle"), std::string::npos) << b.error;
    EXPECT_EQ(b.error.find("soon"), std::string::npos) << b.error;
  }
  // Options are counted from one: fill is option 1 and latency=soon is option 2.
  EXPECT_EQ(TestUnitBehaviour::Parse("test/banner/fill,latency=soon").error,
            "Unparsable test ad unit: option 2 needs milliseconds from 0 to 60000");
}

namespace {

class NetworkTest : public TestNetworkFixture {
 protected:
  // With automatic closing off, a shown ad stays open until the test closes it, so the state in
  // between can be checked.
  NetworkTest() : TestNetworkFixture(WaitingForClose()) {}

  // Records every event of an ad, with whether it came on the main thread.
  template <typename Ad>
  void Watch(const std::shared_ptr<Ad>& ad, const std::string& name) {
    // The handler is stored in the ad itself, so it captures a raw pointer. A shared_ptr would
    // make the ad hold itself alive.
    ad->OnAdLoaded += [this, name, ad = ad.get()] { Note(name + " loaded by " + ad->GetResponseInfo().MediationAdapterClassName()); };
    ad->OnAdFailedToLoad += [this, name](const AdError& e) { Note(name + " failed: " + e.GetMessage()); };
    // Decided at compile time, so an ad type need not have the events that are skipped for it.
    if constexpr (!std::is_same_v<Ad, BannerView>) ad->OnAdClosed += [this, name] { Note(name + " closed"); };
    if constexpr (std::is_same_v<Ad, RewardedAd>) {
      ad->OnAdFailedToShow += [this, name](const AdError& e) { Note(name + " failed to show: " + e.GetMessage()); };
      ad->OnUserEarnedReward += [this, name](const Reward&) { Note(name + " rewarded"); };
    }
  }
  // Called on whichever thread raises the event, hence the lock. The flag is never set back, so a
  // single event on the main thread is enough to show up at the end of a test.
  void Note(const std::string& event) {
    std::lock_guard lock(mutex_);
    events.push_back(event);
    if (std::this_thread::get_id() == mainThread) onMainThread = true;
  }
  // Returns a copy, so the caller compares it without holding the lock while the worker may add
  // more.
  Texts Events() {
    std::lock_guard lock(mutex_);
    return events;
  }

  // Set while the fixture is constructed, which happens on the thread that runs the test body.
  const std::thread::id mainThread = std::this_thread::get_id();
  std::atomic<bool> onMainThread{false};

 private:
  std::mutex mutex_;
  Texts events;
};

}  // namespace

TEST_F(NetworkTest, EventsComeFromTheWorkerAfterTheirLatencyInDueOrder) {
  // Loaded first but due last: 150 ms against the fixture's default of 0. Events in load order
  // would therefore fail the comparison below.
  auto slow = InterstitialAd::Create("test/interstitial/latency=150,class=Slow");
  auto fast = InterstitialAd::Create("test/interstitial/class=Fast");
  Watch(slow, "slow");
  Watch(fast, "fast");
  slow->LoadAd(AdRequest{});
  fast->LoadAd(AdRequest{});
  EXPECT_FALSE(slow->IsLoaded());
  network->WaitIdle();
  EXPECT_EQ(Events(), (Texts{"fast loaded by Fast", "slow loaded by Slow"}));
  EXPECT_FALSE(onMainThread);
  EXPECT_TRUE(slow->IsLoaded() && fast->IsLoaded());
  EXPECT_EQ(slow->GetResponseInfo().MediationAdapterClassName(), "Slow");
}

TEST_F(NetworkTest, WhatEachUnitAnswersToALoad) {
  struct Case {
    std::string id;
    AdFormat format;
    Texts expected;
  };
  // A failed load with doublefail reports the same failure twice. A unit of the wrong format or
  // with an unknown option can still be created; the error arrives as the answer to its load.
  const std::vector<Case> cases = {
      {"test/banner", AdFormat::Banner, {"ad loaded by TestNetworkAdapter"}},
      {"test/banner/nofill", AdFormat::Banner, {"ad failed: No fill"}},
      {"test/banner/nofill,doublefail", AdFormat::Banner, {"ad failed: No fill", "ad failed: No fill"}},
      {"test/rewarded/class=Partner", AdFormat::Rewarded, {"ad loaded by Partner"}},
      {"test/banner", AdFormat::Rewarded, {"ad failed: Test ad unit is not for the ad format rewarded"}},
      {"test/interstitial/bogus", AdFormat::Interstitial, {"ad failed: Unparsable test ad unit: option 1 is unknown"}},
  };
  for (const Case& c : cases) {
    // Events pile up over the cases, so the length before a case marks where its own events begin.
    Texts before = Events();
    if (c.format == AdFormat::Banner) {
      auto ad = BannerView::Create(c.id, AdSize::Banner(), AdPosition::Top);
      Watch(ad, "ad");
      ad->LoadAd(AdRequest{});
      // Waits inside the branch, while the ad is still alive to receive its events.
      network->WaitIdle();
    } else if (c.format == AdFormat::Interstitial) {
      auto ad = InterstitialAd::Create(c.id);
      Watch(ad, "ad");
      ad->LoadAd(AdRequest{});
      network->WaitIdle();
    } else {
      auto ad = RewardedAd::Create(c.id);
      Watch(ad, "ad");
      ad->LoadAd(AdRequest{});
      network->WaitIdle();
    }
    Texts now = Events();
    EXPECT_EQ(Texts(now.begin() + static_cast<long>(before.size()), now.end()), c.expected) << c.id;
  }
}

TEST_F(NetworkTest, FillAfterCountsTheLoadsOfItsUnit) {
  auto ad = InterstitialAd::Create("test/interstitial/fillafter=2");
  Watch(ad, "ad");
  // With fillafter=2 the first two loads find no ad and the third is filled. Waiting in each round
  // keeps one load from overlapping the next.
  for (int i = 0; i < 3; ++i) {
    ad->LoadAd(AdRequest{});
    network->WaitIdle();
  }
  EXPECT_EQ(Events(), (Texts{"ad failed: No fill", "ad failed: No fill", "ad loaded by TestNetworkAdapter"}));
}

TEST_F(NetworkTest, AShownAdWaitsForItsCloseAndIsSpent) {
  auto ad = RewardedAd::Create("test/rewarded/doublereward");
  Watch(ad, "video");
  ad->LoadAd(AdRequest{});
  network->WaitIdle();
  ad->Show();
  // Read before any wait, so it is the call to Show itself that uses the ad up, not its later
  // close.
  EXPECT_FALSE(ad->IsLoaded()) << "spent by the show";
  network->WaitIdle();
  EXPECT_EQ(network->ShownAdCount(), 1u);
  // WaitIdle returned although the ad is still open: an ad waiting for its close does not count as
  // pending work, and no reward or close has been reported.
  EXPECT_EQ(Events(), (Texts{"video loaded by TestNetworkAdapter"}));

  // The argument says whether the reward was earned. With true, doublereward pays twice, and both
  // rewards come before the close event.
  ASSERT_TRUE(network->CloseShownAd(true));
  EXPECT_FALSE(network->CloseShownAd(true)) << "nothing else is shown";
  network->WaitIdle();
  EXPECT_EQ(Events(), (Texts{"video loaded by TestNetworkAdapter", "video rewarded", "video rewarded", "video closed"}));
}

TEST_F(NetworkTest, ADestroyedAdHearsNothingMore) {
  auto ad = InterstitialAd::Create("test/interstitial/latency=30");
  Watch(ad, "ad");
  ad->LoadAd(AdRequest{});
  // The load is still waiting out its 30 ms, so its event has to be dropped rather than delivered.
  ad->Destroy();
  network->WaitIdle();
  EXPECT_TRUE(Events().empty());
  EXPECT_FALSE(ad->IsLoaded());
  ad->LoadAd(AdRequest{});
  network->WaitIdle();
  EXPECT_TRUE(Events().empty()) << "a destroyed ad does not load again";
}

TEST_F(NetworkTest, ShutdownDropsWaitingEventsAndTheNextUseStartsAgain) {
  // The longest latency a unit id may ask for. Shutdown has to return well before that minute is
  // over, which the five-second limit checks.
  auto late = InterstitialAd::Create("test/interstitial/latency=60000");
  Watch(late, "late");
  late->LoadAd(AdRequest{});
  const auto start = std::chrono::steady_clock::now();
  network->Shutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "not waited out";

  auto next = InterstitialAd::Create("test/interstitial");
  Watch(next, "next");
  next->LoadAd(AdRequest{});
  // Were the dropped event still queued, this would wait for it and the late ad would show up in
  // the list.
  network->WaitIdle();
  EXPECT_EQ(Events(), (Texts{"next loaded by TestNetworkAdapter"}));
}

TEST_F(NetworkTest, InitializationAndConsentReachTheNetwork) {
  // Atomic because the callback runs on the worker while the test waits on the main thread.
  std::atomic<bool> done{false};
  std::map<std::string, AdapterState> states;
  MobileAds::Initialize([&](std::map<std::string, AdapterState> s) {
    states = std::move(s);
    // Set after the map is stored, so whoever sees it true also sees the finished map.
    done = true;
  });
  MobileAds::SetSecondNetworkConsent(true);
  MobileAds::InitializeSecondNetwork();
  MobileAds::SetThirdNetworkMetaData("gdpr.consent", true);
  MobileAds::SetThirdNetworkMetaData("privacy.consent", false);
  network->WaitIdle();
  ASSERT_TRUE(done);
  EXPECT_EQ(states, (std::map<std::string, AdapterState>{{"TestNetworkAdapter", AdapterState::Ready}}));
  EXPECT_TRUE(network->SecondNetworkConsent());
  EXPECT_TRUE(network->SecondNetworkInitialized());
  // A refusal is kept as an entry with the value false, not left out.
  EXPECT_EQ(network->ThirdNetworkMetaData(), (std::map<std::string, bool>{{"gdpr.consent", true}, {"privacy.consent", false}}));
}

namespace {

// Keeps the close of a full-screen ad for the test to give, as a screen would on a tap.
class HoldingPresenter : public TestAdPresenter {
 public:
  void ShowBanner(const BannerView&, bool) override {}
  void RemoveBanner(const BannerView&) override {}
  void PresentFullScreen(AdFormat kind, const std::string& adUnitId, int countdownSeconds,
                         std::function<void(bool)> onClosed) override {
    // Joins kind, unit id and countdown into one text, so a single comparison covers all that was
    // handed over.
    presented.push_back(std::string(kind == AdFormat::Rewarded ? "rewarded " : "interstitial ") + adUnitId + " " +
                        std::to_string(countdownSeconds));
    // Stored without being called, which keeps the ad open for as long as the test likes.
    close = std::move(onClosed);
  }
  Texts presented;
  std::function<void(bool)> close;
};

}  // namespace

TEST_F(NetworkTest, APresenterShowsTheAdAndItsCloseIsHonouredOnce) {
  auto presenter = std::make_shared<HoldingPresenter>();
  network->SetPresenter(presenter);
  auto video = RewardedAd::Create("test/rewarded/countdown=7");
  Watch(video, "video");
  video->LoadAd(AdRequest{});
  network->WaitIdle();
  video->Show();
  // No wait comes before this check: Show reaches the presenter within the call.
  ASSERT_EQ(presenter->presented, (Texts{"rewarded test/rewarded/countdown=7 7"}));
  ASSERT_TRUE(presenter->close);
  presenter->close(true);
  presenter->close(true);  // a screen that reports twice
  network->WaitIdle();
  EXPECT_EQ(Events(), (Texts{"video loaded by TestNetworkAdapter", "video rewarded", "video closed"}));

  auto interstitial = InterstitialAd::Create("test/interstitial/countdown=7");
  interstitial->LoadAd(AdRequest{});
  network->WaitIdle();
  interstitial->Show();
  // The unit id asks for 7 seconds, yet the presenter is given 0.
  EXPECT_EQ(presenter->presented.back(), "interstitial test/interstitial/countdown=7 0") << "no countdown for interstitials";
  presenter->close(false);
  network->WaitIdle();
}

TEST_F(NetworkTest, AFailingShowIsReportedAndNothingIsPresented) {
  auto presenter = std::make_shared<HoldingPresenter>();
  network->SetPresenter(presenter);
  auto video = RewardedAd::Create("test/rewarded/failshow");
  Watch(video, "video");
  video->LoadAd(AdRequest{});
  network->WaitIdle();
  video->Show();
  network->WaitIdle();
  EXPECT_TRUE(presenter->presented.empty());
  EXPECT_EQ(Events(), (Texts{"video loaded by TestNetworkAdapter", "video failed to show: Ad failed to show"}));
}

TEST(MobileAdsWithoutNetwork, LoadsFailAndInitializeReportsNoAdapters) {
  // Without a network there is no worker, so the failure and the initialization callback arrive
  // inside the calls and plain local variables are enough.
  MobileAds::SetBackend(nullptr);
  std::string failure;
  auto ad = RewardedAd::Create("test/rewarded");
  ad->OnAdFailedToLoad += [&](const AdError& e) { failure = e.GetMessage(); };
  ad->LoadAd(AdRequest{});
  EXPECT_EQ(failure, "no ad network available");
  bool called = false;
  MobileAds::Initialize([&](std::map<std::string, AdapterState> states) {
    called = true;
    EXPECT_TRUE(states.empty());
  });
  EXPECT_TRUE(called);
}

// The last reference to the network can go on its own worker: an event handler held it while the
// game let go. The worker must be out of its task before the network's memory goes.
TEST(TestAdNetworkLifetime, DroppedByItsOwnEventWithWorkPendingEndsItsWorkerFirst) {
  LogCapture log;
  // Which thread lets go last depends on timing, so the scene is repeated to meet different
  // orders.
  for (int round = 0; round < 20; ++round) {
    auto network = TestAdNetwork::Create(TestAdNetwork::Settings{.defaultLatencyMs = 0});
    auto presenter = std::make_shared<HoldingPresenter>();
    network->SetPresenter(presenter);
    const std::weak_ptr<TestAdPresenter> presenterGone = presenter;
    // From here the network holds the presenter alone, so the weak pointer expires when the
    // network's members are destroyed.
    presenter.reset();
    // A minute of latency makes sure that a load is still queued when the network ends.
    auto pending = InterstitialAd::Create("test/interstitial/latency=60000");
    network->Load(pending);
    std::atomic<bool> ran{false};
    // The handler owns a reference to the network, so the network outlives the reset below until
    // the worker has run the handler and released it.
    network->Initialize([held = network, &ran](const std::map<std::string, AdapterState>&) { ran = true; });
    network.reset();
    // The network's members, its presenter among them, go when it has ended.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!presenterGone.expired() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(ran);
    ASSERT_TRUE(presenterGone.expired()) << "the network never ended";
    // One reference is the test's own; a higher count would mean that the queued load still held
    // the ad.
    EXPECT_EQ(pending.use_count(), 1) << "the pending load was dropped with the network";
  }
}
