/*
 * Keeps an object's place in a tree of parents and children and works out world transforms,
 * opacity and activity by walking up that tree at each call, so no derived value can go stale. The
 * setters here return early when nothing differs; otherwise they go through Changed, which tells
 * the world and stamps the object and its ancestors. A switch of activity is reported only once
 * the new state is in place, together with the old one.
 */
#include "runtime/GameObject.h"

#include <algorithm>
#include <cmath>

#include "runtime/World.h"

namespace runtime {

namespace {
// Uses only the turn about z: 90 degrees takes (1, 0) to (0, 1). Without rotation the vector comes
// back bit for bit, which the equality checks in the setters profit from.
Vec3 RotateZ(const Quat& q, Vec3 v) {
  if (q.x == 0 && q.y == 0 && q.z == 0) return v;
  const float radians = q.DegreesZ() * 0.0174532925f;
  const float c = std::cos(radians), s = std::sin(radians);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// The conjugate, which is the inverse only for a quaternion of unit length.
Quat Inverse(const Quat& q) { return {-q.x, -q.y, -q.z, q.w}; }
}  // namespace

GameObject::GameObject(World& world, std::string name, uint64_t serial)
    : world_(world), name_(std::move(name)), serial_(serial) {}

GameObject::~GameObject() = default;

bool GameObject::ActiveInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  // Only the object's own destroyed flag counts here; the walk above tests just the active flags.
  return !destroyed_;
}

void GameObject::Changed() {
  world_.MarkObjectChanged();
  // A drawable may show its children's state (a card face its labels): they count as its change.
  const uint64_t stamp = world_.NextChangeStamp();
  for (GameObject* o = this; o; o = o->parent_) o->drawStamp_ = stamp;
}

void GameObject::SetLocalScale(Vec3 s) {
  if (localScale_ == s) return;  // components that re-place things every frame change nothing
  const int64_t frame = world_.Time().frameCount;
  // In a run of changes in successive frames only the first saves the rest scale: changes in
  // frames 10, 11 and 12 keep what was held before 10. The start value of -2 lets a change in
  // frame 0 count as a first one.
  if (frame - scaleFrame_ > 1) restScale_ = localScale_;
  scaleFrame_ = frame;
  localScale_ = s;
  Changed();
}

bool GameObject::ScaleInMotion() const { return scaleFrame_ == world_.Time().frameCount; }

void GameObject::SetActive(bool active) {
  if (active_ == active) return;
  Changed();
  // Must be read before the flag changes, as the world needs the state from before.
  const bool was = ActiveInHierarchy();
  active_ = active;
  world_.ActiveChanged(*this, was);
}

void GameObject::SetParent(GameObject* parent, bool keepWorldPlace) {
  if (parent == parent_ || parent == this) return;
  for (const GameObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // no cycles
  // World values depend on the parents, so they are taken before the links change.
  const Vec3 position = Position();
  const Vec3 scale = LossyScale();
  const Quat rotation = Rotation();
  const bool was = ActiveInHierarchy();
  if (parent_) std::erase(parent_->children_, this);
  // Runs while parent_ is still the old one, so the ancestors losing the object are stamped.
  Changed();
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorldPlace) {
    SetPosition(position);
    SetRotation(rotation);
    const Vec3 parentScale = parent_ ? parent_->LossyScale() : Vec3{1, 1, 1};
    // World scale 2 under a parent of scale 4 becomes local 0.5. A parent scale of 0 cannot be
    // divided out, so the world value is kept.
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    // Written directly, so that a new parent does not count as a scaling animation in
    // ScaleInMotion or RestScale.
    localScale_ = {div(scale.x, parentScale.x), div(scale.y, parentScale.y), div(scale.z, parentScale.z)};
  }
  if (was != ActiveInHierarchy()) world_.ActiveChanged(*this, was);
}

GameObject* GameObject::FindChild(std::string_view name) const {
  for (GameObject* c : children_)
    if (c->name_ == name && !c->destroyed_) return c;
  return nullptr;
}

GameObject* GameObject::FindDescendant(std::string_view name) const {
  for (GameObject* c : children_) {
    if (c->destroyed_) continue;
    if (c->name_ == name) return c;
    if (GameObject* found = c->FindDescendant(name)) return found;
  }
  return nullptr;
}

std::string GameObject::Path() const { return parent_ ? parent_->Path() + "/" + name_ : name_; }

Layer GameObject::GetLayer() const {
  const GameObject* root = this;
  while (root->parent_) root = root->parent_;
  return root->layer_;
}

Vec3 GameObject::LocalToWorld(Vec3 local) const {
  Vec3 p = local;
  // Scale, then rotate, then move, at each level from this object up to the root; another order
  // would give another place.
  for (const GameObject* o = this; o; o = o->parent_) p = RotateZ(o->localRotation_, p.Scaled(o->localScale_)) + o->localPosition_;
  return p;
}

Vec3 GameObject::WorldToLocal(Vec3 world) const {
  const Vec3 origin = LocalToWorld({0, 0, 0});
  const Vec3 scale = LossyScale();
  const Vec3 d = RotateZ(Inverse(Rotation()), world - origin);
  // An axis scaled to 0 has no way back, so its local value is 0.
  auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {div(d.x, scale.x), div(d.y, scale.y), div(d.z, scale.z)};
}

Vec3 GameObject::Position() const { return parent_ ? parent_->LocalToWorld(localPosition_) : localPosition_; }

void GameObject::SetPosition(Vec3 world) { SetLocalPosition(parent_ ? parent_->WorldToLocal(world) : world); }

Vec3 GameObject::LossyScale() const {
  Vec3 s = localScale_;
  for (const GameObject* o = parent_; o; o = o->parent_) s = s.Scaled(o->localScale_);
  return s;
}

Quat GameObject::Rotation() const { return parent_ ? parent_->Rotation() * localRotation_ : localRotation_; }

void GameObject::SetRotation(Quat world) { SetLocalRotation(parent_ ? Inverse(parent_->Rotation()) * world : world); }

float GameObject::AlphaInHierarchy() const {
  float a = 1;
  for (const GameObject* o = this; o; o = o->parent_) a *= o->alpha_;
  return a;
}

void GameObject::SetRect(float width, float height, Vec2 pivot) {
  if (hasRect_ && rectWidth_ == width && rectHeight_ == height && pivot_ == pivot) return;
  Changed();
  hasRect_ = true;
  rectWidth_ = width;
  rectHeight_ = height;
  pivot_ = pivot;
}

std::array<Vec3, 4> GameObject::WorldCorners() const {
  // A width of 100 with pivot 0.5 runs from -50 to 50, with pivot 0 from 0 to 100.
  const float left = -pivot_.x * rectWidth_, right = left + rectWidth_;
  const float bottom = -pivot_.y * rectHeight_, top = bottom + rectHeight_;
  return {LocalToWorld({left, bottom, 0}), LocalToWorld({left, top, 0}), LocalToWorld({right, top, 0}),
          LocalToWorld({right, bottom, 0})};
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
  Component& c = *component;
  // Set before the world hears of the component, so that Object() already works there.
  c.object_ = this;
  components_.push_back(std::move(component));
  world_.Attached(c);
}

}  // namespace runtime
