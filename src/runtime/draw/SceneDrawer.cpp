#include "runtime/draw/SceneDrawer.h"

#include <algorithm>
#include <cmath>

#include "runtime/Camera.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"

namespace runtime {

Placement SceneDrawer::Place(const World& world, const GameObject& object, Vec2 outputSize, float outputScale) {
  Placement p;
  const bool overlay = object.GetLayer() == Layer::Overlay;
  const auto corners = object.WorldCorners();
  for (size_t i = 0; i < 4; ++i) {
    const Vec2 screen = world.LayerToScreen(corners[i], overlay ? Layer::Overlay : Layer::World);
    p.corners[i] = {screen.x * outputScale, outputSize.y - screen.y * outputScale};
  }
  if (overlay) {
    p.pixelsPerUnit = world.OverlayScale() * outputScale;
  } else if (const Camera* cam = world.MainCamera()) {
    p.pixelsPerUnit = outputSize.y / (2.0f * cam->orthographicSize);
  } else {
    p.pixelsPerUnit = outputScale;
  }
  return p;
}

bool SceneDrawer::IsVisible(const World& world, const GameObject& object, Vec2 outputSize, float outputScale) {
  if (!object.ActiveInHierarchy() || object.AlphaInHierarchy() <= 0 || !object.HasRect()) return false;
  const Vec3 scale = object.LossyScale();
  if (scale.x == 0 || scale.y == 0 || object.RectWidth() <= 0 || object.RectHeight() <= 0) return false;
  const Placement p = Place(world, object, outputSize, outputScale);
  float minX = p.corners[0].x, maxX = minX, minY = p.corners[0].y, maxY = minY;
  for (const Vec2& c : p.corners) {
    minX = std::min(minX, c.x);
    maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y);
    maxY = std::max(maxY, c.y);
  }
  return maxX > 0 && minX < outputSize.x && maxY > 0 && minY < outputSize.y;
}

void SceneDrawer::Draw(World& world, Canvas& canvas, float outputScale) {
  items_.clear();
  for (const auto& holder : world.Objects()) {
    GameObject& o = *holder;
    if (o.IsDestroyed() || !o.HasRect()) continue;
    for (const auto& c : o.Components()) {
      auto* d = dynamic_cast<Drawable*>(c.get());
      if (d && d->Enabled()) items_.push_back({d, o.GetLayer() == Layer::Overlay, o.Position().z, o.Serial()});
    }
  }
  std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.overlay != b.overlay) return !a.overlay;
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.serial < b.serial;
  });
  const Vec2 output = canvas.OutputSize();
  drawn_ = 0;
  for (const Item& item : items_) {
    GameObject& o = item.drawable->Object();
    if (!o.ActiveInHierarchy()) continue;
    const float alpha = o.AlphaInHierarchy();
    const Vec3 scale = o.LossyScale();
    if (alpha <= 0 || scale.x == 0 || scale.y == 0) continue;
    const Placement p = Place(world, o, output, outputScale);
    GameObject* clip = item.drawable->clipTo;
    if (clip && clip->HasRect() && !clip->IsDestroyed()) {
      const Placement c = Place(world, *clip, output, outputScale);
      float minX = c.corners[0].x, maxX = minX, minY = c.corners[0].y, maxY = minY;
      for (const Vec2& v : c.corners) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
      }
      canvas.SetClip({minX, minY, maxX - minX, maxY - minY});
      item.drawable->Draw(canvas, p.corners, p.pixelsPerUnit, alpha);
      canvas.ClearClip();
    } else {
      item.drawable->Draw(canvas, p.corners, p.pixelsPerUnit, alpha);
    }
    ++drawn_;
  }
}

}  // namespace runtime
