/*
 * Moves its object each frame to the world point under an overlay element's screen position;
 * without an element or a camera the object stays where it is.
 */
#include "util/UIAnker.h"

#include "runtime/Camera.h"
#include "runtime/GameObject.h"
#include "runtime/World.h"

namespace xol::core {

void UIAnker::Update() {
  if (!masterElement) return;
  runtime::World& world = GetWorld();
  const runtime::Camera* cam = camera ? camera : world.MainCamera();
  if (!cam) return;
  const runtime::Vec2 screen = world.LayerToScreen(masterElement->Position(), runtime::Layer::Overlay);
  const runtime::Vec3 point = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
  Object().SetPosition({point.x, point.y, Object().Position().z});
}

}  // namespace xol::core
