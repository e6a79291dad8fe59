#include "app/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "ads/Dispatcher.h"
#include "ads/sdk/TestAdNetwork.h"
#include "app/OverlayAnchor.h"
#include "i18n/TextTable.h"
#include "app/Ui.h"
#include "runtime/Input.h"
#include "runtime/Log.h"
#include "runtime/Routine.h"
#include "runtime/World.h"
#include "runtime/ui/Theme.h"
#include "util/StringExtensions.h"

using namespace runtime;
namespace sdk = xol::AdMediator::sdk;

namespace {
// In front of every screen's interface, dialogs included.
constexpr float AD_DEPTH = -500;

constexpr float BANNER_WIDTH = 360, BANNER_HEIGHT = 56;  // reference units, landscape
// The full-window ad's card and its Close button, which grow together until the button is a
// finger's height on a phone.
constexpr float CARD_WIDTH = 640, CARD_HEIGHT = 460, CLOSE_HEIGHT = 84;

// Keeps the banner at its strip's size and place as the window changes.
class BannerPlace : public Component {
 protected:
  void Awake() override { Place(); }
  void Update() override { Place(); }

 private:
  void Place() {
    const World& w = GetWorld();
    const float scale = w.OverlayScale();
    if (scale <= 0) return;
    const BannerStrip strip = BannerStripFor(w.WindowSize(), scale);
    const float k = strip.height / (BANNER_HEIGHT * scale);
    Object().SetLocalScale({k, k, 1});
    const Vec3 p = Object().LocalPosition();
    Object().SetLocalPosition({p.x, -(strip.margin + strip.height / 2) / scale, p.z});
  }
};

std::string Masked(const std::string& id) { return xol::core::StringExtensions::Obfuscate(id, 0, 4); }
// Only the unit's last characters: the rest is masked anyway and would crowd the banner.
std::string UnitEnd(const std::string& id) { return "…" + (id.size() > 4 ? id.substr(id.size() - 4) : id); }

std::string Filled(std::string text, const std::string& mark, const std::string& value) {
  if (const size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), value);
  return text;
}

class AdOverlayView : public Component {
 public:
  GameObject* banner = nullptr;
  TextLabel* bannerText = nullptr;
  GameObject* fullScreen = nullptr;
  TextLabel* title = nullptr;
  TextLabel* detail = nullptr;
  TextLabel* countdown = nullptr;

  void ShowBanner(const std::string& unit, bool visible) {
    bannerText->SetText(I18n::GetI18nString("ad_banner") + " · " + UnitEnd(unit));
    banner->SetActive(visible);
  }
  void RemoveBanner() { banner->SetActive(false); }

  void Present(sdk::AdFormat kind, const std::string& unit, int seconds, std::function<void(bool)> onClosed) {
    // A second ad while one is up: the first one closes unpaid, as the newer covers it.
    if (onClosed_) Close(false);
    rewarded_ = kind == sdk::AdFormat::Rewarded;
    countdownSeconds_ = rewarded_ ? std::max(0, seconds) : 0;
    shownAt_ = GetWorld().Time().realTime;
    onClosed_ = std::move(onClosed);
    title->SetText(I18n::GetI18nString(rewarded_ ? "ad_rewarded" : "ad_interstitial"));
    detail->SetText(Filled(I18n::GetI18nString("ad_unit"), "{unit}", Masked(unit)));
    Refresh();
    fullScreen->SetActive(true);
    if (!paused_) {
      timeScale_ = GetWorld().Time().timeScale;
      GetWorld().SetTimeScale(0);
      paused_ = true;
    }
    ticking_ = StartRoutine("adCountdown", Tick());
  }

  void CloseByPlayer() { Close(rewarded_ && Remaining() <= 0); }

  // Expires with the view: the presenter checks it before every call.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

 protected:
  // Made before any screen, so this runs before their back-key handlers: the ad takes the key.
  void Update() override {
    Input& input = GetWorld().GetInput();
    if (!fullScreen->ActiveSelf() || !input.GetKeyDown(BACK_KEY)) return;
    input.ConsumeKeyDown(BACK_KEY);
    CloseByPlayer();
  }

  void OnDestroy() override {
    alive.reset();
    // The world ends with an ad open: the network still hears that it closed.
    if (onClosed_) std::exchange(onClosed_, {})(false);
  }

 private:
  Routine Tick() {
    while (fullScreen->ActiveSelf()) {
      Refresh();
      co_await WaitRealSeconds(0.25f);
    }
  }
  double Remaining() const { return countdownSeconds_ - (GetWorld().Time().realTime - shownAt_); }
  void Refresh() {
    if (!rewarded_) {
      countdown->SetText("");
      return;
    }
    const double left = Remaining();
    countdown->SetText(left > 0 ? Filled(I18n::GetI18nString("ad_reward_in"), "{seconds}", std::to_string(static_cast<int>(std::ceil(left))))
                                : I18n::GetI18nString("ad_reward_earned"));
  }
  void Close(bool earned) {
    fullScreen->SetActive(false);
    ticking_.Stop();
    if (paused_) {
      GetWorld().SetTimeScale(timeScale_);
      paused_ = false;
    }
    if (auto closed = std::exchange(onClosed_, {})) closed(earned);
  }

