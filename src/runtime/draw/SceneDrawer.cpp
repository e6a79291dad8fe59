/*
 * Draws the world's enabled drawables back to front, and on a canvas that keeps its pixels
 * repaints only the boxes where something changed. Draw collects and sorts the items, gives each a
 * key of what decides its pixels and compares that with the key recorded last time; an item whose
 * key differs is measured on a canvas that only notes boxes. Old and new boxes are snapped to
 * whole pixels and merged, and the items touching them are drawn again inside them. The record of
 * keys and boxes lives from one Draw to the next, so whole redraws update it as well.
 */
#include "runtime/draw/SceneDrawer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
    // Screen pixels count from the bottom, output pixels from the top: with an output 1440 high
    // and outputScale 2, screen y 100 becomes 1440 - 200 = 1240.
    p.corners[i] = {screen.x * outputScale, outputSize.y - screen.y * outputScale};
  }
  if (overlay) {
    p.pixelsPerUnit = world.OverlayScale() * outputScale;
  } else if (const Camera* cam = world.MainCamera()) {
    // The camera's view is 2 * orthographicSize units high: 1080 output pixels and a size of 5
    // give 108 pixels per unit.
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
  // A box that only touches the output's edge counts as outside.
  return box.x + box.width > 0 && box.x < outputSize.x && box.y + box.height > 0 && box.y < outputSize.y;
}

// items_ is sorted back to front, so the first active item alone decides whether a cleared
// background would be painted over. With no active item the answer is false and the background is
// cleared.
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

// Multiplies the present scale over the rest scale for the object and its parents, where they are
// in motion: a parent at 0.5 of its rest and a child at 0.8 give 0.4.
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
  // Callers compare with exactly 1 to tell rest from motion, so a tiny difference is rounded away.
  // The floor of 0.01 below keeps TextLabel::Draw, which divides by this scale, away from zero.
  if (std::fabs(k.x - 1) < 1e-3f && std::fabs(k.y - 1) < 1e-3f) return {1, 1};
  return {std::max(k.x, 0.01f), std::max(k.y, 0.01f)};
}

namespace {
// Where a drawable would paint, found by letting it draw on a canvas that only notes the boxes.
class MeasuringCanvas : public Canvas {
 public:
  // Metrics come from the real canvas, so a layout that a label caches while being measured also
  // suits the real drawing after it.
  explicit MeasuringCanvas(Canvas& real) : real_(real) {}
  std::optional<Rect> box;

  Vec2 OutputSize() const override { return real_.OutputSize(); }
  void FillRoundedQuad(const std::array<Vec2, 4>& corners, float, Color) override { Add(BoundsOf(corners), 2); }
  void DrawPicture(const std::string&, const std::array<Vec2, 4>& corners, Color) override { Add(BoundsOf(corners), 2); }
  Vec2 PictureSize(const std::string& path) override { return real_.PictureSize(path); }
  bool PictureOpaque(const std::string& path) override { return real_.PictureOpaque(path); }
  void DrawText(const TextLayout& layout, Vec2 origin, Color color, float degrees, bool bold) override {
    DrawTextScaled(layout, origin, color, degrees, bold, {1, 1});
  }
  void DrawTextScaled(const TextLayout& layout, Vec2 origin, Color, float degrees, bool bold, Vec2 scale) override {
    const float radians = degrees * 0.0174532925f;
    const float cs = std::cos(radians), sn = std::sin(radians);
    FontMetrics& metrics = real_.Metrics(bold);
    for (const PlacedRun& run : layout.runs) {
      const float top = (run.baseline - metrics.Ascent(run.size)) * scale.y;
      const float x0 = run.x * scale.x, x1 = (run.x + run.width) * scale.x;
      const float y1 = top + metrics.LineHeight(run.size) * scale.y;
      std::array<Vec2, 4> c;
      const Vec2 local[4] = {{x0, y1}, {x0, top}, {x1, top}, {x1, y1}};
      for (size_t i = 0; i < 4; ++i)
        c[i] = {origin.x + local[i].x * cs - local[i].y * sn, origin.y + local[i].x * sn + local[i].y * cs};
      // Glyphs may reach a little past their advance.
      Add(BoundsOf(c), 2 + run.size * 0.15f);
    }
  }
  FontMetrics& Metrics(bool bold) override { return real_.Metrics(bold); }
  void DrawCached(const std::string&, const std::array<Vec2, 4>& corners, const std::function<void(Canvas&, Vec2)>&,
                  Rect) override {
    // paint is not run: the corners alone say where the finished picture lands.
    Add(BoundsOf(corners), 2);
  }
  // Clips are ignored, so a noted box can be larger than what shows; that costs some extra drawing
  // but misses nothing.
  void SetClip(const Rect&) override {}
  void ClearClip() override {}

