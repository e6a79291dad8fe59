/*
 * Carries an ad's requests to the pluggable backend and the backend's answers back to the ad's
 * handlers. The public calls of the three ad classes end in the Request* methods and
 * MarkDestroyed, which take the current backend from one shared slot; the backend answers through
 * the Deliver* methods. Those update the load state under stateMutex_, let go of it, and only then
 * raise the event under deliveryMutex_. Destruction takes the same two locks in turn: it first
 * bars new events, then waits for a running one.
 */
#include "ads/sdk/MobileAds.h"

#include "ads/sdk/SharedSlot.h"

namespace xol::AdMediator::sdk {

namespace {

// Read by whichever thread makes or shows an ad; set at program start and at shutdown.
xol::AdMediator::SharedSlot<AdNetworkBackend>& BackendSlot() {
  // A static local is built on first use, by one thread even when several arrive together, so the
  // slot is ready however early it is asked for.
  static xol::AdMediator::SharedSlot<AdNetworkBackend> backend;
  return backend;
}

}  // namespace

bool AdObject::IsLoaded() const {
  std::lock_guard lock(stateMutex_);
  return loaded_ && !destroyed_;
}

bool AdObject::IsDestroyed() const {
  std::lock_guard lock(stateMutex_);
  return destroyed_;
}

ResponseInfo AdObject::GetResponseInfo() const {
  std::lock_guard lock(stateMutex_);
  return response_;
}

template <typename F>
void AdObject::Deliver(F&& raise) {
  // The destroyed check has to come after this lock: a delivery held up here while MarkDestroyed
  // ran then sees the flag and raises nothing. As the lock stays held while handlers run, a
  // handler must not wait for another thread that is destroying this ad.
  std::lock_guard delivery(deliveryMutex_);
  if (IsDestroyed()) return;
  raise();
}

void AdObject::DeliverLoaded(const ResponseInfo& info) {
  {
    // State changes before the event, so a handler that asks IsLoaded gets true. The block frees
    // stateMutex_ first, because that call locks it again and the mutex is not recursive.
    std::lock_guard lock(stateMutex_);
    if (destroyed_) return;
    loaded_ = true;
    response_ = info;
  }
  Deliver([&] { onLoaded_.Raise(); });
}

void AdObject::DeliverFailedToLoad(const AdError& error) {
  {
    std::lock_guard lock(stateMutex_);
    if (destroyed_) return;
    loaded_ = false;
    // Wipes the adapter name of an earlier fill; until a result arrives, RequestLoad leaves the
    // old one readable.
    response_ = ResponseInfo();
  }
  Deliver([&] { onFailedToLoad_.Raise(error); });
}

void AdObject::DeliverFailedToShow(const AdError& error) {
  {
    std::lock_guard lock(stateMutex_);
    // No destroyed check here: clearing the flag changes nothing on a destroyed ad, and Deliver
    // holds back the event.
    loaded_ = false;
  }
  Deliver([&] { onFailedToShow_.Raise(error); });
}

void AdObject::DeliverUserEarnedReward(const Reward& reward) {
  Deliver([&] { onEarnedReward_.Raise(reward); });
}

void AdObject::DeliverClosed() {
  {
    std::lock_guard lock(stateMutex_);
    loaded_ = false;
  }
  Deliver([&] { onClosed_.Raise(); });
}

void AdObject::RequestLoad() {
  if (IsDestroyed()) return;
  {
    std::lock_guard lock(stateMutex_);
    loaded_ = false;
  }
  if (auto backend = MobileAds::Backend()) {
    // shared_from_this needs an ad owned by a shared_ptr, which the Create functions see to.
    backend->Load(shared_from_this());
  } else {
    // Raised inside the LoadAd call, on the caller's thread. A handler that loads again at once
    // would recurse for as long as no backend is set.
    DeliverFailedToLoad(AdError{MobileAds::NO_NETWORK_MESSAGE});
  }
}

void AdObject::RequestShow() {
  if (IsDestroyed()) return;
  // A full-screen ad is spent by showing it; a banner keeps its ad.
  if (format_ != AdFormat::Banner) {
    std::lock_guard lock(stateMutex_);
    loaded_ = false;
  }
  // Without a backend a show raises no event, unlike a load.
  if (auto backend = MobileAds::Backend()) backend->Show(shared_from_this());
}

void AdObject::RequestHide() {
  if (IsDestroyed()) return;
  if (auto backend = MobileAds::Backend()) backend->Hide(*this);
}

void AdObject::MarkDestroyed() {
  {
    std::lock_guard lock(stateMutex_);
    if (destroyed_) return;
    // Flag first, wait second: a delivery that starts later finds the flag, so only one already
    // under way has to be waited for.
    destroyed_ = true;
    loaded_ = false;
  }
  // Waits for a handler running on another thread to end.
  { std::lock_guard delivery(deliveryMutex_); }
  if (auto backend = MobileAds::Backend()) backend->Destroyed(*this);
  // The handlers may hold the objects that hold this ad.
  ClearHandlers();
}

std::shared_ptr<BannerView> BannerView::Create(const std::string& adUnitId, AdSize size, AdPosition position) {
  // The constructor is private, so std::make_shared could not reach it.
  return std::shared_ptr<BannerView>(new BannerView(adUnitId, size, position));
}
void BannerView::LoadAd(const AdRequest&) { RequestLoad(); }
void BannerView::Show() { RequestShow(); }
void BannerView::Hide() { RequestHide(); }
void BannerView::Destroy() { MarkDestroyed(); }
void BannerView::ClearHandlers() {
  onLoaded_.Clear();
  onFailedToLoad_.Clear();
}

std::shared_ptr<InterstitialAd> InterstitialAd::Create(const std::string& adUnitId) {
  return std::shared_ptr<InterstitialAd>(new InterstitialAd(adUnitId));
}
void InterstitialAd::LoadAd(const AdRequest&) { RequestLoad(); }
void InterstitialAd::Show() { RequestShow(); }
void InterstitialAd::Destroy() { MarkDestroyed(); }
void InterstitialAd::ClearHandlers() {
  onLoaded_.Clear();
  onFailedToLoad_.Clear();
  onFailedToShow_.Clear();
  onClosed_.Clear();
}

std::shared_ptr<RewardedAd> RewardedAd::Create(const std::string& adUnitId) {
  return std::shared_ptr<RewardedAd>(new RewardedAd(adUnitId));
}
void RewardedAd::LoadAd(const AdRequest&) { RequestLoad(); }
void RewardedAd::Show() { RequestShow(); }
void RewardedAd::Destroy() { MarkDestroyed(); }
void RewardedAd::ClearHandlers() {
  onLoaded_.Clear();
  onFailedToLoad_.Clear();
  onFailedToShow_.Clear();
  onEarnedReward_.Clear();
  onClosed_.Clear();
}

void MobileAds::Initialize(std::function<void(std::map<std::string, AdapterState>)> onComplete) {
  if (auto backend = Backend()) {
    backend->Initialize(std::move(onComplete));
  } else if (onComplete) {
    // Runs on the caller's thread, before Initialize returns.
    onComplete({});
  }
}

void MobileAds::SetSecondNetworkConsent(bool consent) {
  if (auto backend = Backend()) backend->SetSecondNetworkConsent(consent);
}

void MobileAds::InitializeSecondNetwork() {
  if (auto backend = Backend()) backend->InitializeSecondNetwork();
}

void MobileAds::SetThirdNetworkMetaData(const std::string& key, bool value) {
  if (auto backend = Backend()) backend->SetThirdNetworkMetaData(key, value);
}

// The slot lets go of the old backend after its lock is free, so that backend's destructor can
// call Backend() without a deadlock.
void MobileAds::SetBackend(std::shared_ptr<AdNetworkBackend> backend) { BackendSlot().store(std::move(backend)); }

// The caller gets its own reference, which keeps the backend alive through a call even when
// SetBackend replaces it meanwhile.
std::shared_ptr<AdNetworkBackend> MobileAds::Backend() { return BackendSlot().load(); }

}  // namespace xol::AdMediator::sdk
