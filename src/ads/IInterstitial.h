#pragma once

#include <functional>
#include <string>

namespace xol::AdMediator {

// One interstitial unit of an ad network, as the interstitial mediator drives it.
class IInterstitial {
 public:
  virtual ~IInterstitial() = default;
  // Remembers the unit id and releases any ad held so far; nothing is loaded.
  virtual void Init(const std::string& adUnitId) = 0;
  virtual bool IsLoaded() = 0;
  // Starts loading unless an ad is already loaded (then it only logs). fail gets this adapter, at
  // most once, if this load fails; it may be called on an ad network thread.
  virtual void RequestAd(std::function<void(IInterstitial*)> fail) = 0;
  // False when no ad is loaded. Otherwise starts showing and drops the ad (no longer loaded);
  // callbackAdClosed is called once, when the shown ad is closed, possibly on another thread.
  virtual bool ShowIntestitial(std::function<void()> callbackAdClosed) = 0;
  // Releases the ad; the adapter is no longer loaded.
  virtual void Destroy() = 0;
};

}  // namespace xol::AdMediator
