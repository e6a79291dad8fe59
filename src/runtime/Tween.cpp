/*
 * Advances animations by moving a time value: TweenManager adds the frame's game time to each
 * tween it plays, Goto clamps that time and handles start, end and a lost target, and the virtual
 * Apply turns it into values or callbacks. A Sequence is itself a tween whose Apply passes shifted
 * times to its parts through the same Goto. The factory functions hand what they build to the
 * world's manager, which drops a tween again if it joins a sequence before the next update.
 */
#include "runtime/Tween.h"

#include <algorithm>

#include "runtime/GameObject.h"
#include "runtime/World.h"

namespace runtime {

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2.0f - t);
    // The two halves meet in the middle: t = 0.25 gives 0.125, 0.5 gives 0.5 and 0.75 gives 0.875.
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
  }
  return t;
}

void Tween::Goto(float t) {
  if (!IsPlaying()) return;
  // Must come before Startup and Apply, whose getters and setters may hold a bare pointer to the
  // target. onComplete_ is not called on this path.
  if (!TargetAlive()) {
    killed_ = true;
    return;
  }
  const float duration = Duration();
  t = std::clamp(t, 0.0f, duration);
  if (!started_) {
    started_ = true;
    Startup();
  }
  const float from = elapsed_;
  elapsed_ = t;
  Apply(from, t);
  if (killed_) return;  // a callback inside may have killed it
  if (t >= duration) {
    complete_ = true;
    if (onComplete_) {
      // Moved out first, so the action can set a new one through OnComplete without destroying the
      // function that is running.
      auto action = std::move(onComplete_);
      action();
    }
  }
}

void Tween::Kill(bool complete) {
  if (!IsPlaying()) return;
  if (complete) {
    Goto(Duration());
    return;
  }
  killed_ = true;
}

Tween& Tween::OnComplete(std::function<void()> action) {
  onComplete_ = std::move(action);
  return *this;
}

Tween& Tween::SetLink(GameObject& object) {
  link_ = object.weak_from_this();
  // Tells a link that has expired from a tween that was never linked; only the first ends it.
  linked_ = true;
  return *this;
}

Tween& Tween::SetEase(Ease ease) {
  ease_ = ease;
  return *this;
}

// A part's end is fixed when it is added, so a nested sequence must be filled beforehand.
// Appending 1 s and joining 2 s puts both at 0 and gives duration 2, so the next Append starts at
// 2.
void Sequence::Add(float at, TweenPtr tween) {
  if (!tween) return;
  tween->nested_ = true;
  lastStart_ = at;
  duration_ = std::max(duration_, at + tween->Duration());
  parts_.push_back({at, std::move(tween), {}});
}

Sequence& Sequence::Append(TweenPtr tween) {
  Add(duration_, std::move(tween));
  return *this;
}

Sequence& Sequence::Join(TweenPtr tween) {
  Add(lastStart_, std::move(tween));
  return *this;
}

Sequence& Sequence::Insert(float at, TweenPtr tween) {
  Add(std::max(at, 0.0f), std::move(tween));
  return *this;
}

// Leaves lastStart_ alone: a Join after the gap still starts together with the tween added last.
Sequence& Sequence::AppendInterval(float seconds) {
  duration_ += std::max(seconds, 0.0f);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> action) { return InsertCallback(duration_, std::move(action)); }

Sequence& Sequence::InsertCallback(float at, std::function<void()> action) {
  at = std::max(at, 0.0f);
  duration_ = std::max(duration_, at);
  parts_.push_back({at, nullptr, std::move(action)});
  return *this;
}

void Sequence::Apply(float from, float t) {
  // A callback at 0.5 fires on the step from 0.48 to 0.51 and not on the next, which comes from
  // 0.51. One at 0 is never greater than `from`, so the first step has to let it through.
  const bool first = firstApply_;
  firstApply_ = false;
  // Parts are visited in the order they were added; the ones not reached yet wait.
  for (size_t i = 0; i < parts_.size() && !IsKilled(); ++i) {
    Part& part = parts_[i];
    if (part.tween) {
      if (t >= part.at && part.tween->IsPlaying()) part.tween->Goto(t - part.at);
    } else if (part.callback && t >= part.at && (part.at > from || (first && part.at == 0.0f))) {
      part.callback();
    }
  }
}

