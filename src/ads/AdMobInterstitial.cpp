#include "ads/AdMobInterstitial.h"

#include <exception>

#include "runtime/Log.h"
#include "util/StringExtensions.h"

namespace xol::AdMediator {

using runtime::Log;

namespace {

using FailSlot = SharedSlot<const std::function<void(IInterstitial*)>>;

// Empties slot only if it still holds ad: a newer request's ad stays.
void DropIfHeld(SharedSlot<sdk::InterstitialAd>& slot, const sdk::InterstitialAd* ad) {
  slot.ResetIfHeld(ad);
}

void LogHandlerFailure(const char* what) { Log::Error(std::string("AdMob interstitial event failed: ") + what); }

}  // namespace

AdMobInterstitial::~AdMobInterstitial() {
  // No event of its ads may reach this adapter once it is gone.
  if (auto ad = interstitial.exchange(nullptr)) ad->Destroy();
  if (auto ad = _shown.exchange(nullptr)) ad->Destroy();
}

std::string AdMobInterstitial::ObfuscatedAdUnit() const { return core::StringExtensions::Obfuscate(adUnitId, 0, 4); }

void AdMobInterstitial::Init(const std::string& unitId) {
  // The held ad stops reporting before the id its handlers log changes.
  auto held = interstitial.exchange(nullptr);
  if (held) held->Destroy();
  adUnitId = unitId;
  Log::Info("Init AdMob interstitial " + ObfuscatedAdUnit());
  if (held) Log::Info("Destroy AdMob interstitial " + ObfuscatedAdUnit());
}

void AdMobInterstitial::Destroy() {
  if (auto ad = interstitial.exchange(nullptr)) {
    Log::Info("Destroy AdMob interstitial " + ObfuscatedAdUnit());
    ad->Destroy();
  }
}

bool AdMobInterstitial::IsLoaded() {
  auto ad = interstitial.load();
  return ad && ad->IsLoaded();
}

void AdMobInterstitial::RequestAd(std::function<void(IInterstitial*)> fail) {
  if (IsLoaded()) {
    Log::Info("AdMob interstitial already loaded: " + ObfuscatedAdUnit());
    return;
  }
  auto ad = sdk::InterstitialAd::Create(adUnitId);
  // Bound to this request: its own ad and its own fail, whatever the adapter holds later.
  auto requestFail = std::make_shared<FailSlot>(
      fail ? std::make_shared<const std::function<void(IInterstitial*)>>(std::move(fail)) : nullptr);
  std::weak_ptr<sdk::InterstitialAd> weakAd = ad;
  sdk::InterstitialAd* const raw = ad.get();

  ad->OnAdLoaded += [this, weakAd] {
    std::string mediationClass;
    if (auto self = weakAd.lock()) mediationClass = self->GetResponseInfo().MediationAdapterClassName();
    Log::Info("AdMob interstitial loaded: " + ObfuscatedAdUnit() + ". Mediation class: " + mediationClass);
  };
  ad->OnAdFailedToLoad += [this, weakAd, raw, requestFail](const sdk::AdError& error) {
    try {
      Log::Info("AdMob failed to load interstitial: " + ObfuscatedAdUnit() + " " + error.GetMessage());
      if (auto callback = requestFail->exchange(nullptr); callback && *callback) (*callback)(this);
    } catch (const std::exception& e) {
      LogHandlerFailure(e.what());
    } catch (...) {
      LogHandlerFailure("unknown error");
    }
    // Dropped here so that a later Destroy does not destroy it a second time.
    DropIfHeld(interstitial, raw);
    if (auto self = weakAd.lock()) self->Destroy();
  };
  // The end of a show, closed or failed: whoever waits for the close goes on.
  auto showEnded = [this, weakAd, raw](const std::function<void()>& logLine) {
    try {
      logLine();
      if (auto callback = callbackAdClosed.exchange(nullptr); callback && *callback) (*callback)();
    } catch (const std::exception& e) {
      LogHandlerFailure(e.what());
    } catch (...) {
      LogHandlerFailure("unknown error");
    }
    DropIfHeld(_shown, raw);
    if (auto self = weakAd.lock()) self->Destroy();
  };
  ad->OnAdFailedToShow += [this, showEnded](const sdk::AdError& error) {
    showEnded([&] {
      Log::Warning("AdMob interstitial failed to show: " + ObfuscatedAdUnit() + " " + error.GetMessage() +
                   "; counted as closed");
    });
  };
  ad->OnAdClosed += [this, showEnded] { showEnded([this] { Log::Info("AdMob ad closed: " + ObfuscatedAdUnit()); }); };

  interstitial = ad;
  Log::Info("AdMob loading interstitial: " + ObfuscatedAdUnit());
  ad->LoadAd(sdk::AdRequest{});
}

bool AdMobInterstitial::ShowIntestitial(std::function<void()> callback) {
  auto ad = interstitial.load();
  if (!ad || !ad->IsLoaded()) {
    Log::Info("AdMob interstitial not loaded: " + ObfuscatedAdUnit());
    return false;
  }
  Log::Info("AdMob show interstitial: " + ObfuscatedAdUnit());
  callbackAdClosed = callback ? std::make_shared<const std::function<void()>>(std::move(callback)) : nullptr;
  _shown = ad;
  ad->Show();
  // The SDK has the ad now; its closed handler destroys it.
  DropIfHeld(interstitial, ad.get());
  return true;
}

}  // namespace xol::AdMediator
