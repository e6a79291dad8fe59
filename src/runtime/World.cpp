/*
 * Owns the objects of the running program and drives them one frame at a time. Frame delivers
 * input, starts and updates components, resumes routines and advances tweens, then removes what
 * was destroyed and finally changes the screen. Destroy only marks objects and their components,
 * so pointers stay usable in callbacks until RemoveDestroyed runs near the end of the frame.
 * Component callbacks follow flags (awoken_, enableCalled_, started_) that change before the call,
 * so a callback that re-enters the World is not run twice. Only one World can exist at a time.
 */
#include "runtime/World.h"

#include <algorithm>
#include <stdexcept>

#include "runtime/Camera.h"
#include "runtime/Log.h"

namespace runtime {

namespace {
World* g_world = nullptr;

// A component that throws from a callback is logged and the frame goes on, as the rest of the
// screen should not stop because one part of it failed.
template <typename F>
void Guarded(Component& c, const char* callback, F&& f) {
  // Only std::exception is caught; other thrown types pass on to the caller. Flags changed before
  // the call stay as they are, so a failed Awake or Start is not tried again.
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(std::string(callback) + " of a component on " + c.Object().Path() + " failed: " + e.what());
  }
}

void ForSubtree(GameObject& object, const std::function<void(GameObject&)>& visit) {
  visit(object);
  // Children may be re-parented by a callback: walk a copy.
  const std::vector<GameObject*> children = object.Children();
  for (GameObject* child : children) ForSubtree(*child, visit);
}
}  // namespace

World::World() {
  // Throwing here means the destructor does not run, so the existing World keeps g_world and the
  // routine clock.
  if (g_world) throw std::logic_error("a World exists already");
  g_world = this;
  SetRoutineClock(&clock_);
}

World::~World() {
  tweens_.KillAll();
  // End every object as a screen change would, survivors included.
  for (auto& o : objects_)
    if (!o->Parent()) Destroy(*o);
  // Runs OnDisable and OnDestroy, which may still use World::Current() and the routine clock; both
  // are cleared only afterwards.
  RemoveDestroyed();
  SetRoutineClock(nullptr);
  g_world = nullptr;
}

World& World::Current() {
  if (!g_world) throw std::logic_error("no World exists");
  return *g_world;
}

bool World::Exists() { return g_world != nullptr; }

GameObject& World::CreateObject(std::string name, GameObject* parent) {
  auto object = std::make_shared<GameObject>(*this, std::move(name), ++serial_);
  GameObject& ref = *object;
  objects_.push_back(std::move(object));
  changed_ = true;
  if (parent) ref.SetParent(parent, false);
  return ref;
}

void World::Destroy(GameObject& object) {
  if (object.destroyed_) return;
  changed_ = true;
  ForSubtree(object, [&](GameObject& o) {
    // A child destroyed earlier is already in destroyed_; adding it again would run its OnDestroy
    // twice.
    if (o.destroyed_) return;
    o.destroyed_ = true;
    for (auto& c : o.components_) c->destroyed_ = true;  // no more updates or touches
    destroyed_.push_back(&o);
  });
}

void World::EndBuild() {
  // Builds nest: with two open, the first end leaves 1 and returns, and the second wakes the
  // components of both.
  if (--building_ > 0) return;
  // Components woken here may make further ones; those are woken in the same pass.
  for (size_t i = 0; i < toWake_.size(); ++i) Wake(*toWake_[i]);
  toWake_.clear();
}

void World::Attached(Component& component) {
  component.serial_ = ++serial_;
  components_.push_back(&component);
  // During a build Awake is put off, so it can find objects made later in the same build.
  if (building_ > 0)
    toWake_.push_back(&component);
  else
    Wake(component);
}

// Repeated calls do no harm, because each callback has its flag. A component on an inactive object
// is left untouched and comes back here through ActiveChanged.
void World::Wake(Component& c) {
  if (c.destroyed_ || c.object_->destroyed_ || !c.object_->ActiveInHierarchy()) return;
  if (!c.awoken_) {
    c.awoken_ = true;
    Guarded(c, "Awake", [&] { c.Awake(); });
  }
  // Tested again, since Awake may have disabled, destroyed or deactivated the component.
  if (c.enabled_ && !c.enableCalled_ && !c.destroyed_ && c.object_->ActiveInHierarchy()) {
    c.enableCalled_ = true;
    Guarded(c, "OnEnable", [&] { c.OnEnable(); });
  }
}

