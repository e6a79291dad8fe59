#pragma once

// The mobile ads SDK layer the ad adapters and the ad front talk to. The ads themselves come from
// one pluggable backend, set at program start (see TestAdNetwork.h); with no backend every load
// fails with "no ad network available".
//
// Events may be raised on a thread other than the main thread. Attach handlers before the first
// LoadAd of an object; handlers run outside every lock of this layer.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace xol::AdMediator::sdk {

enum class AdapterState { NotReady, Ready };

enum class AdFormat { Banner, Interstitial, Rewarded };

enum class AdPosition { Top, Bottom };

struct AdSize {
  int width = 0;
  int height = 0;

  // The standard phone banner, in density-independent pixels.
  static AdSize Banner() { return {320, 50}; }
};

struct AdError {
  std::string message;
  const std::string& GetMessage() const { return message; }
};

// Built anew for every load. The game asks for no keywords and no targeting, so it carries nothing.
struct AdRequest {};

struct Reward {
  double amount = 0;
  std::string type;
};

// What the last load reported about who served the ad.
class ResponseInfo {
 public:
  ResponseInfo() = default;
  explicit ResponseInfo(std::string mediationAdapterClassName)
      : mediationAdapterClassName_(std::move(mediationAdapterClassName)) {}
  const std::string& MediationAdapterClassName() const { return mediationAdapterClassName_; }

 private:
  std::string mediationAdapterClassName_;
};

// A list of handlers that may be raised from any thread. Raise copies the list under a short lock
// and calls the handlers outside it, so a handler may add handlers or clear the event.
template <typename... Args>
class Event {
 public:
  void operator+=(std::function<void(Args...)> handler) {
    if (!handler) return;
    std::lock_guard lock(mutex_);
    handlers_.push_back(std::move(handler));
  }
  void Clear() {
    std::vector<std::function<void(Args...)>> dropped;
    {
      std::lock_guard lock(mutex_);
      dropped.swap(handlers_);
    }
  }
  void Raise(const Args&... args) const {
    std::vector<std::function<void(Args...)>> handlers;
    {
      std::lock_guard lock(mutex_);
      handlers = handlers_;
    }
    for (auto& handler : handlers) handler(args...);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void(Args...)>> handlers_;
};

// What every ad object shares: its unit, its load state and the delivery of its events. The
// backend that serves the ad drives it through the Deliver* calls, on any thread.
class AdObject : public std::enable_shared_from_this<AdObject> {
 public:
  virtual ~AdObject() = default;
  AdObject(const AdObject&) = delete;
  AdObject& operator=(const AdObject&) = delete;

  AdFormat Format() const { return format_; }
  const std::string& AdUnitId() const { return adUnitId_; }
  bool IsLoaded() const;
  bool IsDestroyed() const;
  ResponseInfo GetResponseInfo() const;

  // Backend side. Each does nothing once the object is destroyed.
  void DeliverLoaded(const ResponseInfo& info);
  void DeliverFailedToLoad(const AdError& error);
  void DeliverFailedToShow(const AdError& error);
  void DeliverUserEarnedReward(const Reward& reward);
  void DeliverClosed();

 protected:
  AdObject(AdFormat format, std::string adUnitId) : format_(format), adUnitId_(std::move(adUnitId)) {}

  void RequestLoad();
  void RequestShow();
  void RequestHide();
  // After this returns no handler of this object runs any more: an event being delivered on
  // another thread is waited for; one delivered on this thread (a handler destroying its own ad)
  // goes on to its end.
  void MarkDestroyed();
  virtual void ClearHandlers() = 0;

  Event<> onLoaded_;
  Event<const AdError&> onFailedToLoad_;
  Event<const AdError&> onFailedToShow_;
  Event<const Reward&> onEarnedReward_;
  Event<> onClosed_;

 private:
  template <typename F>
  void Deliver(F&& raise);

