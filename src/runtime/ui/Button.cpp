/*
 * Derives a button's look afresh on each Update from the interactable flag, the touch flag and the
 * hovered object, then writes tint and picture into the SpriteRenderer that Awake looked up. Click
 * runs the handlers separately and needs no SpriteRenderer.
 */
#include "runtime/ui/Button.h"

#include "runtime/GameObject.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"

namespace runtime {

void Button::Awake() {
  graphic_ = Object().GetComponent<SpriteRenderer>();
  // The picture set at this moment becomes the normal one; Update overwrites the renderer's
  // picture, so later changes made there directly do not last.
  if (graphic_) normalPicture_ = graphic_->picture;
}

Button::State Button::CurrentState() const {
  if (!interactable) return State::Disabled;
  Input& input = GetWorld().GetInput();
  if (pressed_ && input.PointerPressed()) return State::Pressed;
  const GameObject* hovered = GetWorld().Hovered();
  // Walking up the parents makes a hovered child, such as a label, highlight the button too.
  for (const GameObject* o = hovered; o; o = o->Parent())
    if (o == &Object()) return State::Highlighted;
  return State::Normal;
}

void Button::Click() {
  if (!interactable) return;
  // A handler may destroy the screen; run a copy.
  const auto actions = onClick;
  for (const auto& action : actions)
    if (action) action();
}

void Button::Update() {
  if (!graphic_) return;
  const State state = CurrentState();
  Color tint = normalColor;
  const std::string* picture = &normalPicture_;
  switch (state) {
    case State::Normal: break;
    case State::Highlighted:
      tint = highlightedColor;
      if (!highlightedPicture.empty()) picture = &highlightedPicture;
      break;
    case State::Pressed:
      tint = pressedColor;
      if (!pressedPicture.empty()) picture = &pressedPicture;
      break;
    case State::Disabled:
      tint = disabledColor;
      if (!disabledPicture.empty()) picture = &disabledPicture;
      break;
  }
  graphic_->color = tint;
  graphic_->picture = *picture;
}

}  // namespace runtime