// OnDisable answers an earlier OnEnable: a component disabled before it woke gets neither.
void World::EnabledChanged(Component& c) {
  if (c.enabled_) {
    if (building_ > 0 && !c.awoken_) return;  // woken with the rest of the build
    Wake(c);
  } else if (c.enableCalled_) {
    c.enableCalled_ = false;
    Guarded(c, "OnDisable", [&] { c.OnDisable(); });
  }
}

void World::ActiveChanged(GameObject& object, bool wasActive) {
  const bool nowActive = object.ActiveInHierarchy();
  if (wasActive == nowActive) return;
  ForSubtree(object, [&](GameObject& o) {
    for (auto& c : o.components_) {
      if (nowActive) {
        if (building_ > 0 && !c->awoken_) continue;
        if (o.ActiveInHierarchy()) Wake(*c);
      } else if (c->enableCalled_) {
        c->enableCalled_ = false;
        Guarded(*c, "OnDisable", [&] { c->OnDisable(); });
      }
    }
  });
}

// A plain name finds active objects only; the path branch makes no such test itself. For
// "Menu/Panel/Ok" each root named Menu is tried in turn: "Panel" is looked up in it, then "Ok" in
// that, and a failed step moves on to the next such root.
GameObject* World::Find(std::string_view nameOrPath) const {
  const size_t slash = nameOrPath.find('/');
  if (slash == std::string_view::npos) {
    for (const auto& o : objects_)
      if (!o->destroyed_ && o->Name() == nameOrPath && o->ActiveInHierarchy()) return o.get();
    return nullptr;
  }
  const std::string_view rootName = nameOrPath.substr(0, slash);
  for (const auto& o : objects_) {
    if (o->Parent() || o->destroyed_ || o->Name() != rootName) continue;
    GameObject* current = o.get();
    std::string_view rest = nameOrPath.substr(slash + 1);
    while (current && !rest.empty()) {
      const size_t next = rest.find('/');
      current = current->FindChild(rest.substr(0, next));
      rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    }
    if (current) return current;
  }
  return nullptr;
}

std::vector<GameObject*> World::Roots() const {
  std::vector<GameObject*> roots;
  for (const auto& o : objects_)
    if (!o->Parent() && !o->destroyed_) roots.push_back(o.get());
  return roots;
}

void World::Frame(double realSeconds, double idleSeconds) {
  clock_.Advance(realSeconds, idleSeconds);
  // A request lasts through the following frame: made during frame 10, it moves to
  // framesRequestedLast_ in 11 and is gone in 12.
  framesRequestedLast_ = framesRequested_;
  framesRequested_ = false;
  DeliverInput();
  RunStarts();
  RunUpdates();
  routines_.ResumeDue();
  // Comes after updates and routines, so a tween made in them takes its first step in this same
  // frame.
  tweens_.Update(clock_.deltaTime);
  audio_.Update(clock_.realTime);
  RemoveDestroyed();
  SwitchScreen();
}

bool World::IsAnimating() const {
  return tweens_.Playing() > 0 || framesRequested_ || framesRequestedLast_ || input_.HasPendingEvents() ||
         input_.PointerPressed() || screens_.HasPending() || !destroyed_.empty();
}

bool World::OnlyGliding() const {
  return tweens_.OnlyGlides() && !input_.HasPendingEvents() && !input_.PointerPressed() && !screens_.HasPending() &&
         destroyed_.empty();
}

double World::NextWakeIn() const {
  const double scale = clock_.timeScale;
  return routines_.NextWakeIn(scale);
}

void World::RunStarts() {
  // The count is fixed first: a component attached by a Start lies beyond it and waits for the
  // next frame. Indexing is needed because attaching may reallocate the vector.
  const size_t count = components_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (!c || c->started_ || !c->awoken_ || !c->enableCalled_ || c->destroyed_) continue;
    c->started_ = true;
    Guarded(*c, "Start", [&] { c->Start(); });
  }
}

void World::RunUpdates() {
  const size_t count = components_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (!c || !c->started_ || !c->enableCalled_ || c->destroyed_) continue;
    Guarded(*c, "Update", [&] { c->Update(); });
  }
}

Vec2 World::ScreenToLayer(Vec2 screen, Layer layer) const {
  if (layer == Layer::Overlay) return {screen.x / overlayScale_, screen.y / overlayScale_};
  if (!mainCamera_) return screen;
  const Vec3 w = mainCamera_->ScreenToWorldPoint({screen.x, screen.y, 0});
  return {w.x, w.y};
}

