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
  const Rect box = BoundsOf(p.corners);
  return box.x + box.width > 0 && box.x < outputSize.x && box.y + box.height > 0 && box.y < outputSize.y;
}

bool SceneDrawer::CoveredByFirst(const World& world, Canvas& canvas, Vec2 output, float outputScale) const {
  for (const Item& item : items_) {
    const GameObject& o = item.drawable->Object();
    if (!o.ActiveInHierarchy()) continue;
    const auto* sprite = dynamic_cast<const SpriteRenderer*>(item.drawable);
    const Color white{1, 1, 1, 1};
    if (!sprite || sprite->picture.empty() || !(sprite->color == white) || o.AlphaInHierarchy() < 1 ||
        !canvas.PictureOpaque(sprite->picture))
      return false;
    const Rect box = BoundsOf(Place(world, o, output, outputScale).corners);
    return box.x <= 0 && box.y <= 0 && box.x + box.width >= output.x && box.y + box.height >= output.y;
  }
  return false;
}

Vec2 SceneDrawer::PassingScale(const GameObject& object) {
  Vec2 k{1, 1};
  for (const GameObject* o = &object; o; o = o->Parent()) {
    if (!o->ScaleInMotion()) continue;
    const Vec3 now = o->LocalScale();
    Vec3 rest = o->RestScale();
    // Growing from nothing (a dialog shown), or shrinking to it: the rest that counts is full size.
    if (std::fabs(rest.x) < 0.05f || std::fabs(rest.y) < 0.05f) rest = {1, 1, 1};
    k.x *= std::fabs(now.x / rest.x);
    k.y *= std::fabs(now.y / rest.y);
  }
  if (std::fabs(k.x - 1) < 1e-3f && std::fabs(k.y - 1) < 1e-3f) return {1, 1};
  return {std::max(k.x, 0.01f), std::max(k.y, 0.01f)};
}

void SceneDrawer::Draw(World& world, Canvas& canvas, float outputScale, std::optional<Color> background) {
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
  if (background && !CoveredByFirst(world, canvas, output, outputScale)) canvas.Clear(*background);
  for (const Item& item : items_) {
    GameObject& o = item.drawable->Object();
    if (!o.ActiveInHierarchy()) continue;
    const float alpha = o.AlphaInHierarchy();
    const Vec3 scale = o.LossyScale();
    if (alpha <= 0 || scale.x == 0 || scale.y == 0) continue;
    const Placement p = Place(world, o, output, outputScale);
    const Vec2 passing = PassingScale(o);
    // Drawn from the rendering at rest while the scale moves; once it stops, once more exactly.
    if (passing.x != 1 || passing.y != 1) world.RequestFrames();
    canvas.SetPassingScale(passing);
    GameObject* clip = item.drawable->clipTo;
    if (clip && clip->HasRect() && !clip->IsDestroyed()) {
      canvas.SetClip(BoundsOf(Place(world, *clip, output, outputScale).corners));
      item.drawable->Draw(canvas, p.corners, p.pixelsPerUnit, alpha);
      canvas.ClearClip();
    } else {
      item.drawable->Draw(canvas, p.corners, p.pixelsPerUnit, alpha);
    }
    canvas.SetPassingScale({1, 1});
    ++drawn_;
  }
}

}  // namespace runtime
