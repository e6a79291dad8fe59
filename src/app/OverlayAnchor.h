#pragma once

#include <algorithm>

#include <string>

#include "app/Ui.h"
#include "runtime/Component.h"
#include "runtime/GameObject.h"
#include "runtime/World.h"
#include "runtime/ui/Theme.h"

// Keeps an overlay root at a fixed fraction of the window (0.5, 0.5: the middle), so a layout made
// for the reference size stays centred on screens of any shape.
// With a fit size, the root also grows (up to MAX_FIT times) while a box of that size, in
// reference units, still fits the window: a phone held upright gets a menu it can touch.
// Upright, a root may take another place and box, and with fingerUnits (the height of its
// smallest control) it grows further until that control is a finger's height, as far as its box
// still fits the window.
struct AnchorPlace {
  runtime::Vec2 anchor{0.5f, 0.5f};
  runtime::Vec2 fitSize{0, 0};
  runtime::Vec2 uprightAnchor{-1, -1};  // unset: anchor
  runtime::Vec2 uprightFitSize{0, 0};   // unset: fitSize
  float fingerUnits = 0;
};

class OverlayAnchor : public runtime::Component, public AnchorPlace {
 public:
  static constexpr float MAX_FIT = 1.6f;

 protected:
  void Awake() override { Place(); }
  void Update() override { Place(); }

 private:
  void Place() {
    const runtime::World& w = GetWorld();
    const float scale = w.OverlayScale();
    const runtime::Vec2 size = w.WindowSize();
    const bool upright = runtime::theme::IsUpright(size);
    const runtime::Vec2 at = upright && uprightAnchor.x >= 0 ? uprightAnchor : anchor;
    const runtime::Vec2 box = upright && uprightFitSize.x > 0 ? uprightFitSize : fitSize;
    const runtime::Vec3 p = Object().LocalPosition();
    Object().SetLocalPosition({size.x / scale * at.x, size.y / scale * at.y, p.z});
    if (box.x > 0 && box.y > 0 && scale > 0) {
      const float room = std::min(size.x / scale / box.x, size.y / scale / box.y);
      float fit = std::clamp(room, 1.0f, MAX_FIT);
      if (upright && fingerUnits > 0) {
        // A hair over the least, so rounding to pixels never falls short of it.
        const float finger = 1.01f * runtime::theme::MIN_BUTTON_DP * runtime::theme::PixelsPerDp(size) / (fingerUnits * scale);
        fit = std::max(fit, std::min(finger, room));
      }
      Object().SetLocalScale({fit, fit, 1});
    }
  }
};

// An overlay root that sits and grows as `place` says.
inline runtime::GameObject& AnchoredRoot(runtime::World& w, const std::string& name, const AnchorPlace& place) {
  runtime::GameObject& root = ui::OverlayRoot(w, name);
  static_cast<AnchorPlace&>(root.AddComponent<OverlayAnchor>()) = place;
  return root;
}