Vec2 World::LayerToScreen(Vec3 point, Layer layer) const {
  if (layer == Layer::Overlay) return {point.x * overlayScale_, point.y * overlayScale_};
  if (!mainCamera_) return {point.x, point.y};
  const Vec3 s = mainCamera_->WorldToScreenPoint(point);
  return {s.x, s.y};
}

Vec2 World::LayerToWindow(Vec3 point, Layer layer) const {
  const Vec2 screen = LayerToScreen(point, layer);
  // Window y grows downwards and screen y upwards: in a window 600 high, y 100 becomes 500.
  // Deliver does the reverse.
  return {screen.x, windowSize_.y - screen.y};
}

Vec2 World::WindowPointOf(const GameObject& object) const {
  Vec3 middle = object.Position();
  if (object.HasRect()) {
    const auto c = object.WorldCorners();
    middle = {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2, middle.z};
  }
  return LayerToWindow(middle, object.GetLayer());
}

GameObject* World::HitTest(Vec2 screen) const {
  const Vec2 overlayPoint = ScreenToLayer(screen, Layer::Overlay);
  const Vec2 worldPoint = ScreenToLayer(screen, Layer::World);
  GameObject* best = nullptr;
  bool bestOverlay = false;
  float bestDepth = 0;
  for (const auto& holder : objects_) {
    GameObject* o = holder.get();
    if (!o->touchable_ || !o->hasRect_ || o->destroyed_ || !o->ActiveInHierarchy()) continue;
    const bool overlay = o->GetLayer() == Layer::Overlay;
    const Vec2 p = overlay ? overlayPoint : worldPoint;
    const Rect box = BoundsOf(o->WorldCorners());
    if (box.width <= 0 || box.height <= 0 || !box.Contains(p)) continue;
    const float depth = o->Position().z;
    // Overlay beats world at any depth; within a layer the lower z wins, and at equal z the object
    // made later. Of two world objects at z 1 and 3 the first is chosen, but an overlay object at
    // z 9 beats both.
    const bool better = !best || (overlay && !bestOverlay) ||
                        (overlay == bestOverlay && (depth < bestDepth || (depth == bestDepth && o->serial_ > best->serial_)));
    if (better) {
      best = o;
      bestOverlay = overlay;
      bestDepth = depth;
    }
  }
  return best;
}

GameObject* World::Hovered() {
  const Vec2 point = input_.PointerScreen();
  // One HitTest serves a whole frame while the pointer stays put; an object that moves under it is
  // noticed in the next frame.
  if (hoverFrame_ != clock_.frameCount || !(hoverPoint_ == point)) {
    hoverFrame_ = clock_.frameCount;
    hoverPoint_ = point;
    hovered_ = HitTest(point);
  }
  return hovered_;
}

namespace {
// The nearest object upwards with an active touch component wins, so a child without one passes
// the touch to its parent.
Component* HandlerFor(GameObject* hit) {
  for (GameObject* o = hit; o; o = o->Parent())
    for (const auto& c : o->Components())
      if (c->HandlesTouches() && c->IsActiveAndEnabled()) return c.get();
  return nullptr;
}
}  // namespace

void World::DeliverInput() {
  input_.keysDown_.clear();
  std::vector<Input::Event> events;
  // Events queued by a handler land in the emptied list and wait for the next frame.
  events.swap(input_.events_);
  for (const Input::Event& e : events) {
    try {
      Deliver(e);
    } catch (const std::exception& error) {
      Log::Error(std::string("A touch or key could not be handled: ") + error.what());
    }
  }
}

