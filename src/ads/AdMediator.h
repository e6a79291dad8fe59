#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Component.h"

namespace xol::AdMediator {

// The one front through which the game asks for ads. The first one created becomes the front and
// outlives its screen; later ones stay inert. Its operations are process-wide and safe to call at
// any time: until the ad configuration has arrived no slot has a mediator, so they log why and
// answer false. None of them throws towards the game.
class AdMediator : public runtime::Component {
 public:
  // Slot names in index order: the game shows interstitial 0 after a turn and 1 on leaving a game.
  std::vector<std::string> interstitials;
  // The game's joker video is slot 0.
  std::vector<std::string> rewardedVideos;
  // Empty: no banner.
  std::string banner;

  // The front, or none before the first AdMediator was created.
  static AdMediator* Instance();

  static void LoadBanner();
  static void ShowBanner();
  static void HideBanner();
  static void DestroyBanner();

  static void FetchAsyncInterstitials();
  static void FetchAsyncInterstitial(std::string_view name);
  static void FetchAsyncInterstitial(int index);
  static void ResetShowTime();
  static void ResetShowTime(std::string_view adUnitName);
  // closedAction runs only when this call answered true and the shown ad was closed.
  static bool ShowInterstitial(std::string_view name, bool force, std::function<void()> closedAction);
  static bool ShowInterstitial(int index, bool force, std::function<void()> closedAction);

  static void FetchAsyncRewardedVideo(std::string_view name);
  static void FetchAsyncRewardedVideo(int index);
  static bool IsRewardedVideoLoaded(std::string_view name);
  static bool IsRewardedVideoLoaded(int index);
  // rewardCallback runs at most once, and never when this call answered false.
  static bool ShowRewardedVideo(std::string_view name, std::function<void()> rewardCallback);
  static bool ShowRewardedVideo(int index, std::function<void()> rewardCallback);

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace xol::AdMediator
