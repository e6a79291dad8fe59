/*
 * Drives one banner view of the mobile ads SDK through create, load, show and destroy. Init makes
 * a hidden view and attaches the handlers; load starts a request, whose outcome arrives as an
 * event that sets the loaded flag or calls the fail callback. Show succeeds only after a load has
 * been reported.
 */
#include "ads/AdMobBanner.h"

#include "runtime/Log.h"
#include "util/StringExtensions.h"

namespace xol::AdMediator {

using runtime::Log;

AdMobBanner::~AdMobBanner() {
  // No event of the view may reach this adapter once it is gone.
  if (auto view = adMobBannerView.exchange(nullptr)) view->Destroy();
}

std::string AdMobBanner::ObfuscatedAdUnit() const { return core::StringExtensions::Obfuscate(adUnitId, 0, 4); }

void AdMobBanner::Init(const std::string& unitId, BannerPosition where) {
  // A second Init replaces the view; the old one stops reporting before the id changes.
  if (auto old = adMobBannerView.exchange(nullptr)) old->Destroy();
  adUnitId = unitId;
  position = where;
  auto view = sdk::BannerView::Create(adUnitId, sdk::AdSize::Banner(),
                                      position == BannerPosition::TOP ? sdk::AdPosition::Top : sdk::AdPosition::Bottom);
  // The handlers hold a bare this, so the view has to be destroyed before the adapter goes away.
  view->OnAdFailedToLoad += [this](const sdk::AdError& error) { HandleFailedToLoad(error); };
  view->OnAdLoaded += [this] { HandleLoaded(); };
  // Kept hidden so that a finished load does not put the banner on screen before Show is called.
  view->Hide();
  adMobBannerView = view;
}

void AdMobBanner::load(std::function<void()> failedCallback) {
  Log::Info("Request AdMob banner: " + ObfuscatedAdUnit());
  // After Destroy there is no view, so one is made again from the unit id and position that were
  // kept.
  if (!adMobBannerView.load()) Init(adUnitId, position);
  // The flag and the callback are set before LoadAd, since its events may arrive at once on
  // another thread.
  loaded = false;
  failCallback = failedCallback ? std::make_shared<const std::function<void()>>(std::move(failedCallback)) : nullptr;
  if (auto view = adMobBannerView.load()) view->LoadAd(sdk::AdRequest{});
}

bool AdMobBanner::Show() {
  auto view = adMobBannerView.load();
  // Both are tested because Destroy empties the view but leaves the flag as it was.
  if (!loaded || !view) return false;
  Log::Info("Show AdMob banner: " + ObfuscatedAdUnit());
  view->Show();
  return true;
}

void AdMobBanner::Hide() {
  if (auto view = adMobBannerView.load()) view->Hide();
}

void AdMobBanner::Destroy() {
  Log::Info("Destroy AdMob banner: " + ObfuscatedAdUnit());
  if (auto view = adMobBannerView.exchange(nullptr)) view->Destroy();
}

void AdMobBanner::HandleFailedToLoad(const sdk::AdError& error) {
  Log::Warning("Failed to load AdMob banner " + ObfuscatedAdUnit() + ": " + error.GetMessage());
  loaded = false;
  // Taken, not read: a second failure of the same load finds nothing to call.
  if (auto callback = failCallback.exchange(nullptr); callback && *callback) (*callback)();
}

void AdMobBanner::HandleLoaded() {
  if (auto view = adMobBannerView.load()) {
    Log::Info("AdMob banner loaded: " + ObfuscatedAdUnit() +
              " Mediation class: " + view->GetResponseInfo().MediationAdapterClassName());
  }
  loaded = true;
}

}  // namespace xol::AdMediator
