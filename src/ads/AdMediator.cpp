#include "ads/AdMediator.h"

#include <exception>
#include <map>
#include <memory>

#include "ads/BannerMediator.h"
#include "ads/SlotMediators.h"
#include "runtime/GameObject.h"
#include "runtime/Log.h"

namespace xol::AdMediator {

using runtime::Log;

namespace {

// What every front shares. The mediators of the slots are built once the ad configuration has
// arrived; until then the maps stay empty and the banner mediator has no units.
struct FrontState {
  AdMediator* instance = nullptr;
  std::map<std::string, std::unique_ptr<InterstitialMediator>, std::less<>> _interstitials;
  std::map<std::string, std::unique_ptr<RewardedMediator>, std::less<>> _rewards;
  BannerMediator _banner;
};

FrontState& State() {
  static FrontState state;
  return state;
}

template <typename Map>
auto* Find(const Map& mediators, std::string_view name) {
  const auto it = mediators.find(name);
  return it == mediators.end() ? nullptr : it->second.get();
}

// Ads must never stop the game: whatever a mediator throws ends here as one log line.
template <typename R, typename F>
R Guarded(R fallback, F&& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    Log::Error(e.what());
  } catch (...) {
    Log::Error("Unknown exception in the ad front");
  }
  return fallback;
}

template <typename F>
void Guarded(F&& body) {
  Guarded(false, [&] {
    body();
    return false;
  });
}

const std::string* SlotAt(const std::vector<std::string>& names, int index) {
  if (index < 0 || static_cast<size_t>(index) >= names.size()) return nullptr;
  return &names[static_cast<size_t>(index)];
}

const std::string* InterstitialSlot(int index) {
  const std::string* name = SlotAt(State().instance->interstitials, index);
  if (!name) Log::Warning("No interstitial slot at index " + std::to_string(index));
  return name;
}

const std::string* RewardedSlot(int index) {
  const std::string* name = SlotAt(State().instance->rewardedVideos, index);
  if (!name) Log::Warning("No rewarded video slot at index " + std::to_string(index));
  return name;
}

}  // namespace

AdMediator* AdMediator::Instance() { return State().instance; }

void AdMediator::Awake() {
  FrontState& state = State();
  if (state.instance) return;
  state.instance = this;
  // Only roots outlive their screen.
  if (Object().Parent()) Object().SetParent(nullptr, true);
  Object().KeepAcrossScreens();
}

void AdMediator::OnDestroy() {
  FrontState& state = State();
  if (state.instance != this) return;
  Log::Info("OnDestroy");
  // The front outlives every screen, so this is the end of its world; a later world starts afresh.
  state.instance = nullptr;
}

void AdMediator::LoadBanner() {
  Guarded([] { State()._banner.RequestAd(); });
}

void AdMediator::ShowBanner() {
  Guarded([] { State()._banner.ShowBanner(); });
}

void AdMediator::HideBanner() {
  Guarded([] { State()._banner.HideBanner(); });
}

void AdMediator::DestroyBanner() {
  Guarded([] { State()._banner.DestroyBanner(); });
}

void AdMediator::FetchAsyncInterstitials() {
  const AdMediator* front = State().instance;
  if (!front) return;
  Guarded([front] {
    for (const std::string& name : front->interstitials) FetchAsyncInterstitial(name);
  });
}

void AdMediator::FetchAsyncInterstitial(std::string_view name) {
  Guarded([name] {
    Log::Info("Fetch interstitial for: " + std::string(name));
    if (InterstitialMediator* mediator = Find(State()._interstitials, name))
      mediator->RequestAd();
    else
      Log::Info("No interstitial mediator initialized: " + std::string(name));
  });
}

void AdMediator::FetchAsyncInterstitial(int index) {
  if (!State().instance) return;
  if (const std::string* name = InterstitialSlot(index)) FetchAsyncInterstitial(*name);
}

void AdMediator::ResetShowTime() {
  const AdMediator* front = State().instance;
  if (!front) return;
  for (const std::string& name : front->interstitials) ResetShowTime(name);
}

void AdMediator::ResetShowTime(std::string_view adUnitName) {
  if (adUnitName.empty()) return;
  Guarded([adUnitName] {
    if (InterstitialMediator* mediator = Find(State()._interstitials, adUnitName)) mediator->ResetShowTime();
  });
}

bool AdMediator::ShowInterstitial(std::string_view name, bool force, std::function<void()> closedAction) {
  if (!closedAction) closedAction = [] { Log::Info("Dummy closed action"); };
  return Guarded(false, [&] {
    InterstitialMediator* mediator = Find(State()._interstitials, name);
    if (!mediator) {
      Log::Info("No Mediator intialized for: " + std::string(name));
      return false;
    }
    if (mediator->ShowInterstitial(force, std::move(closedAction))) return true;
    Log::Info("No interstitials shown for " + std::string(name));
    return false;
  });
}

bool AdMediator::ShowInterstitial(int index, bool force, std::function<void()> closedAction) {
  if (!State().instance) return false;
  const std::string* name = InterstitialSlot(index);
  return name && ShowInterstitial(*name, force, std::move(closedAction));
}

void AdMediator::FetchAsyncRewardedVideo(std::string_view name) {
  Guarded([name] {
    Log::Info("Fetch rewarded video for: " + std::string(name));
    if (RewardedMediator* mediator = Find(State()._rewards, name))
      mediator->RequestAd();
    else
      Log::Info("No mediator for rewarded video initialized: " + std::string(name));
  });
}

void AdMediator::FetchAsyncRewardedVideo(int index) {
  if (!State().instance) return;
  if (const std::string* name = RewardedSlot(index)) FetchAsyncRewardedVideo(*name);
}

bool AdMediator::IsRewardedVideoLoaded(std::string_view name) {
  return Guarded(false, [name] {
    RewardedMediator* mediator = Find(State()._rewards, name);
    return mediator && mediator->IsLoaded();
  });
}

bool AdMediator::IsRewardedVideoLoaded(int index) {
  // Asked every half second by the joker button: a slot that is not there is simply not loaded.
  const AdMediator* front = State().instance;
  if (!front) return false;
  const std::string* name = SlotAt(front->rewardedVideos, index);
  return name && IsRewardedVideoLoaded(*name);
}

bool AdMediator::ShowRewardedVideo(std::string_view name, std::function<void()> rewardCallback) {
  return Guarded(false, [&] {
    RewardedMediator* mediator = Find(State()._rewards, name);
    if (!mediator) {
      Log::Info("No RewardedMediator intialized for: " + std::string(name));
      return false;
    }
    if (mediator->ShowRewardedVideo(std::move(rewardCallback))) return true;
    Log::Info("No rewarded video shown for " + std::string(name));
    return false;
  });
}

bool AdMediator::ShowRewardedVideo(int index, std::function<void()> rewardCallback) {
  if (!State().instance) return false;
  const std::string* name = RewardedSlot(index);
  return name && ShowRewardedVideo(*name, std::move(rewardCallback));
}

}  // namespace xol::AdMediator
