#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "runtime/Math.h"

namespace runtime {

class GameObject;
class World;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad };
float Evaluate(Ease ease, float t);

// An animation that advances on game time. A tween starts playing in the frame after it was made
// (unless it went into a sequence, which then plays it) and captures its start values when its
// time first reaches it, so a tween built now animates from wherever its target is then.
class Tween : public std::enable_shared_from_this<Tween> {
 public:
  virtual ~Tween() = default;

  float Duration() const { return DurationImpl(); }
  float Elapsed() const { return elapsed_; }
  bool IsPlaying() const { return !complete_ && !killed_; }
  bool IsComplete() const { return complete_; }
  bool IsKilled() const { return killed_; }
  // Stops the tween; with complete, it first jumps to its end (values, callbacks, completion).
  void Kill(bool complete = false);
  Tween& OnComplete(std::function<void()> action);
  Tween& SetEase(Ease ease);
  Ease GetEase() const { return ease_; }
  bool IsNested() const { return nested_; }
  // Ties the tween to an object: it ends silently once the object is gone. Tweens whose callbacks
  // reach into a component link to its object.
  Tween& SetLink(GameObject& object);

  // Moves the tween's time to t (0..Duration); its values and callbacks follow.
  void Goto(float t);
  // Only moves things from place to place right now (or waits): a glide that reads as well at half
  // the frame rate. Scalings, fades and plain values do not.
  virtual bool Glides() const { return glides_; }
  Tween& MarkGlide() {
    glides_ = true;
    return *this;
  }

 protected:
  virtual float DurationImpl() const = 0;
  // Called once, when the tween's time first moves.
  virtual void Startup() {}
  // Applies the tween at time t, coming from time `from` (callbacks fire for times in (from, t]).
  virtual void Apply(float from, float t) = 0;
  // False when the target is gone: the tween then ends silently.
  virtual bool TargetAlive() const { return !linked_ || !link_.expired(); }

 private:
  friend class Sequence;
  friend class TweenManager;
  float elapsed_ = 0;
  bool started_ = false;
  bool complete_ = false;
  bool killed_ = false;
  bool nested_ = false;
  bool linked_ = false;
  bool glides_ = false;
  std::weak_ptr<GameObject> link_;
  Ease ease_ = Ease::OutQuad;
  std::function<void()> onComplete_;
};

using TweenPtr = std::shared_ptr<Tween>;

// A value tween between a captured start and a fixed end, through getter and setter.
template <typename T>
class ValueTween : public Tween {
 public:
  using Getter = std::function<T()>;
  using Setter = std::function<void(const T&)>;
  ValueTween(Getter get, Setter set, T to, float duration, std::weak_ptr<GameObject> target = {})
      : get_(std::move(get)), set_(std::move(set)), to_(to), duration_(duration), target_(std::move(target)),
        hasTarget_(!target_.expired()) {}

 protected:
  float DurationImpl() const override { return duration_; }
  void Startup() override { from_ = get_(); }
  void Apply(float, float t) override {
    const float p = duration_ > 0 ? Evaluate(GetEase(), t / duration_) : 1.0f;
    set_(Lerp(from_, to_, p));
  }
  bool TargetAlive() const override { return Tween::TargetAlive() && (!hasTarget_ || !target_.expired()); }

 private:
  Getter get_;
  Setter set_;
  T from_{};
  T to_;
  float duration_;
  std::weak_ptr<GameObject> target_;
  bool hasTarget_;
};

// Parts placed on a timeline, all played together; its duration is the end of its longest part.
class Sequence : public Tween {
 public:
  // Adds a tween at the current end.
  Sequence& Append(TweenPtr tween);
  // Adds a tween at the start time of the part added last.
  Sequence& Join(TweenPtr tween);
  Sequence& Insert(float at, TweenPtr tween);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> action);
  Sequence& InsertCallback(float at, std::function<void()> action);
  bool Empty() const { return parts_.empty(); }
  // Every part playing at the current time glides.
  bool Glides() const override;

 protected:
  float DurationImpl() const override { return duration_; }
  void Apply(float from, float t) override;

 private:
  struct Part {
    float at;
    TweenPtr tween;                  // or a callback
    std::function<void()> callback;
  };
  void Add(float at, TweenPtr tween);
  std::vector<Part> parts_;
  float duration_ = 0;
  float lastStart_ = 0;
  bool firstApply_ = true;
};

using SequencePtr = std::shared_ptr<Sequence>;

// Plays the tweens that are not inside a sequence.
class TweenManager {
 public:
  void Play(TweenPtr tween);
  void Update(float deltaTime);
  size_t Playing() const { return playing_.size(); }
  // Something plays, and all of it glides.
  bool OnlyGlides() const;
  void KillAll();

 private:
  std::vector<TweenPtr> playing_;
  std::vector<TweenPtr> added_;
};

// Made tweens start playing at once on the tween manager of their world (of the object they move).
SequencePtr NewSequence(World& world);
TweenPtr MoveTo(GameObject& object, Vec3 worldPosition, float duration);
TweenPtr MoveLocalTo(GameObject& object, Vec3 localPosition, float duration);
TweenPtr ScaleTo(GameObject& object, Vec3 localScale, float duration);
TweenPtr FadeTo(GameObject& object, float alpha, float duration);
// A plain value, owned by an object: the tween ends with it.
TweenPtr FloatTo(GameObject& owner, std::function<float()> get, std::function<void(float)> set, float to, float duration);
// A tween that only waits.
TweenPtr Interval(World& world, float duration);

}  // namespace runtime
