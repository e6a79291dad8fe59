#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Math.h"

namespace runtime {

class Component;
class World;

// World objects live in the table scene seen through the camera; overlay objects are interface
// elements drawn over it in screen units.
enum class Layer { World, Overlay };

// An object of a screen: a name, an active flag, a place in the hierarchy, a transform, an optional
// rectangle (its drawn size and touch area) and its components. Made and destroyed by the World.
class GameObject : public std::enable_shared_from_this<GameObject> {
 public:
  GameObject(World& world, std::string name, uint64_t serial);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  World& GetWorld() const { return world_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // Creation order; among equal depths the later object is in front.
  uint64_t Serial() const { return serial_; }

  bool ActiveSelf() const { return active_; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);
  bool IsDestroyed() const { return destroyed_; }

  GameObject* Parent() const { return parent_; }
  const std::vector<GameObject*>& Children() const { return children_; }
  // keepWorldPlace: the object stays where it is in the world, its local values change.
  void SetParent(GameObject* parent, bool keepWorldPlace = true);
  GameObject* FindChild(std::string_view name) const;      // a direct child
  GameObject* FindDescendant(std::string_view name) const;  // depth first, this one excluded
  std::string Path() const;                                  // names from the root, joined by '/'

  Layer GetLayer() const;
  void SetLayer(Layer layer) { layer_ = layer; }  // for roots; children follow their root
  // Kept when the screen changes (only roots can survive).
  void KeepAcrossScreens() { survives_ = true; }
  bool SurvivesScreenChanges() const { return survives_; }

  // Transform. x, y in the plane; z is the depth: smaller is in front.
  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) {
    if (localPosition_ == p) return;  // components that re-place things every frame change nothing
    localPosition_ = p;
    Changed();
  }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s);
  // The scale was changed in the current frame (a scaling animation runs on it).
  bool ScaleInMotion() const;
  // The local scale it last held for more than a frame.
  Vec3 RestScale() const { return restScale_; }
  Quat LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quat r) {
    if (localRotation_ == r) return;  // components that re-place things every frame change nothing
    localRotation_ = r;
    Changed();
  }
  Vec3 Position() const;
  void SetPosition(Vec3 world);
  Vec3 LossyScale() const;  // the scale in the world, parents' scales included
  Quat Rotation() const;
  void SetRotation(Quat world);
  Vec3 LocalToWorld(Vec3 local) const;
  Vec3 WorldToLocal(Vec3 world) const;

  // What this object draws changed in a way its transform does not show (a label's text).
  void MarkDrawChanged() { Changed(); }
  // Changes whenever this object or one below it changes.
  uint64_t DrawStamp() const { return drawStamp_; }

  // Opacity of this object and, multiplied, of everything below it.
  float Alpha() const { return alpha_; }
  void SetAlpha(float alpha) {
    if (alpha_ == alpha) return;
    alpha_ = alpha;
    Changed();
  }
  float AlphaInHierarchy() const;

  // The rectangle in local units, placed by a pivot (0..1 of the size) at the object's position.
  void SetRect(float width, float height, Vec2 pivot = {0.5f, 0.5f});
  bool HasRect() const { return hasRect_; }
  float RectWidth() const { return rectWidth_; }
  float RectHeight() const { return rectHeight_; }
  Vec2 Pivot() const { return pivot_; }
  // Bottom left, top left, top right, bottom right, in world (or overlay) units.
  std::array<Vec3, 4> WorldCorners() const;
  // A touchable object with a rectangle takes touches (and blocks them from what lies behind).
  void SetTouchable(bool touchable) { touchable_ = touchable; }
  bool Touchable() const { return touchable_; }

  template <typename T, typename... Args>
  T& AddComponent(Args&&... args);
  template <typename T>
  T* GetComponent() const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;  // this object first
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

 private:
  friend class World;
  void AttachComponent(std::unique_ptr<Component> component);
  // Tells the world that what is drawn may differ from the last frame.
  void Changed();
  template <typename T>
  void Collect(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

  World& world_;
  std::string name_;
  uint64_t serial_;
  bool active_ = true;
  bool destroyed_ = false;
  bool survives_ = false;
  bool hasRect_ = false;
  bool touchable_ = false;
  Layer layer_ = Layer::World;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  Vec3 localPosition_;
  Vec3 localScale_{1, 1, 1};
  Vec3 restScale_{1, 1, 1};
  int64_t scaleFrame_ = -2;
  uint64_t drawStamp_ = 0;  // the frame of the last change of the scale
  Quat localRotation_;
  float alpha_ = 1;
  float rectWidth_ = 0, rectHeight_ = 0;
  Vec2 pivot_{0.5f, 0.5f};
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace runtime

#include "runtime/Component.h"

namespace runtime {

template <typename T, typename... Args>
T& GameObject::AddComponent(Args&&... args) {
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *component;
  AttachComponent(std::move(component));
  return ref;
}

template <typename T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <typename T>
void GameObject::Collect(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
  if (!includeInactive && !active_) return;
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) {
      out.push_back(t);
      if (firstOnly) return;
    }
  for (GameObject* child : children_) {
    child->Collect(out, includeInactive, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  std::vector<T*> found;
  if (!includeInactive && !ActiveInHierarchy()) return nullptr;
  Collect(found, includeInactive, true);
  return found.empty() ? nullptr : found.front();
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> found;
  if (!includeInactive && !ActiveInHierarchy()) return found;
  Collect(found, includeInactive, false);
  return found;
}

}  // namespace runtime
