#pragma once

#include <algorithm>

#include "runtime/Component.h"
#include "runtime/GameObject.h"
#include "runtime/World.h"

// Keeps an overlay root at a fixed fraction of the window (0.5, 0.5: the middle), so a layout made
// for the reference size stays centred on screens of any shape.
// With a fit size, the root also grows (up to MAX_FIT times) while a box of that size, in
// reference units, still fits the window: a phone held upright gets a menu it can touch.
class OverlayAnchor : public runtime::Component {
 public:
  static constexpr float MAX_FIT = 1.6f;
  runtime::Vec2 anchor{0.5f, 0.5f};
  runtime::Vec2 fitSize{0, 0};

 protected:
  void Awake() override { Place(); }
  void Update() override { Place(); }

 private:
  void Place() {
    const runtime::World& w = GetWorld();
    const float scale = w.OverlayScale();
    const runtime::Vec2 size = w.WindowSize();
    const runtime::Vec3 p = Object().LocalPosition();
    Object().SetLocalPosition({size.x / scale * anchor.x, size.y / scale * anchor.y, p.z});
    if (fitSize.x > 0 && fitSize.y > 0 && scale > 0) {
      const float fit = std::clamp(std::min(size.x / scale / fitSize.x, size.y / scale / fitSize.y), 1.0f, MAX_FIT);
      Object().SetLocalScale({fit, fit, 1});
    }
  }
};
