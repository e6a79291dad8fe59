#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ads/MediationStack.h"
#include "ads/remote/RemoteConfig.h"
#include "runtime/Component.h"

namespace xol::AdMediator {

// The one front through which the game asks for ads. The first one created becomes the front,
// outlives its screen, fetches the remote configuration once per process, starts the ad networks
// and builds one mediator per configured slot; later ones stay inert. Its operations are
// process-wide and safe to call at any time: until the configuration has arrived no slot has a
// mediator, so they log why and answer false. None of them throws towards the game.
class AdMediator : public runtime::Component {
 public:
  static constexpr std::string_view SETTINGS_KEY = "AdMediator_settings";
  // Followed by a slot name: that slot's mediation stack.
  static constexpr std::string_view STACK_KEY_PREFIX = "AdMediator_";
  static constexpr std::chrono::seconds CACHE_EXPIRATION = std::chrono::minutes(5);

  // Slot names in index order: the game shows interstitial 0 after a turn and 1 on leaving a game.
  std::vector<std::string> interstitials;
  // The game's joker video is slot 0.
  std::vector<std::string> rewardedVideos;
  // Empty: no banner.
  std::string banner;
  // Where the front fetches the remote configuration from and keeps its cache: the first front
  // fetches as soon as it is made.
  const remote::RemoteConfig::Source remoteConfig;

  explicit AdMediator(remote::RemoteConfig::Source source = {}) : remoteConfig(std::move(source)) {}

  // The front, or none before the first AdMediator was created.
  static AdMediator* Instance();
  // The configuration has been asked for in this process; it is never asked for again.
  static bool Initialized();

  // Fetches the configuration for the front; nothing before there is one.
  static void Initialize();
  // Throws when a configuration value cannot be read; what was built before stays.
  static void InitializeAdNetworks();
  // None when the slot has no stack; throws MediationJsonError for one that cannot be read.
  static std::optional<MediationStack> GetMediationStack(std::string_view name);

  // Build a slot's mediator from its stack; they throw as GetMediationStack does.
  static void InitBanner(std::string_view name);
  static void LoadBanner();
  static void ShowBanner();
  static void HideBanner();
  static void DestroyBanner();

  static void InitInterstitials(std::string_view name);
  static void FetchAsyncInterstitials();
  static void FetchAsyncInterstitial(std::string_view name);
  static void FetchAsyncInterstitial(int index);
  static void ResetShowTime();
  static void ResetShowTime(std::string_view adUnitName);
  // closedAction runs on the main thread, at a frame after the shown ad was closed, and only when
  // this call answered true.
  static bool ShowInterstitial(std::string_view name, bool force, std::function<void()> closedAction);
  static bool ShowInterstitial(int index, bool force, std::function<void()> closedAction);

  static void InitRewardedVideo(std::string_view name);
  static void FetchAsyncRewardedVideo(std::string_view name);
  static void FetchAsyncRewardedVideo(int index);
  static bool IsRewardedVideoLoaded(std::string_view name);
  static bool IsRewardedVideoLoaded(int index);
  // rewardCallback runs at most once, on the main thread at a frame after the reward was earned,
  // and never when this call answered false.
  static bool ShowRewardedVideo(std::string_view name, std::function<void()> rewardCallback);
  static bool ShowRewardedVideo(int index, std::function<void()> rewardCallback);

  // Releases the banners' and the interstitials' ad objects; the next loads make them again.
  void DestroyAds();

  // Back to a fresh process: no front, nothing fetched, no mediators.
  static void ResetForTests();

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace xol::AdMediator