void World::Deliver(const Input::Event& e) {
  const Vec2 screen{e.window.x, windowSize_.y - e.window.y};
  auto touchFor = [&](Component* handler, GameObject* hit) {
    Touch t;
    t.screen = screen;
    t.hit = hit;
    // Uses the handler's layer, not that of the hit object, so a handler gets the same kind of
    // coordinates throughout a press.
    t.point = ScreenToLayer(screen, handler ? handler->Object().GetLayer() : Layer::World);
    return t;
  };
  switch (e.kind) {
    case Input::Event::Kind::Down: {
      input_.pressed_ = true;
      input_.pointerScreen_ = screen;
      GameObject* hit = HitTest(screen);
      Component* handler = HandlerFor(hit);
      if (input_.focus_ && input_.focus_ != handler) {
        Component* lost = input_.focus_;
        // Cleared before the call, so a focus set inside OnFocusLost is kept.
        input_.focus_ = nullptr;
        lost->OnFocusLost();
      }
      input_.pressedObject_ = hit;
      input_.pressedHandler_ = handler;
      if (handler) handler->OnTouchDown(touchFor(handler, hit));
      break;
    }
    case Input::Event::Kind::Move:
      input_.pointerScreen_ = screen;
      if (input_.pressedHandler_) input_.pressedHandler_->OnTouchMove(touchFor(input_.pressedHandler_, input_.pressedObject_));
      break;
    case Input::Event::Kind::Up: {
      input_.pressed_ = false;
      input_.pointerScreen_ = screen;
      Component* handler = input_.pressedHandler_;
      input_.pressedHandler_ = nullptr;
      input_.pressedObject_ = nullptr;
      if (!handler || !handler->IsActiveAndEnabled()) break;
      GameObject* hit = HitTest(screen);
      const Touch t = touchFor(handler, hit);
      handler->OnTouchUp(t);
      // OnTouch needs the release to lead to the same handler: sliding off ends with OnTouchUp
      // alone. OnTouchUp may have disabled the handler, hence the second test.
      if (HandlerFor(hit) == handler && handler->IsActiveAndEnabled()) handler->OnTouch(t);
      break;
    }
    case Input::Event::Kind::KeyDown:
      input_.keysDown_.push_back(e.key);
      if (input_.focus_) input_.focus_->OnKey(e.key);
      break;
    case Input::Event::Kind::Text:
      if (input_.focus_) input_.focus_->OnTextInput(e.text);
      break;
  }
}

void World::Forget(Component& c) {
  if (input_.focus_ == &c) input_.focus_ = nullptr;
  if (input_.pressedHandler_ == &c) {
    input_.pressedHandler_ = nullptr;
    input_.pressedObject_ = nullptr;
  }
  if (mainCamera_ == &c) mainCamera_ = nullptr;
  // The slot is emptied instead of erased, so indexes held by a running loop do not shift;
  // RemoveDestroyed closes the gaps.
  std::replace(components_.begin(), components_.end(), &c, static_cast<Component*>(nullptr));
  std::erase(toWake_, &c);
  componentsRemoved_ = true;
}

// Works in passes: the callbacks run while all destroyed objects still exist, then pointers to
// them are cleared, and only then are the objects released.
void World::RemoveDestroyed() {
  // Callbacks may destroy further objects; they go in the same pass.
  for (size_t i = 0; i < destroyed_.size(); ++i) {
    GameObject* o = destroyed_[i];
    for (auto& c : o->components_) {
      if (c->enableCalled_) {
        c->enableCalled_ = false;
        Guarded(*c, "OnDisable", [&] { c->OnDisable(); });
      }
      if (c->awoken_) Guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
      routines_.StopAll(c.get());
    }
  }
  if (destroyed_.empty()) return;
  hoverFrame_ = -1;  // the object under the pointer may be one of these
  for (GameObject* o : destroyed_) {
    if (input_.pressedObject_ == o) input_.pressedObject_ = nullptr;
    for (auto& c : o->components_) Forget(*c);
  }
  for (GameObject* o : destroyed_) {
    // With a destroyed parent the whole branch goes, so only a surviving parent needs unlinking.
    if (o->parent_ && !o->parent_->destroyed_) std::erase(o->parent_->children_, o);
  }
  std::erase_if(objects_, [](const std::shared_ptr<GameObject>& o) { return o->destroyed_; });
  destroyed_.clear();
  if (componentsRemoved_) {
    std::erase(components_, nullptr);
    componentsRemoved_ = false;
  }
}

void World::SwitchScreen() {
  const std::optional<int> next = screens_.TakePending();
  if (!next) return;
  if (!screens_.IsRegistered(*next)) {
    Log::Error("No screen " + std::to_string(*next) + " to open");
    return;
  }
  // survives_ counts on roots only: children share the fate of their root.
  for (auto& o : objects_)
    if (!o->Parent() && !o->survives_) Destroy(*o);
  RemoveDestroyed();
  // A tween may hold callbacks into the screen that just ended.
  tweens_.KillAll();
  screens_.Opened(*next);
  // A copy, so a set-up that registers the same number again does not destroy the function while
  // it runs.
  const Screens::Setup setup = screens_.setups_.at(*next);
  Build([&] { setup(*this); });
}

}  // namespace runtime
