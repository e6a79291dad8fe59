#pragma once

// One screen of the real program at one window size, and the measures the screen tests take of it.
#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "../runtime/RuntimeFixtures.h"
#include "ads/ConsentDialogController.h"
#include "app/ScreenSetups.h"
#include "app/ScreenTable.h"
#include "play/TutorialTips.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "runtime/headless/HeadlessRunner.h"
#include "settings/GameSettingsController.h"

namespace screenrun {
using namespace runtime;

struct Box {
  float left, top, right, bottom;
  float Width() const { return right - left; }
  float Height() const { return bottom - top; }
};

// The object's rectangle in window pixels.
inline Box WindowBox(const World& w, const GameObject& o) {
  Box box{1e9f, 1e9f, -1e9f, -1e9f};
  for (const Vec3& corner : o.WorldCorners()) {
    const Vec2 p = w.LayerToWindow(corner, o.GetLayer());
    box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x), std::max(box.bottom, p.y)};
  }
  return box;
}

struct Size {
  int width, height;
};

inline std::string Describe(const Box& b) {
  std::ostringstream out;
  out << "at " << b.left << "," << b.top << " size " << b.Width() << "x" << b.Height();
  return out.str();
}

// One screen of the program at one window size, with the overlay scaled as the window does it.
class Screen {
 public:
  // beforeOpen: preferences a test needs, stored before the screen opens.
  Screen(int screen, Size size, bool consent, const char* language = "de", bool tips = false,
         const std::function<void(PreferenceStore&)>& beforeOpen = nullptr) {
    if (beforeOpen) beforeOpen(store_);
    GameSettingsController::ForgetSavedColor();
    if (!tips) store_.SetInt(TUTORIAL_TIPS_KEY, 1);
    if (!consent) store_.SetInt(xol::ConsentDialogController::CONSENT_KEY, 1);
    world_ = std::make_unique<World>();
    world_->GetPlatform().languageOverride = language;
    world_->SetWindowSize({static_cast<float>(size.width), static_cast<float>(size.height)});
    world_->SetOverlayScale(std::min(static_cast<float>(size.width) / 1280.0f, static_cast<float>(size.height) / 720.0f));
    run_ = std::make_unique<HeadlessRunner>(*world_);
    // The promoted game of the real program, so the menu shows its promotion.
    Addresses addresses;
    addresses.otherGamePackage = "xol.korvel";
    RegisterScreens(*world_, {.preferences = store_, .addresses = addresses, .ads = consent});
    world_->GetScreens().Open(screen);
    run_->RunFor(1.0f);
  }
  ~Screen() {
    run_.reset();
    world_.reset();
  }
  World& world() { return *world_; }
  PreferenceStore& Store() { return store_; }
  HeadlessRunner& run() { return *run_; }

 private:
  TempFolder folder_;
  PreferenceStore store_{folder_.Path()};
  LogCapture log_;
  std::unique_ptr<World> world_;
  std::unique_ptr<HeadlessRunner> run_;
};

}  // namespace screenrun
