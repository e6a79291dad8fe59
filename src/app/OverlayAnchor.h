#pragma once

#include "runtime/Component.h"
#include "runtime/GameObject.h"
#include "runtime/World.h"

// Keeps an overlay root at a fixed fraction of the window (0.5, 0.5: the middle), so a layout made
// for the reference size stays centred on screens of any shape.
class OverlayAnchor : public runtime::Component {
 public:
  runtime::Vec2 anchor{0.5f, 0.5f};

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
  }
};
