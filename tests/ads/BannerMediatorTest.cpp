/*
 * Tests how the banner mediator walks its list of units over the test network. RequestAd asks the
 * first unit; each failure hands the request for the next one to the main thread, until a unit
 * loads or the list ends. ShowBanner then picks a loaded banner and remembers it until it is
 * destroyed. The mediator's lines and the adapters' lines share one log, which is how the tests
 * see the order of the steps.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AdsFixtures.h"
#include "ads/AdMobBanner.h"
#include "ads/BannerMediator.h"

using xol::AdMediator::AdMobBanner;
using xol::AdMediator::BannerMediator;
using xol::AdMediator::MediationStack;
using Lines = std::vector<std::string>;

namespace {

const std::string A = "test/banner/nofill";
const std::string B = "test/banner";
const std::string C = "test/banner/fill";

// The one banner slot over the test network.
struct BannerSlot : AdsWorld {
  std::shared_ptr<BannerMediator> banners = std::make_shared<BannerMediator>();

  // The order of the ids is the order in which the chain tries them.
  explicit BannerSlot(const std::vector<std::string>& units) {
    MediationStack stack;
    stack.intervalSeconds = 30;
    for (const std::string& id : units) stack.adUnits.push_back({"AdMob", "banner", id});
    banners->Init(stack);
  }
  // A failure hands the next request to the main thread: one frame for each unit of the chain.
  void Settle() {
    // A chain needs at most one round for each unit, so four are enough for the lists of up to
    // three used here. A longer list needs more.
    for (int i = 0; i < 4; ++i) AdsWorld::Settle();
  }
  // Which units were asked to load, in order.
  Lines Requested() const { return LinesStartingWith("Request AdMob banner: "); }
  // The cast holds because Init adds AdMob banners only.
  const AdMobBanner* At(size_t i) const { return static_cast<const AdMobBanner*>(banners->_banners.at(i).get()); }
};

}  // namespace

TEST(BannerMediator, AFailingUnitMovesTheChainOnAndTheFirstLoadedOneStaysShown) {
  BannerSlot slot({A, B, C});
  slot.banners->RequestAd();
  slot.Settle();
  // One line for A and one for B. C is never asked, although it would fill.
  EXPECT_EQ(slot.Count("Request banners"), 2);
  EXPECT_EQ(slot.Requested(), (Lines{"Request AdMob banner: " + Masked(A), "Request AdMob banner: " + Masked(B)}))
      << "the chain ends at the first banner that loads";

  slot.log.Clear();
  EXPECT_TRUE(slot.banners->ShowBanner());
  EXPECT_EQ(slot.banners->currentShownBanner, slot.banners->_banners[1].get());
  slot.banners->HideBanner();
  EXPECT_TRUE(slot.banners->ShowBanner());
  EXPECT_EQ(slot.Texts(), (Lines{"Show banner", "Show AdMob banner: " + Masked(B), "Hide banner", "Show AdMob banner: " + Masked(B)}))
      << "the same banner comes back without a new walk over the list";
  ExpectNoUnitIdInClear(slot.Texts());
}

TEST(BannerMediator, WhenEveryUnitFailsTheChainEndsAndNothingShows) {
  BannerSlot slot({A, "test/banner/nofill,latency=2"});
  slot.banners->RequestAd();
  slot.Settle();
  // Two units give two requests, then a third step runs past the end of the list and stops.
  EXPECT_EQ(slot.Count("Request banners"), 3) << "one line per step, the last finding no further banner";
  EXPECT_EQ(slot.Requested().size(), 2u);

  slot.log.Clear();
  EXPECT_FALSE(slot.banners->ShowBanner());
  EXPECT_EQ(slot.Texts(), (Lines{"Show banner", "Show banner failed: No banners loaded"}));
  slot.banners->HideBanner();
  EXPECT_EQ(slot.Texts().size(), 2u) << "hiding what never showed says nothing";
}

TEST(BannerMediator, ADestroyedBannerShowsOnlyAfterTheNextLoad) {
  BannerSlot slot({B});
  slot.banners->RequestAd();
  slot.Settle();
  ASSERT_TRUE(slot.banners->ShowBanner());

  // Destroying forgets the shown banner but keeps it in the list, so the next request can load the
  // same object again.
  slot.banners->DestroyBanner();
  EXPECT_EQ(slot.banners->currentShownBanner, nullptr);
  slot.log.Clear();
  EXPECT_FALSE(slot.banners->ShowBanner());
  EXPECT_EQ(slot.Texts(), (Lines{"Show banner", "Show banner failed: No banners loaded"}));

  slot.banners->RequestAd();
  slot.Settle();
  EXPECT_TRUE(slot.banners->ShowBanner());
  EXPECT_EQ(slot.banners->currentShownBanner, slot.banners->_banners[0].get());
  ExpectNoUnitIdInClear(slot.Texts());
}

TEST(BannerMediator, InitAppendsAdMobUnitsOnlyPlacedAtTheTop) {
  BannerSlot slot({});
  MediationStack stack;
  // Only the third entry counts: the network name must match "AdMob" exactly, case included, while
  // an empty second field does not keep a unit out.
  stack.adUnits = {{"Other", "banner", "test/banner"}, {"admob", "banner", "test/banner"}, {"AdMob", "", B}};
  slot.banners->Init(stack);
  slot.banners->Init(stack);
  // The slot began with no units, and each Init added one without clearing the list: 0 + 1 + 1 =
  // 2.
  ASSERT_EQ(slot.banners->_banners.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(slot.At(i)->adUnitId, B);
    EXPECT_EQ(slot.At(i)->position, xol::AdMediator::BannerPosition::TOP);
  }
}
