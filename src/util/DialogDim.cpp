/*
 * Keeps a separate dim object in step with its dialog panel. Awake makes it inactive; Raise and
 * the per-frame Update both go through Follow, which asks Up whether the panel is open, then
 * counts, places and fades the dim. The static count behind AnyUp is shared by all dialogs.
 */
#include "util/DialogDim.h"

#include <algorithm>

#include "runtime/GameObject.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "util/AnimatedScaler.h"

using namespace runtime;

namespace {
// A panel at or below this scale on either axis counts as closed.
constexpr float OPEN_SCALE = 0.001f;
// Raised on frame 100, a still tiny panel counts as up through frame 103.
constexpr int64_t RAISE_FRAMES = 3;
// Just behind the panel and in front of everything else on the overlay.
constexpr float BEHIND_PANEL = 0.5f;
}  // namespace

void DialogDim::Awake() {
  GameObject& dim = GetWorld().CreateObject(Object().Name() + "_dim");
  dim.SetLayer(runtime::Layer::Overlay);
  dim.SetTouchable(true);
  dim.SetRect(1, 1);
  dim.AddComponent<SpriteRenderer>().color = {0, 0, 0, 1};
  dim.SetActive(false);
  dim_ = dim.weak_from_this();
}

GameObject* DialogDim::Layer() const {
  auto dim = dim_.lock();
  return dim && !dim->IsDestroyed() ? dim.get() : nullptr;
}

bool DialogDim::Up() const {
  if (!Object().ActiveInHierarchy()) return false;
  const Vec3 s = Object().LocalScale();
  if (s.x > OPEN_SCALE && s.y > OPEN_SCALE) return true;
  // Asked to open, and the grow-in has not moved yet: it does within a frame or two.
  if (raisedFrame_ < 0 || GetWorld().Time().frameCount - raisedFrame_ > RAISE_FRAMES) return false;
  const auto* scaler = Object().GetComponent<AnimatedScaler>();
  return !scaler || scaler->Shown();
}

void DialogDim::Raise() {
  raisedFrame_ = GetWorld().Time().frameCount;
  Follow();
}

void DialogDim::Update() { Follow(); }

void DialogDim::Follow() {
  GameObject* dim = Layer();
  if (!dim) return;
  const Vec3 s = Object().LocalScale();
  const bool up = Up();
  // Counted before the early return below, so that closing lowers the shared count too.
  Count(up);
  if (dim->ActiveSelf() != up) dim->SetActive(up);
  if (!up) return;
  World& w = GetWorld();
  const float unit = w.OverlayScale();
  const Vec2 window = w.WindowSize();
  const Vec2 size{window.x / unit, window.y / unit};
  dim->SetPosition({size.x / 2, size.y / 2, Object().Position().z + BEHIND_PANEL});
  dim->SetRect(size.x, size.y);
  // At half scale the dim has 0.55 * 0.5 = 0.275; the clamp stops a scale above 1 from darkening
  // it further.
  dim->SetAlpha(alpha * std::clamp(std::min(s.x, s.y), 0.0f, 1.0f));
}

void DialogDim::Count(bool up) {
  // Each dialog adds at most one, so OnDisable followed by OnDestroy does not subtract twice.
  if (up == counted_) return;
  counted_ = up;
  _up += up ? 1 : -1;
}

void DialogDim::OnDisable() {
  raisedFrame_ = -1;
  Count(false);
  if (GameObject* dim = Layer()) dim->SetActive(false);
}

void DialogDim::OnDestroy() {
  Count(false);
  if (GameObject* dim = Layer()) GetWorld().Destroy(*dim);
  dim_.reset();
}
