/*
 * Turns the game's ad calls, made by slot name or by index, into calls on that slot's mediator.
 * One process-wide state holds the current front, the banner mediator and two maps of mediators
 * keyed by slot name. The first component to wake becomes the front and starts the chain that
 * fills the maps: fetch the remote configuration, activate it, read the settings, start the SDK,
 * then parse a stack for each slot name of the front. Index calls look the name up in the front's
 * lists and go on to the name overloads, which run the mediator behind a guard that logs
 * exceptions.
 */
#include "ads/AdMediator.h"

#include <exception>
#include <map>
#include <memory>

#include "ads/BannerMediator.h"
#include "ads/Dispatcher.h"
#include "ads/InterstitialMediator.h"
#include "ads/RewardedMediator.h"
#include "ads/remote/RemoteConfig.h"
#include "ads/sdk/MobileAds.h"
#include "runtime/GameObject.h"
#include "runtime/Log.h"
#include "runtime/World.h"
#include "util/StringExtensions.h"

namespace xol::AdMediator {

using runtime::Log;

namespace {

// What every front shares. The mediators of the slots are built once the ad configuration has
// arrived; until then the maps stay empty and the banner mediator has no units.
struct FrontState {
  // Not owned: set in Awake and cleared in OnDestroy, so it is null before the first front and
  // between two fronts.
  AdMediator* instance = nullptr;
  // Set when the fetch starts, not when it succeeds, and kept when the front is destroyed.
  bool initialized = false;
  // The transparent comparator lets Find search with a string_view without building a string.
  std::map<std::string, std::unique_ptr<InterstitialMediator>, std::less<>> _interstitials;
  std::map<std::string, std::shared_ptr<RewardedMediator>, std::less<>> _rewards;
  // Exists from the start, so the banner calls need no null check.
  std::shared_ptr<BannerMediator> _banner = std::make_shared<BannerMediator>();
};

FrontState& State() {
  static FrontState state;
  return state;
}

// Works for both maps, as unique_ptr and shared_ptr each have get(). The map keeps ownership: the
// pointer is good only until the slot is replaced or the state is reset.
template <typename Map>
auto* Find(const Map& mediators, std::string_view name) {
  const auto it = mediators.find(name);
  return it == mediators.end() ? nullptr : it->second.get();
}

// Rethrows to get back the exception's type, so that what() can be logged. The pointer must not be
// null; callers take it from current_exception inside a catch block.
void LogException(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    Log::Error(e.what());
  } catch (...) {
    Log::Error("Unknown exception in the ad front");
  }
}

// Ads must never stop the game: whatever a mediator throws ends here as one log line.
template <typename R, typename F>
R Guarded(R fallback, F&& body) {
  try {
    return body();
  } catch (...) {
    LogException(std::current_exception());
  }
  return fallback;
}

// For bodies without a result: wraps the body in one that returns a bool, so the overload above
// does the catching, and drops that bool.
template <typename F>
void Guarded(F&& body) {
  Guarded(false, [&] {
    body();
    return false;
  });
}

std::string Masked(const std::string& id) { return core::StringExtensions::Obfuscate(id, 0, 4); }

const std::string* SlotAt(const std::vector<std::string>& names, int index) {
  // With two names, indexes 0 and 1 give a pointer, while 2 and -1 give null. The pointer refers
  // into the vector, so it lasts only while the vector is unchanged.
  if (index < 0 || static_cast<size_t>(index) >= names.size()) return nullptr;
  return &names[static_cast<size_t>(index)];
}

// The game passes only indexes its front has; another one is a slip that must not throw.
const std::string* InterstitialSlot(int index) {
  // Needs a front: callers check State().instance first.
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

bool AdMediator::Initialized() { return State().initialized; }

void AdMediator::Awake() {
  FrontState& state = State();
  // A later AdMediator leaves here, before it is moved to the root or kept across screens, and so
  // ends with its own screen.
  if (state.instance) return;
  // Must come before Initialize, which does nothing while there is no front.
  state.instance = this;
  // Only roots outlive their screen.
  if (Object().Parent()) Object().SetParent(nullptr, true);
  Object().KeepAcrossScreens();
  try {
    // For a second front in the same process this returns at once, yet the two calls after it run
    // again.
    Initialize();
    sdk::MobileAds::SetSecondNetworkConsent(true);
    sdk::MobileAds::InitializeSecondNetwork();
  } catch (...) {
    LogException(std::current_exception());
  }
}

void AdMediator::OnDestroy() {
  FrontState& state = State();
  // An inert AdMediator going away with its screen must not clear the real front.
  if (state.instance != this) return;
  Log::Info("OnDestroy");
  // The front outlives every screen, so this is the end of its world: a later world makes its own
  // front, while the configuration stays fetched (or not) for the process.
  state.instance = nullptr;
}

void AdMediator::Initialize() {
  FrontState& state = State();
  if (state.initialized || !state.instance) return;
  // Set before the request goes out, so neither a second call nor a later front fetches again,
  // even after a failure.
  state.initialized = true;
  Log::Info("Fetching remote config");
  runtime::World* world = &state.instance->GetWorld();
  // The callback captures the world but not the front; InitializeAdNetworks looks up the front
  // again when it runs.
  remote::RemoteConfig::FetchAsync(*world, state.instance->remoteConfig, CACHE_EXPIRATION, [world](const remote::TaskResult& task) {
    if (task.IsCompleted()) {
      remote::RemoteConfig::ActivateAsync(*world, [](const remote::TaskResult&) {
        Log::Info("Remote config fetched");
        // This callback may run long after the try block in Awake has been left, so it needs its
        // own.
        try {
          InitializeAdNetworks();
        } catch (...) {
          LogException(std::current_exception());
        }
      });
    } else {
      Log::Error("Remote config fetch failed");
      Log::Error(task.error.empty() ? std::string("The fetch was cancelled") : task.error);
    }
  });
}

void AdMediator::InitializeAdNetworks() {
  const std::string settingsText = remote::RemoteConfig::GetValue(SETTINGS_KEY);
  if (settingsText.empty()) {
    Log::Warning("No mediator settings fetched");
    return;
  }
  // Parsed before the SDK is started: settings that cannot be read throw here, with no network
  // initialized and no mediator built.
  const AdMediatorSettings settings = AdMediatorSettings::fromJson(settingsText);
  Log::Info("AdMob: initialize for app " + Masked(settings.adMobAppId));
  // The adapter states are only logged; the mediators below are built without waiting for them.
  sdk::MobileAds::Initialize([](const std::map<std::string, sdk::AdapterState>& states) {
    for (const auto& [adapter, adapterState] : states)
      Log::Info("Adapter: " + adapter + (adapterState == sdk::AdapterState::Ready ? " is initialized." : " not ready."));
  });
  sdk::MobileAds::SetThirdNetworkMetaData("gdpr.consent", true);
  sdk::MobileAds::SetThirdNetworkMetaData("privacy.consent", true);

  const AdMediator* front = State().instance;
  // The front may have been destroyed while the fetch was running; then there are no slot names to
  // build from.
  if (!front) return;
  // Copies: the names must not change under the loops.
  const std::string bannerName = front->banner;
  const std::vector<std::string> interstitialNames = front->interstitials;
  const std::vector<std::string> rewardedNames = front->rewardedVideos;
  // A stack that cannot be read throws and ends the sequence. If the second interstitial's stack
  // is bad, the banner and the first interstitial are ready, but no rewarded slot gets built.
  InitBanner(bannerName);
  for (const std::string& name : interstitialNames) InitInterstitials(name);
  for (const std::string& name : rewardedNames) InitRewardedVideo(name);
}

std::optional<MediationStack> AdMediator::GetMediationStack(std::string_view name) {
  // A slot named "menu" reads the key "AdMediator_menu". The name "settings" is taken, since it
  // would give SETTINGS_KEY.
  const std::string key = std::string(STACK_KEY_PREFIX) + std::string(name);
  const std::string text = remote::RemoteConfig::GetValue(key);
  if (text.empty()) {
    Log::Warning("No remote config for mediation: " + key);
    return std::nullopt;
  }
  return MediationStack::fromJson(text);
}

void AdMediator::InitBanner(std::string_view name) {
  if (name.empty()) return;
  const std::optional<MediationStack> stack = GetMediationStack(name);
  if (!stack) {
    Log::Warning("No settings found for banner: " + std::string(name));
    return;
  }
  Log::Info("Init mediator for banner: " + std::string(name));
  // The one banner mediator is set up in place, whereas the other kinds get a new object per slot.
  State()._banner->Init(*stack);
}

void AdMediator::InitInterstitials(std::string_view name) {
  if (name.empty()) return;
  const std::optional<MediationStack> stack = GetMediationStack(name);
  if (!stack) {
    Log::Warning("No settings found for interstitial video: " + std::string(name));
    return;
  }
  Log::Info("Init mediator for interstitial: " + std::string(name));
  auto mediator = std::make_unique<InterstitialMediator>();
  // The slots outlive the worlds of a process: their clock is the world of the front of the moment.
  mediator->clock = [] {
    const AdMediator* front = State().instance;
    return front ? front->GetWorld().Time().time : 0.0;
  };
  // Runs before the map is touched: if it throws, a mediator already stored under this name stays.
  mediator->Init(*stack, std::string(name));
  // A repeated name replaces the earlier mediator and destroys it.
  State()._interstitials.insert_or_assign(std::string(name), std::move(mediator));
}

void AdMediator::InitRewardedVideo(std::string_view name) {
  if (name.empty()) return;
  const std::optional<MediationStack> stack = GetMediationStack(name);
  if (!stack) {
    Log::Warning("No settings found for rewarded video: " + std::string(name));
    return;
  }
  Log::Info("Init mediator for rewarded video: " + std::string(name));
  auto mediator = std::make_shared<RewardedMediator>();
  mediator->Init(*stack);
  State()._rewards.insert_or_assign(std::string(name), std::move(mediator));
}

void AdMediator::LoadBanner() {
  Guarded([] { State()._banner->RequestAd(); });
}

void AdMediator::ShowBanner() {
  Guarded([] { State()._banner->ShowBanner(); });
}

void AdMediator::HideBanner() {
  Guarded([] { State()._banner->HideBanner(); });
}

void AdMediator::DestroyBanner() {
  Guarded([] { State()._banner->DestroyBanner(); });
}

void AdMediator::FetchAsyncInterstitials() {
  const AdMediator* front = State().instance;
  if (!front) return;
  Guarded([front] {
    // Each call has its own guard inside, so one mediator that throws does not keep the remaining
    // slots from being fetched.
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
  // An empty std::function would throw when called, so a missing action becomes one that only
  // logs.
  if (!closedAction) closedAction = [] { Log::Info("Dummy closed action"); };
  // Called by the adapter when the ad is closed, on whatever thread reports that: it only queues.
  auto closedHandOver = [closedAction = std::move(closedAction)] {
    // The guard below has been left by the time the ad closes. This one covers the queuing, not
    // the action itself, which runs later.
    try {
      Dispatcher::RunOnMainThread(closedAction);
    } catch (...) {
      Log::Error("Exception throw while executing closedAction callback");
      LogException(std::current_exception());
    }
  };
  return Guarded(false, [&] {
    InterstitialMediator* mediator = Find(State()._interstitials, name);
    if (!mediator) {
      Log::Info("No Mediator intialized for: " + std::string(name));
      return false;
    }
    if (mediator->ShowInterstitial(force, std::move(closedHandOver))) return true;
    Log::Info("No interstitials shown for " + std::string(name));
    return false;
  });
}

bool AdMediator::ShowInterstitial(int index, bool force, std::function<void()> closedAction) {
  if (!State().instance) return false;
  const std::string* name = InterstitialSlot(index);
  // A bad index gives null, already logged by InterstitialSlot, and answers false without reaching
  // the mediator.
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
  // Uses SlotAt directly, since RewardedSlot would log a warning at each poll.
  const std::string* name = SlotAt(front->rewardedVideos, index);
  return name && IsRewardedVideoLoaded(*name);
}

bool AdMediator::ShowRewardedVideo(std::string_view name, std::function<void()> rewardCallback) {
  std::function<void()> guardedReward = GuardedReward(std::move(rewardCallback));
  return Guarded(false, [&] {
    RewardedMediator* mediator = Find(State()._rewards, name);
    if (!mediator) {
      Log::Info("No RewardedMediator intialized for: " + std::string(name));
      return false;
    }
    if (mediator->ShowRewardedVideo(std::move(guardedReward))) return true;
    Log::Info("No rewarded video shown for " + std::string(name));
    return false;
  });
}

bool AdMediator::ShowRewardedVideo(int index, std::function<void()> rewardCallback) {
  if (!State().instance) return false;
  const std::string* name = RewardedSlot(index);
  return name && ShowRewardedVideo(*name, std::move(rewardCallback));
}

void AdMediator::DestroyAds() {
  Log::Info("Destroy ads");
  Guarded([] {
    State()._banner->DestroyBanner();
    // The mediators stay in the map, so a later fetch finds them again. The rewarded ones are not
    // touched.
    for (const auto& [name, mediator] : State()._interstitials) mediator->Destroy();
  });
}

void AdMediator::ResetForTests() {
  // Replacing the whole state destroys the mediators and makes a new banner mediator. A front
  // still alive no longer matches the instance, so its OnDestroy does nothing.
  State() = FrontState{};
  remote::RemoteConfig::ResetForTests();
}

}  // namespace xol::AdMediator
