#pragma once

#include <memory>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Audio.h"
#include "runtime/Clock.h"
#include "runtime/GameObject.h"
#include "runtime/Input.h"
#include "runtime/Platform.h"
#include "runtime/Routine.h"
#include "runtime/Screens.h"
#include "runtime/Tween.h"

namespace runtime {

class Camera;

// The running game: its objects and components, the current screen, the clock, input, routines
// and tweens. One frame, in order:
//   1. the clock advances;
//   2. queued input is delivered (touches, keys, text);
//   3. Start for components woken since the last frame;
//   4. Update for every enabled component of an active object;
//   5. routines whose waits have ended are resumed;
//   6. tweens advance on game time;
//   7. destroyed objects go (OnDisable, OnDestroy), then a requested screen opens.
// A backend (the window, or the headless stepper) calls Frame and draws what is there.
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The one world of the process while it exists.
  static World& Current();
  static bool Exists();

  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  // Destruction waits for the end of the frame; the object and its children stop taking part at once.
  void Destroy(GameObject& object);
  // Creation callbacks of the components made inside f wait until f has returned.
  template <typename F>
  void Build(F&& f) {
    BeginBuild();
    try {
      f();
    } catch (...) {
      EndBuild();
      throw;
    }
    EndBuild();
  }

  // The first active object of that name, at any depth; a path "a/b/c" names it from a root.
  GameObject* Find(std::string_view nameOrPath) const;
  std::vector<GameObject*> Roots() const;
  const std::vector<std::shared_ptr<GameObject>>& Objects() const { return objects_; }

  const Clock& Time() const { return clock_; }
  void SetTimeScale(float scale) { clock_.timeScale = scale; }
  Input& GetInput() { return input_; }
  Screens& GetScreens() { return screens_; }
  RoutineScheduler& Routines() { return routines_; }
  TweenManager& Tweens() { return tweens_; }
  Platform& GetPlatform() { return platform_; }
  Audio& GetAudio() { return audio_; }

  Camera* MainCamera() const { return mainCamera_; }
  void SetMainCamera(Camera* camera) { mainCamera_ = camera; }
  Vec2 WindowSize() const { return windowSize_; }
  void SetWindowSize(Vec2 size) { windowSize_ = size; }
  // Screen pixels per overlay unit (the interface's scale on this screen).
  float OverlayScale() const { return overlayScale_; }
  void SetOverlayScale(float scale) { overlayScale_ = scale > 0 ? scale : 1.0f; }

  // One frame. idleSeconds: how much of realSeconds the backend slept on purpose, waiting for
  // something to do; game time follows that in full instead of being capped like a stall.
  void Frame(double realSeconds, double idleSeconds = 0);
  // Something moves or waits to be shown: a backend draws frames at the display's rate while this
  // holds, and otherwise sleeps until input or the next due wait (NextWakeIn).
  bool IsAnimating() const;
  // All that moves are glides (tweens from place to place), with no finger down, input waiting or
  // screen change: such frames can come at half the display's rate.
  bool OnlyGliding() const;
  // Real seconds until the earliest routine wait can end; 0 when one checks every frame.
  double NextWakeIn() const;
  // Asks for the next frame to be drawn promptly (a blinking caret, a component animating itself).
  void RequestFrames() { framesRequested_ = true; }
  // Something drawn may have changed since the last drawn frame, and where is not known (a plain
  // field of a drawable was set): the next frame draws the whole window again. A backend that woke
  // only for a due wait draws again only after a change.
  void MarkChanged() {
    changed_ = true;
    wholeChanged_ = true;
  }
  // A change of one object, which the drawing finds by itself (objects moved, made, ended, texts changed).
  void MarkObjectChanged() { changed_ = true; }
  bool TakeChanged() { return std::exchange(changed_, false); }
  // Whether MarkChanged was called since the drawing last asked.
  bool TakeWholeChanged() { return std::exchange(wholeChanged_, false); }
  // Counts changes of objects, so that a drawing can tell what changed since it last looked.
  uint64_t NextChangeStamp() { return ++changeStamp_; }
  void Quit() { quit_ = true; }
  bool QuitRequested() const { return quit_; }

  // The topmost touchable object under a screen point (pixels, origin bottom left), or none.
  GameObject* HitTest(Vec2 screen) const;
  // HitTest at the pointer, worked out once a frame however many widgets ask.
  GameObject* Hovered();
  // A screen point at a layer: world units through the main camera, or overlay units.
  Vec2 ScreenToLayer(Vec2 screen, Layer layer) const;
  Vec2 LayerToScreen(Vec3 point, Layer layer) const;
  // A point of a layer in window pixels from the top left, as pointer input gives them.
  Vec2 LayerToWindow(Vec3 point, Layer layer) const;
  // The middle of an object's rectangle (its position without one) in window pixels: where a
  // scripted or test tap on it lands.
  Vec2 WindowPointOf(const GameObject& object) const;

 private:
  friend class GameObject;
  friend class Component;

  void BeginBuild() { ++building_; }
  void EndBuild();
  void Attached(Component& component);
  void Wake(Component& component);
  void EnabledChanged(Component& component);
  void ActiveChanged(GameObject& object, bool wasActive);
  void DeliverInput();
  void Deliver(const Input::Event& event);
  void RunStarts();
  void RunUpdates();
  void RemoveDestroyed();
  void SwitchScreen();
  void Forget(Component& component);

  Clock clock_;
  Input input_;
  Screens screens_;
  RoutineScheduler routines_{clock_};
  TweenManager tweens_;
  Platform platform_;
  Audio audio_;
  std::vector<std::shared_ptr<GameObject>> objects_;
  std::vector<Component*> components_;
  std::vector<Component*> toWake_;
  std::vector<GameObject*> destroyed_;
  Camera* mainCamera_ = nullptr;
  Vec2 windowSize_{1280, 720};
  float overlayScale_ = 1;
  uint64_t serial_ = 0;
  int building_ = 0;
  bool quit_ = false;
  bool componentsRemoved_ = false;
  bool framesRequested_ = false;
  bool changed_ = true;
  bool wholeChanged_ = true;
  uint64_t changeStamp_ = 0;
  int64_t hoverFrame_ = -1;
  Vec2 hoverPoint_;
  GameObject* hovered_ = nullptr;
  bool framesRequestedLast_ = false;
};

}  // namespace runtime