 private:
  void Add(Rect r, float margin) {
    r = {r.x - margin, r.y - margin, r.width + 2 * margin, r.height + 2 * margin};
    box = box ? Union(*box, r) : r;
  }
  Canvas& real_;
};

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Whole pixels, within the output.
Rect Snap(const Rect& r, Vec2 output) {
  // Rounds outward: x 10.3 with width 5.2 covers 10 to 16. A box outside the output ends with a
  // width or height of 0, and Draw drops it.
  const float x0 = std::max(0.0f, std::floor(r.x)), y0 = std::max(0.0f, std::floor(r.y));
  const float x1 = std::min(output.x, std::ceil(r.x + r.width)), y1 = std::min(output.y, std::ceil(r.y + r.height));
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Overlapping boxes become one; many become their bounds.
std::vector<Rect> Merge(std::vector<Rect> boxes) {
  constexpr size_t MAX_BOXES = 12;
  bool merged = true;
  // Starts over after a join, as the grown box may reach one already passed: 0-10 and 8-22 become
  // 0-22, which then meets 20-30. A join removes a box, so the loop ends.
  while (merged) {
    merged = false;
    for (size_t i = 0; i < boxes.size() && !merged; ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j)
        if (Overlap(boxes[i], boxes[j])) {
          boxes[i] = Union(boxes[i], boxes[j]);
          boxes.erase(boxes.begin() + static_cast<long>(j));
          merged = true;
          break;
        }
  }
  if (boxes.size() > MAX_BOXES) {
    Rect all = boxes[0];
    for (const Rect& b : boxes) all = Union(all, b);
    return {all};
  }
  return boxes;
}

// What decides an item's pixels: its drawable's own state, where it lands, how opaque and at
// which passing scale it is drawn, and where it is cut.
uint64_t ItemKey(const World& world, const Drawable& d, const Placement& p, float alpha, Vec2 passing, float depth,
                 Vec2 output, float outputScale) {
  uint64_t key = d.Appearance();
  auto add = [&key](float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    key = (key ^ bits) * 1099511628211ull;
  };
  for (const Vec2& c : p.corners) {
    add(c.x);
    add(c.y);
  }
  add(p.pixelsPerUnit);
  add(alpha);
  add(passing.x);
  add(passing.y);
  add(depth);
  // Appearance holds only which object clips; where that object lies comes in here, under the same
  // conditions as in DrawItem, so moving it redraws what it cuts.
  if (d.clipTo && d.clipTo->HasRect() && !d.clipTo->IsDestroyed()) {
    const Rect clip = BoundsOf(SceneDrawer::Place(world, *d.clipTo, output, outputScale).corners);
    add(clip.x);
    add(clip.y);
    add(clip.width);
    add(clip.height);
  }
  return key;
}
}  // namespace

// Runs for measuring as well as for painting, so that an item's recorded box comes from the same
// placement and scale as its pixels.
void SceneDrawer::DrawItem(World& world, Canvas& canvas, const Item& item, Vec2 output, float outputScale) {
  GameObject& o = item.drawable->Object();
  const Placement p = Place(world, o, output, outputScale);
  const Vec2 passing = PassingScale(o);
  // Drawn from the rendering at rest while the scale moves; once it stops, once more exactly.
  if (passing.x != 1 || passing.y != 1) world.RequestFrames();
  canvas.SetPassingScale(passing);
  const float alpha = o.AlphaInHierarchy();
  GameObject* clip = item.drawable->clipTo;
  if (clip && clip->HasRect() && !clip->IsDestroyed()) {
    canvas.SetClip(BoundsOf(Place(world, *clip, output, outputScale).corners));
    item.drawable->Draw(canvas, p.corners, p.pixelsPerUnit, alpha);
    canvas.ClearClip();
  } else {
    item.drawable->Draw(canvas, p.corners, p.pixelsPerUnit, alpha);
  }
  // The canvas is shared by all items, and this scale belongs to one.
  canvas.SetPassingScale({1, 1});
}

void SceneDrawer::Draw(World& world, Canvas& canvas, float outputScale, std::optional<Color> background) {
  items_.clear();
  for (const auto& holder : world.Objects()) {
    GameObject& o = *holder;
    if (o.IsDestroyed() || !o.HasRect()) continue;
    for (const auto& c : o.Components()) {
      Drawable* d = c->AsDrawable();
      if (d && d->Enabled()) items_.push_back({d, o.GetLayer() == Layer::Overlay, o.Position().z, o.Serial()});
    }
  }
  // Drawables of one object tie on all three values; the stable sort leaves them in component
  // order.
  std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.overlay != b.overlay) return !a.overlay;
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.serial < b.serial;
  });
  // Only what will be drawn: active, not transparent, of some size.
  std::erase_if(items_, [](const Item& item) {
    const GameObject& o = item.drawable->Object();
    if (!o.ActiveInHierarchy() || o.AlphaInHierarchy() <= 0) return true;
    const Vec3 scale = o.LossyScale();
    return scale.x == 0 || scale.y == 0;
  });
  const Vec2 output = canvas.OutputSize();
  // Taken on its own line, so that the flag is cleared even when the conditions below stop early
  // at a canvas that keeps nothing.
  const bool whole = world.TakeWholeChanged();
  const bool incremental = canvas.KeepsPixels() && valid_ && !whole && output == lastOutput_;

  // What each item paints now and painted last time; the boxes of every change are drawn again.
  // The record of what was seen is updated in place: a frame makes no new entries for drawables
  // it saw before.
  ++pass_;
  std::vector<Rect>& boxes = boxes_;
  std::vector<Rect>& dirty = dirty_;
  boxes.assign(items_.size(), Rect{});
  dirty.clear();
  double dirtyArea = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& item = items_[i];
    const GameObject& o = item.drawable->Object();
    const Placement p = Place(world, o, output, outputScale);
    const Vec2 passing = PassingScale(o);
    const uint64_t key = ItemKey(world, *item.drawable, p, o.AlphaInHierarchy(), passing, item.depth, output, outputScale);
    auto [entry, fresh] = seen_.try_emplace(item.drawable);
    Seen& seen = entry->second;
    // Measuring runs the item's Draw, so it waits for a changed key. Both boxes become dirty: an
    // item that moved must vanish from its old place and appear at the new one.
    if (fresh || seen.key != key) {
      MeasuringCanvas measure(canvas);
      DrawItem(world, measure, item, output, outputScale);
      const Rect box = measure.box.value_or(Rect{});
      if (incremental) {
        if (!fresh) dirty.push_back(seen.box);
        dirty.push_back(box);
      }
      seen.box = box;
      seen.key = key;
    }
    seen.pass = pass_;
    boxes[i] = seen.box;
  }
  // Entries without this pass's stamp belong to drawables no longer in items_, whose old boxes
  // need repainting. The key pointer is not followed here, since its drawable may be gone.
  for (auto it = seen_.begin(); it != seen_.end();) {
    if (it->second.pass == pass_) {
      ++it;
      continue;
    }
    if (incremental) dirty.push_back(it->second.box);
    it = seen_.erase(it);
  }
  lastOutput_ = output;
  valid_ = true;

  std::vector<Rect>& parts = parts_;
  parts.clear();
  for (const Rect& r : dirty) {
    const Rect snapped = Snap(r, output);
    if (snapped.width > 0 && snapped.height > 0) parts.push_back(snapped);
  }
  // Merged parts do not overlap, so their areas can simply be added.
  parts = Merge(std::move(parts));
  for (const Rect& r : parts) dirtyArea += static_cast<double>(r.width) * r.height;
  // A change over most of the window is drawn whole: one pass is cheaper than many cut ones.
  const bool everything = !incremental || dirtyArea > 0.6 * static_cast<double>(output.x) * output.y;
  drawn_ = 0;
  drawnArea_ = everything ? static_cast<double>(output.x) * output.y : dirtyArea;
  if (everything) {
    if (background && !CoveredByFirst(world, canvas, output, outputScale)) canvas.Clear(*background);
    for (const Item& item : items_) {
      DrawItem(world, canvas, item, output, outputScale);
      ++drawn_;
    }
    return;
  }
  const bool covered = background && CoveredByFirst(world, canvas, output, outputScale);
  // Unchanged items under or over a change are drawn too, in the same order, or the part would
  // lose them. An item reaching into two parts is drawn once in each.
  for (const Rect& part : parts) {
    canvas.SetFrameClip(&part);
    if (background && !covered) canvas.ClearBox(part, *background);
    for (size_t i = 0; i < items_.size(); ++i) {
      if (!Overlap(boxes[i], part)) continue;
      DrawItem(world, canvas, items_[i], output, outputScale);
      ++drawn_;
    }
  }
  // Without this, later drawing would stay cut to the last part.
  canvas.SetFrameClip(nullptr);
}

}  // namespace runtime
