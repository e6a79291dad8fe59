#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../runtime/RuntimeFixtures.h"
#include "ads/BannerMediator.h"

using xol::AdMediator::BannerMediator;
using xol::AdMediator::IBanner;

namespace {

// A banner unit whose load fails or succeeds as told, recording what was asked of it.
struct FakeBanner : IBanner {
  FakeBanner(std::string n, bool loads, std::vector<std::string>& record) : name(std::move(n)), loadSucceeds(loads), calls(record) {}
  void load(std::function<void()> failed) override {
    calls.push_back("load " + name);
    loaded = loadSucceeds;
    if (!loaded) failed();
  }
  bool Show() override {
    calls.push_back("show " + name);
    return loaded && !destroyed;
  }
  void Hide() override { calls.push_back("hide " + name); }
  void Destroy() override {
    calls.push_back("destroy " + name);
    destroyed = true;
    loaded = false;
  }
  std::string name;
  bool loadSucceeds;
  std::vector<std::string>& calls;
  bool loaded = false;
  bool destroyed = false;
};

std::vector<std::string> Texts(const LogCapture& log) {
  std::vector<std::string> lines;
  for (const auto& e : log.Entries()) lines.push_back(e.text);
  return lines;
}

}  // namespace

TEST(BannerMediator, LoadsInTurnShowsTheFirstLoadedAndKeepsShowingIt) {
  LogCapture log;
  std::vector<std::string> calls;
  BannerMediator banners;
  banners._banners.push_back(std::make_unique<FakeBanner>("A", false, calls));
  banners._banners.push_back(std::make_unique<FakeBanner>("B", true, calls));
  IBanner* b = banners._banners[1].get();

  banners.RequestAd();
  EXPECT_EQ(calls, (std::vector<std::string>{"load A", "load B"}));
  EXPECT_EQ(Texts(log), (std::vector<std::string>{"Request banners", "Request banners"}));

  calls.clear();
  log.Clear();
  EXPECT_TRUE(banners.ShowBanner());
  EXPECT_EQ(banners.currentShownBanner, b);
  banners.HideBanner();
  EXPECT_TRUE(banners.ShowBanner());
  EXPECT_EQ(calls, (std::vector<std::string>{"show A", "show B", "hide B", "show B"})) << "no second walk over the list";
  EXPECT_EQ(Texts(log), (std::vector<std::string>{"Show banner", "Hide banner"}));

  calls.clear();
  log.Clear();
  banners.DestroyBanner();
  EXPECT_EQ(banners.currentShownBanner, nullptr);
  EXPECT_FALSE(banners.ShowBanner()) << "a destroyed banner shows again only after a new load";
  EXPECT_EQ(calls, (std::vector<std::string>{"destroy A", "destroy B", "show A", "show B"}));
  EXPECT_EQ(Texts(log), (std::vector<std::string>{"Hide banner", "Show banner", "Show banner failed: No banners loaded"}));
}
