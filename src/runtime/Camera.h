#pragma once

#include "runtime/Component.h"
#include "runtime/Math.h"

namespace runtime {

// An orthographic camera looking at the table along the depth axis. Screen points are in pixels
// with the origin at the bottom left; view points run from 0 to 1 across the window.
class Camera : public Component {
 public:
  float orthographicSize = 5.0f;  // half the visible height, in world units

  float Aspect() const;
  Vec3 ViewportToWorldPoint(Vec3 view) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace runtime
