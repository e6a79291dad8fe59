/*
 * Checks the load chain of a rewarded slot: units are asked one after another until one loads, and
 * a failed load or a failed show moves on to the next. The unit ids themselves tell the test
 * network how to answer, so each test picks its chain by choosing ids and then compares the
 * request lines in the log. The last test checks on its own that a reward reported several times,
 * from several threads, is paid once and on the main thread.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AdsFixtures.h"
#include "ads/RewardedMediator.h"

using xol::AdMediator::MediationStack;
using xol::AdMediator::RewardedMediator;
using Lines = std::vector<std::string>;

namespace {

const std::string A = "test/rewarded/nofill";
const std::string B = "test/rewarded";
const std::string C = "test/rewarded/fill";

// One rewarded slot over the test network.
struct RewardedSlot : AdsWorld {
  std::shared_ptr<RewardedMediator> slot = std::make_shared<RewardedMediator>();

  explicit RewardedSlot(const std::vector<std::string>& units) : AdsWorld(ClosedByTheTest()) {
    MediationStack stack;
    stack.intervalSeconds = 600;  // not applied to rewarded videos
    for (const std::string& id : units) stack.adUnits.push_back({"AdMob", "rewarded", id});
    // A unit of another provider is added to every slot, so three ids must still give exactly
    // three rewards in the first test.
    stack.adUnits.push_back({"Other", "rewarded", "test/rewarded/other"});
    slot->Init(stack);
  }
  Lines Requested() const { return LinesStartingWith("AdMob request rewarded video: "); }
};

Lines RequestLines(const std::vector<std::string>& ids) {
  Lines lines;
  for (const std::string& id : ids) lines.push_back("AdMob request rewarded video: " + Masked(id));
  return lines;
}

}  // namespace

TEST(RewardedMediator, TheLoadChainStopsAtTheFirstUnitThatLoads) {
  RewardedSlot s({A, B, C});
  ASSERT_EQ(s.slot->_rewards.size(), 3u) << "other providers are skipped";
  EXPECT_FALSE(s.slot->IsLoaded());
  s.slot->RequestAd();
  s.Settle();
  // The first unit has no fill, the second loads, and the third is therefore never requested.
  EXPECT_EQ(s.Requested(), RequestLines({A, B}));
  EXPECT_TRUE(s.slot->IsLoaded());

  s.log.Clear();
  EXPECT_TRUE(s.slot->ShowRewardedVideo(nullptr));
  EXPECT_EQ(s.Texts(), (Lines{"AdMob rewarded video not loaded: " + Masked(A), "AdMob show rewarded video: " + Masked(B)}));
  ExpectNoUnitIdInClear(s.Texts());
}

TEST(RewardedMediator, AnAlreadyLoadedFirstUnitEndsTheChainAtOnce) {
  // The later ids could load as well, so a chain that ran on would show up as extra request lines.
  RewardedSlot s({C, B, "test/rewarded/fill,latency=2"});
  s.slot->RequestAd();
  s.Settle();
  ASSERT_EQ(s.Requested(), RequestLines({C}));

  s.log.Clear();
  s.slot->RequestAd();
  s.Settle();
  EXPECT_EQ(s.Texts(), (Lines{"AdMob rewarded video already loaded. Skip request: " + Masked(C)}));
}

TEST(RewardedMediator, AllUnitsFailingEndTheChainWithNothingLoaded) {
  RewardedSlot s({A, "test/rewarded/nofill,latency=2"});
  s.slot->RequestAd();
  s.Settle();
  EXPECT_EQ(s.Requested().size(), 2u);
  EXPECT_FALSE(s.slot->IsLoaded());
  EXPECT_FALSE(s.slot->ShowRewardedVideo([] {}));
}

TEST(RewardedMediator, ALoadedAdThatFailsToShowMovesTheChainOnWithoutAReward) {
  const std::string failing = "test/rewarded/failshow";
  RewardedSlot s({failing, B});
  s.slot->RequestAd();
  s.Settle();
  ASSERT_EQ(s.Requested(), RequestLines({failing}));

  int rewards = 0;
  // The show returns true because an ad was loaded; its failure is reported afterwards. The
  // request for the second unit then comes from the slot itself, with no RequestAd call by the
  // test.
  EXPECT_TRUE(s.slot->ShowRewardedVideo([&] { ++rewards; }));
  s.Settle();
  EXPECT_EQ(s.Requested(), RequestLines({failing, B}));
  EXPECT_TRUE(s.slot->IsLoaded());
  EXPECT_EQ(rewards, 0);
}

TEST(RewardGuard, PassesOnlyTheFirstOfRacingRewardsToTheMainThread) {
  AdsWorld w;
  int rewards = 0;
  const std::thread::id main = std::this_thread::get_id();
  std::thread::id ranOn;
  const std::function<void()> guarded = xol::AdMediator::GuardedReward([&] {
    ++rewards;
    ranOn = std::this_thread::get_id();
  });
  // Each thread gets its own copy of the function, so the first-reward mark has to be shared
  // between copies. Of the three calls one passes and two log a skip.
  std::thread first(guarded);
  std::thread second(guarded);
  first.join();
  second.join();
  guarded();
  EXPECT_EQ(rewards, 0) << "never inside the report";
  // The accepted reward waits for this frame step, even though the third call was already made on
  // the main thread.
  w.run->Step();
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(ranOn, main);
  EXPECT_EQ(w.Count("Already rewarded, skip doubled reward"), 2);
}