  const AdFormat format_;
  const std::string adUnitId_;
  mutable std::mutex stateMutex_;
  bool loaded_ = false;
  bool destroyed_ = false;
  ResponseInfo response_;
  // Held while a handler runs; recursive because a handler may destroy its own ad.
  std::recursive_mutex deliveryMutex_;
};

class BannerView : public AdObject {
 public:
  static std::shared_ptr<BannerView> Create(const std::string& adUnitId, AdSize size, AdPosition position);

  Event<>& OnAdLoaded = onLoaded_;
  Event<const AdError&>& OnAdFailedToLoad = onFailedToLoad_;

  AdSize Size() const { return size_; }
  AdPosition Position() const { return position_; }
  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void Destroy();

 private:
  BannerView(std::string adUnitId, AdSize size, AdPosition position)
      : AdObject(AdFormat::Banner, std::move(adUnitId)), size_(size), position_(position) {}
  void ClearHandlers() override;

  AdSize size_;
  AdPosition position_;
};

class InterstitialAd : public AdObject {
 public:
  static std::shared_ptr<InterstitialAd> Create(const std::string& adUnitId);

  Event<>& OnAdLoaded = onLoaded_;
  Event<const AdError&>& OnAdFailedToLoad = onFailedToLoad_;
  Event<const AdError&>& OnAdFailedToShow = onFailedToShow_;
  Event<>& OnAdClosed = onClosed_;

  void LoadAd(const AdRequest& request);
  void Show();
  void Destroy();

 private:
  explicit InterstitialAd(std::string adUnitId) : AdObject(AdFormat::Interstitial, std::move(adUnitId)) {}
  void ClearHandlers() override;
};

class RewardedAd : public AdObject {
 public:
  static std::shared_ptr<RewardedAd> Create(const std::string& adUnitId);

  Event<>& OnAdLoaded = onLoaded_;
  Event<const AdError&>& OnAdFailedToLoad = onFailedToLoad_;
  Event<const AdError&>& OnAdFailedToShow = onFailedToShow_;
  Event<const Reward&>& OnUserEarnedReward = onEarnedReward_;
  Event<>& OnAdClosed = onClosed_;

  void LoadAd(const AdRequest& request);
  void Show();
  // Stops all events of this ad; the game only drops its rewarded ads, this is for teardown.
  void Destroy();

 private:
  explicit RewardedAd(std::string adUnitId) : AdObject(AdFormat::Rewarded, std::move(adUnitId)) {}
  void ClearHandlers() override;
};

// The one implementation behind the SDK: serves the ads and raises their events.
class AdNetworkBackend {
 public:
  virtual ~AdNetworkBackend() = default;
  virtual void Initialize(std::function<void(std::map<std::string, AdapterState>)> onComplete) = 0;
  virtual void Load(std::shared_ptr<AdObject> ad) = 0;
  // Full-screen ads: present it; banners: make the view visible.
  virtual void Show(std::shared_ptr<AdObject> ad) = 0;
  // Banners only.
  virtual void Hide(AdObject& ad) = 0;
  virtual void Destroyed(AdObject& ad) = 0;
  // Consent settings passed on to the mediation adapters of the partner networks.
  virtual void SetSecondNetworkConsent(bool) {}
  virtual void InitializeSecondNetwork() {}
  virtual void SetThirdNetworkMetaData(const std::string&, bool) {}
};

class MobileAds {
 public:
  // onComplete gets the state of every mediation adapter, possibly on another thread. Without a
  // backend it gets an empty map.
  static void Initialize(std::function<void(std::map<std::string, AdapterState>)> onComplete);
  // The user-consent flag of the second network's mediation adapter, and its start.
  static void SetSecondNetworkConsent(bool consent);
  static void InitializeSecondNetwork();
  // A consent metadata value of the third network's mediation adapter.
  static void SetThirdNetworkMetaData(const std::string& key, bool value);

  // Set once at program start, before the first ad is made; nullptr removes it (at shutdown).
  static void SetBackend(std::shared_ptr<AdNetworkBackend> backend);
  static std::shared_ptr<AdNetworkBackend> Backend();

  static constexpr const char* NO_NETWORK_MESSAGE = "no ad network available";
};

}  // namespace xol::AdMediator::sdk