  std::function<void(bool)> onClosed_;
  RoutineHandle ticking_;
  bool rewarded_ = false;
  bool paused_ = false;
  float timeScale_ = 1;
  int countdownSeconds_ = 0;
  double shownAt_ = 0;
};

// The network calls the presenter on the thread that shows or hides. The view is a game object of
// the main thread: a call from any other thread is handed to the main thread (and logged, as the
// ad layer should never do that), and a call after the view has gone is dropped.
class Presenter : public sdk::TestAdPresenter {
 public:
  explicit Presenter(AdOverlayView& view) : view_(&view), alive_(view.alive), mainThread_(std::this_thread::get_id()) {}
  void ShowBanner(const sdk::BannerView& view, bool visible) override {
    OnMainThread("show a banner", [unit = view.AdUnitId(), visible](AdOverlayView& v) { v.ShowBanner(unit, visible); });
  }
  void RemoveBanner(const sdk::BannerView&) override {
    OnMainThread("remove the banner", [](AdOverlayView& v) { v.RemoveBanner(); });
  }
  void PresentFullScreen(sdk::AdFormat kind, const std::string& adUnitId, int countdownSeconds,
                         std::function<void(bool)> onClosed) override {
    OnMainThread("present an ad", [kind, adUnitId, countdownSeconds, onClosed](AdOverlayView& v) mutable {
      v.Present(kind, adUnitId, countdownSeconds, std::move(onClosed));
    });
  }

 private:
  void OnMainThread(const char* what, std::function<void(AdOverlayView&)> call) {
    AdOverlayView* view = view_;
    std::weak_ptr<bool> alive = alive_;
    auto run = [view, alive, what, call = std::move(call)] {
      if (alive.expired()) {
        Log::Warning(std::string("The ad overlay is gone; dropped a call to ") + what);
        return;
      }
      call(*view);
    };
    if (std::this_thread::get_id() == mainThread_) {
      run();
      return;
    }
    Log::Warning(std::string("The ad overlay was asked to ") + what + " off the main thread; handed to the main thread");
    xol::AdMediator::Dispatcher::RunOnMainThread(std::move(run));
  }

  AdOverlayView* view_;
  std::weak_ptr<bool> alive_;
  std::thread::id mainThread_;
};
}  // namespace

BannerStrip BannerStripFor(Vec2 window, float overlayScale) {
  if (theme::IsUpright(window)) {
    const float dp = theme::PixelsPerDp(window);
    return {320 * dp, 50 * dp, 6 * dp};
  }
  return {BANNER_WIDTH * overlayScale, BANNER_HEIGHT * overlayScale, 6 * overlayScale};
}

std::shared_ptr<sdk::TestAdPresenter> MakeAdOverlay(World& w) {
  GameObject& top = ui::OverlayRoot(w, "adOverlayTop");
  top.KeepAcrossScreens();
  top.AddComponent<OverlayAnchor>().anchor = {0.5f, 1.0f};
  GameObject& middle = AnchoredRoot(w, "adOverlay", {.fitSize = {CARD_WIDTH + 40, CARD_HEIGHT + 40}, .fingerUnits = CLOSE_HEIGHT});
  middle.KeepAcrossScreens();
  auto& view = middle.AddComponent<AdOverlayView>();

  // The banner: a standard 320 x 50 strip, drawn a little larger on the reference layout.
  GameObject& banner = ui::Panel(w, "adBanner", &top, {0, -34, AD_DEPTH}, BANNER_WIDTH, BANNER_HEIGHT, {0.96f, 0.95f, 0.90f, 1}, 6);
  banner.AddComponent<BannerPlace>();
  view.banner = &banner;
  view.bannerText = &ui::Label(w, "adBannerText", &banner, {0, 0, -1}, 340, 50, "", 28, theme::TEXT_DARK);
  view.bannerText->wrap = false;
  view.bannerText->shrinkToFit = true;
  banner.SetActive(false);

  // The full-window ad: far larger than any window, so it covers the screen at any shape.
  GameObject& full = ui::Panel(w, "adFullScreen", &middle, {0, 0, AD_DEPTH}, 6000, 6000, {0.06f, 0.07f, 0.10f, 1}, 0);
  view.fullScreen = &full;
  GameObject& card = ui::Panel(w, "adCard", &full, {0, 0, -1}, CARD_WIDTH, CARD_HEIGHT, {0.20f, 0.42f, 0.78f, 1}, 24);
  // Wrapped rather than shrunk: every line stays as large as the body text.
  view.title = &ui::Label(w, "adTitle", &card, {0, 150, -1}, CARD_WIDTH - 60, 100, "", 34);
  view.title->bold = true;
  // A long unit id takes a second line.
  view.detail = &ui::Label(w, "adDetail", &card, {0, 62, -1}, CARD_WIDTH - 60, 80, "", 28);
  view.countdown = &ui::Label(w, "adCountdown", &card, {0, -40, -1}, CARD_WIDTH - 60, 76, "", 30, theme::ACCENT);
  AdOverlayView* v = &view;
  ui::Button(w, "adClose", &card, {0, -160, -1}, 260, CLOSE_HEIGHT, I18n::GetI18nString("close"), [v] { v->CloseByPlayer(); }, "red");
  full.SetActive(false);

  return std::make_shared<Presenter>(view);
}
