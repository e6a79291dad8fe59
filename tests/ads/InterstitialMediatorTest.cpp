/*
 * Checks when an interstitial slot loads and shows, and which unit it picks, against the local
 * test network with game time moved by hand. Each test jumps the frame clock, calls RequestAd or
 * ShowInterstitial, and reads the return value, the loaded state and the exact log lines. A
 * request needs Settle before its ad counts as loaded, since the network's events are handled in a
 * later frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AdsFixtures.h"
#include "ads/InterstitialMediator.h"

using xol::AdMediator::InterstitialMediator;
using xol::AdMediator::MediationStack;
using Lines = std::vector<std::string>;

namespace {

const std::string FIRST = "test/interstitial";
const std::string SECOND = "test/interstitial/fill";

// One interstitial slot over the test network, made at a chosen moment of the frame clock.
struct InterstitialSlot : AdsWorld {
  InterstitialMediator slot;

  // Time is advanced and the clock set before Init, so the interval counts from createdAt. Shown
  // ads stay open, which keeps a closing ad from adding events between steps.
  InterstitialSlot(double createdAt, float interval, const std::vector<std::string>& units) : AdsWorld(ClosedByTheTest()) {
    AdvanceTo(createdAt);
    slot.clock = [this] { return world->Time().time; };
    MediationStack stack;
    stack.intervalSeconds = interval;
    for (const std::string& id : units) stack.adUnits.push_back({"AdMob", "interstitial", id});
    slot.Init(stack, "turn_end");
  }
  bool Loaded(size_t i) { return slot._interstitials.at(i)->IsLoaded(); }
};

}  // namespace

TEST(InterstitialMediator, LoadsOnlyOnceTheIntervalSinceCreationHasPassed) {
  struct Case {
    double at;
    bool loads;
  };
  // Created at 10 with an interval of 30: 39.9 is only 29.9 later and skips, 40.0 reaches the
  // limit exactly and loads. From then on the count starts at 40, so 40.1 skips and 70.0 loads.
  // Skipped passes don't move the start.
  const Case cases[] = {{10.0, false}, {39.9, false}, {40.0, true}, {40.1, false}, {70.0, true}};
  InterstitialSlot s(10.0, 30, {FIRST});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    s.AdvanceTo(c.at);
    s.log.Clear();
    s.slot.RequestAd();
    if (c.loads) {
      EXPECT_EQ(s.Texts().at(0), "turn_end: loading insteristial(s)");
      EXPECT_EQ(s.slot.lastLoadedTime, static_cast<float>(c.at));
    } else {
      EXPECT_EQ(s.Texts(), (Lines{"turn_end: Skip loading interstitial because of short interval"}));
    }
    s.Settle();
  }
  EXPECT_TRUE(s.Loaded(0));
}

TEST(InterstitialMediator, WithoutAnIntervalEveryPassLoadsAndEveryShowIsAllowed) {
  InterstitialSlot s(5.0, 0, {FIRST});
  s.slot.RequestAd();
  // Repeated at the same game time, before the first request has settled: with interval 0 neither
  // stops the second pass.
  s.slot.RequestAd();
  EXPECT_EQ(s.Count("turn_end: loading insteristial(s)"), 2);
  s.Settle();
  EXPECT_TRUE(s.slot.ShowInterstitial(false, nullptr));
  s.Settle();
  s.slot.RequestAd();
  s.Settle();
  EXPECT_TRUE(s.slot.ShowInterstitial(false, nullptr));
}

TEST(InterstitialMediator, ShowsTheFirstLoadedUnitAndForceLiftsOnlyTheShowInterval) {
  InterstitialSlot s(10.0, 30, {FIRST, SECOND});
  s.AdvanceTo(40.0);
  s.slot.RequestAd();
  s.Settle();
  ASSERT_TRUE(s.Loaded(0) && s.Loaded(1));

  s.AdvanceTo(100.0);
  s.log.Clear();
  EXPECT_TRUE(s.slot.ShowInterstitial(false, nullptr));
  EXPECT_EQ(s.Texts(), (Lines{"AdMob show interstitial: " + Masked(FIRST), "turn_end: show interstitial"}));
  EXPECT_FALSE(s.Loaded(0));
  EXPECT_TRUE(s.Loaded(1)) << "the second stays for the next show";
  EXPECT_EQ(s.slot.lastShownTime, 100.0f);

  // Only 25 seconds after the show at 100, so the plain call is refused. The forced one passes and
  // uses up the second unit, as the first went at 100.
  s.AdvanceTo(125.0);
  s.log.Clear();
  EXPECT_FALSE(s.slot.ShowInterstitial(false, nullptr));
  EXPECT_EQ(s.Texts(), (Lines{"turn_end: Skip show interstitial because of short interval"}));
  EXPECT_TRUE(s.slot.ShowInterstitial(true, nullptr));
  EXPECT_EQ(s.Texts().back(), "turn_end: show interstitial");
  s.Settle();

  s.log.Clear();
  EXPECT_FALSE(s.slot.ShowInterstitial(true, nullptr)) << "force never shows what is not loaded";
  // Both units are tried in stack order, and each logs its own miss before the show gives up.
  EXPECT_EQ(s.Texts(), (Lines{"AdMob interstitial not loaded: " + Masked(FIRST), "AdMob interstitial not loaded: " + Masked(SECOND)}));
  ExpectNoUnitIdInClear(s.Texts());
}

TEST(InterstitialMediator, ResetShowTimeHoldsTheNextShowBackForAnInterval) {
  InterstitialSlot s(10.0, 30, {FIRST});
  s.AdvanceTo(50.0);
  s.slot.RequestAd();
  // Restarts the show interval at 50, so 79.9 is 29.9 seconds in and refused, while 80.0 is
  // exactly 30 and allowed.
  s.slot.ResetShowTime();
  s.Settle();
  ASSERT_TRUE(s.Loaded(0));
  s.AdvanceTo(79.9);
  EXPECT_FALSE(s.slot.ShowInterstitial(false, nullptr));
  s.AdvanceTo(80.0);
  EXPECT_TRUE(s.slot.ShowInterstitial(false, nullptr));
}

TEST(InterstitialMediator, DestroyReleasesEveryLoadedAdUntilTheNextPass) {
  InterstitialSlot s(0.0, 0, {FIRST, SECOND});
  s.slot.RequestAd();
  s.Settle();
  s.log.Clear();
  s.slot.Destroy();
  // The adapters remain in the slot after Destroy with just their ads gone, so they can still be
  // indexed here and filled again by the next RequestAd.
  EXPECT_FALSE(s.Loaded(0) || s.Loaded(1));
  EXPECT_EQ(s.Texts(), (Lines{"Destroy AdMob interstitial " + Masked(FIRST), "Destroy AdMob interstitial " + Masked(SECOND)}));
  EXPECT_FALSE(s.slot.ShowInterstitial(true, nullptr));
  s.slot.RequestAd();
  s.Settle();
  EXPECT_TRUE(s.slot.ShowInterstitial(true, nullptr));
}