bool Sequence::Glides() const {
  for (const Part& part : parts_)
    if (part.tween && part.tween->IsPlaying() && Elapsed() >= part.at && !part.tween->Glides()) return false;
  return true;
}

void TweenManager::Play(TweenPtr tween) {
  if (tween) added_.push_back(std::move(tween));
}

void TweenManager::Update(float deltaTime) {
  // Tweens made during this update start with the next one.
  std::vector<TweenPtr> fresh;
  fresh.swap(added_);
  // The factories call Play before a tween can join a sequence. Such a tween is dropped here, or
  // it would advance twice per frame.
  for (auto& t : fresh)
    if (!t->IsNested()) playing_.push_back(std::move(t));

  const size_t count = playing_.size();
  for (size_t i = 0; i < count; ++i) {
    TweenPtr t = playing_[i];
    if (t->IsPlaying()) t->Goto(t->Elapsed() + deltaTime);
  }
  std::erase_if(playing_, [](const TweenPtr& t) { return !t->IsPlaying(); });
}

bool TweenManager::OnlyGlides() const {
  if (playing_.empty() || !added_.empty()) return false;
  return std::all_of(playing_.begin(), playing_.end(), [](const TweenPtr& t) { return !t->IsPlaying() || t->Glides(); });
}

// Killing before clearing matters to whoever still holds a tween: IsPlaying() turns false, and
// onComplete_ is not called.
void TweenManager::KillAll() {
  for (auto& t : playing_) t->Kill();
  for (auto& t : added_) t->Kill();
  playing_.clear();
  added_.clear();
}

namespace {
// A tween plays in the world of the object it moves.
template <typename T>
TweenPtr Made(World& world, std::shared_ptr<T> tween) {
  world.Tweens().Play(tween);
  return tween;
}
}  // namespace

SequencePtr NewSequence(World& world) {
  auto s = std::make_shared<Sequence>();
  world.Tweens().Play(s);
  return s;
}

TweenPtr MoveTo(GameObject& object, Vec3 worldPosition, float duration) {
  // The bare pointer is used only after Goto has found the weak reference alive. weak_from_this
  // needs an object owned by a shared_ptr, as World::CreateObject makes them.
  GameObject* o = &object;
  auto move = std::make_shared<ValueTween<Vec3>>([o] { return o->Position(); }, [o](const Vec3& v) { o->SetPosition(v); },
                                                 worldPosition, duration, object.weak_from_this());
  move->MarkGlide();
  return Made(object.GetWorld(), move);
}

TweenPtr MoveLocalTo(GameObject& object, Vec3 localPosition, float duration) {
  GameObject* o = &object;
  auto move = std::make_shared<ValueTween<Vec3>>([o] { return o->LocalPosition(); },
                                                 [o](const Vec3& v) { o->SetLocalPosition(v); }, localPosition, duration,
                                                 object.weak_from_this());
  move->MarkGlide();
  return Made(object.GetWorld(), move);
}

TweenPtr ScaleTo(GameObject& object, Vec3 localScale, float duration) {
  GameObject* o = &object;
  return Made(object.GetWorld(), std::make_shared<ValueTween<Vec3>>([o] { return o->LocalScale(); },
                                                 [o](const Vec3& v) { o->SetLocalScale(v); }, localScale, duration,
                                                 object.weak_from_this()));
}

TweenPtr FadeTo(GameObject& object, float alpha, float duration) {
  GameObject* o = &object;
  return Made(object.GetWorld(), std::make_shared<ValueTween<float>>([o] { return o->Alpha(); }, [o](const float& v) { o->SetAlpha(v); },
                                                  alpha, duration, object.weak_from_this()));
}

TweenPtr FloatTo(GameObject& owner, std::function<float()> get, std::function<void(float)> set, float to,
                 float duration) {
  return Made(owner.GetWorld(), std::make_shared<ValueTween<float>>(std::move(get), [set = std::move(set)](const float& v) { set(v); }, to,
                                                  duration, owner.weak_from_this()));
}

TweenPtr Interval(World& world, float duration) {
  auto s = std::make_shared<Sequence>();
  s->AppendInterval(duration);
  return Made(world, s);
}

}  // namespace runtime
