#include "table/CardController2.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/GameObject.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "table/CardFaceRenderer.h"
#include "table/PileController.h"

using namespace runtime;

CardController2* CardController2::selectedCard = nullptr;

namespace {
// A move this far (in window pixels) turns a press into a drag.
constexpr float DRAG_START = 8.0f;

bool Differs(Vec3 a, Vec3 b) {
  return std::fabs(a.x - b.x) >= 0.1f || std::fabs(a.y - b.y) >= 0.1f || std::fabs(a.z - b.z) >= 0.1f;
}
}  // namespace

Color CardController2::GetColorForCard(const Card& c) const {
  if (c.value == 0) return colorJocker;
  if (c.value <= 4) return color1;
  if (c.value <= 8) return color2;
  return color3;
}

const char* CardController2::GroupMark(const Card& c) {
  if (c.value == 0) return "★";
  if (c.value <= 4) return "●";
  if (c.value <= 8) return "▲";
  return "■";
}

void CardController2::SynchWithBackend(const CardPtr& shown) {
  if (!shown) return;
  card = shown;
  shownCard_ = shown.get();
  shownValue_ = shown->value;
  const std::string text = shown->Text();
  for (TextLabel* label : {textCenter, textLeftTop, textRightBottom})
    if (label) label->SetText(text);
  for (TextLabel* mark : {groupMarkTop, groupMarkBottom})
    if (mark) mark->SetText(GroupMark(*shown));
  if (colorBackground) colorBackground->color = GetColorForCard(*shown);
}

float CardController2::Width() const { return CARD_WIDTH * std::fabs(Object().LossyScale().x); }
float CardController2::Height() const { return CARD_HEIGHT * std::fabs(Object().LossyScale().y); }

Vec3 CardController2::ComputeScaleToFit(const GameObject& rect) const {
  const auto c = rect.WorldCorners();
  const float sx = (c[2].x - c[0].x) / Width();
  const float sy = (c[1].y - c[0].y) / Height();
  const float s = std::min(sx, sy);
  const Vec3 current = Object().LocalScale();
  return {s * current.x, s * current.y, current.z};
}

void CardController2::ScaleToFitInto(const GameObject& rect) { Object().SetLocalScale(ComputeScaleToFit(rect)); }

SequencePtr CardController2::AnimateMoveTo(Vec3 destination, Vec3 scale) {
  GameObject& o = Object();
  o.SetActive(true);
  if (IsCardSelected()) selectedCard = nullptr;  // the move takes it to its new place
  SequencePtr seq = NewSequence();
  seq->SetLink(o);
  if (Differs(o.Position(), destination))
    seq->Insert(0, MoveTo(o, {destination.x, destination.y, MOVEMENT_Z_LEVEL}, DEFAULT_ANIMATION_TIME));
  if (Differs(o.LocalScale(), scale)) seq->Insert(0, ScaleTo(o, scale, DEFAULT_ANIMATION_TIME));
  GameObject* self = &o;
  seq->AppendCallback([self, destination, scale] {
    self->SetPosition(destination);
    self->SetLocalScale(scale);
  });
  return seq;
}

void CardController2::SelectCard() {
  if (IsCardSelected()) return;
  if (selectedCard) selectedCard->DeselectCard();
  selectedCard = this;
  const Vec3 p = Object().Position();
  Object().SetPosition({p.x, p.y + SELECTION_LIFT, p.z});
}

void CardController2::DeselectCard() {
  if (!IsCardSelected()) return;
  const Vec3 p = Object().Position();
  Object().SetPosition({p.x, p.y - SELECTION_LIFT, p.z});
  selectedCard = nullptr;
}

void CardController2::ToggleSelect() {
  if (IsCardSelected()) {
    DeselectCard();
  } else {
    SelectCard();
  }
}

void CardController2::Update() {
  if (foreside && backside && foreside->ActiveSelf() == showBackside) {
    foreside->SetActive(!showBackside);
    backside->SetActive(showBackside);
  }
  // A joker takes the value of its pile and gives it back when the pile is cleared: follow it.
  if (card && (card.get() != shownCard_ || card->value != shownValue_)) SynchWithBackend(card);
  if (pressed_ && !dragging_ && !held_ && GetWorld().Time().realTime - pressedTime_ >= HOLD_SECONDS) {
    held_ = true;
    if (sourcePile) sourcePile->CardHeld(*this);
  }
}

void CardController2::OnDestroy() {
  if (selectedCard == this) selectedCard = nullptr;
}

void CardController2::OnTouchDown(const Touch& touch) {
  dragging_ = false;
  dragEnded_ = false;
  held_ = false;
  pressed_ = true;
  pressedTime_ = GetWorld().Time().realTime;
  pressedAt_ = touch.screen;
  const Vec3 p = Object().Position();
  grabOffset_ = {p.x - touch.point.x, p.y - touch.point.y, 0};
}

void CardController2::OnTouchMove(const Touch& touch) {
  if (!sourcePile) return;
  if (!dragging_) {
    const float moved = std::hypot(touch.screen.x - pressedAt_.x, touch.screen.y - pressedAt_.y);
    if (moved < DRAG_START || !sourcePile->CanDragCard(*this)) return;
    dragging_ = true;
    // Dragging is selecting and carrying: the drop is the same move as touching the pile.
    sourcePile->SelectForDrag(*this);
    if (!IsCardSelected()) {
      dragging_ = false;
      return;
    }
  }
  Object().SetPosition({touch.point.x + grabOffset_.x, touch.point.y + grabOffset_.y, MOVEMENT_Z_LEVEL});
}

void CardController2::OnTouchUp(const Touch& touch) {
  pressed_ = false;
  if (!dragging_) return;
  dragging_ = false;
  dragEnded_ = true;
  // Whatever lies under the card where it was let go; the card itself does not count.
  Object().SetTouchable(false);
  GameObject* hit = GetWorld().HitTest(touch.screen);
  Object().SetTouchable(true);
  PileController* target = PileController::FindOn(hit);
  if (target && target != sourcePile && IsCardSelected()) {
    target->DropSelectedCard();
  } else if (sourcePile) {
    if (IsCardSelected()) selectedCard = nullptr;
    sourcePile->Relayout();
  }
}

void CardController2::OnTouch(const Touch&) {
  if (dragging_ || std::exchange(dragEnded_, false) || std::exchange(held_, false)) return;
  if (sourcePile) sourcePile->CardClicked(this);
}

CardController2& MakeCardView(World& world, const CardPtr& card, Vec3 at) {
  GameObject& root = world.CreateObject(card ? std::to_string(card->id) + "(" + std::to_string(card->value) + ")" : "card");
  root.SetPosition(at);
  root.SetRect(CARD_WIDTH, CARD_HEIGHT);
  root.SetTouchable(true);

  // The face's parts hold what the card shows (its texts and its colour); CardFaceRenderer paints
  // them as one picture, so they are not drawn themselves. The back is painted whole.
  GameObject& face = world.CreateObject("foreside", &root);
  face.SetRect(CARD_WIDTH, CARD_HEIGHT);
  GameObject& inner = world.CreateObject("colorBackground", &face);
  inner.SetRect(CARD_WIDTH, CARD_HEIGHT);
  auto& tint = inner.AddComponent<SpriteRenderer>();
  tint.SetEnabled(false);
  auto label = [&](const char* name) -> TextLabel& {
    GameObject& o = world.CreateObject(name, &face);
    o.SetRect(CARD_WIDTH, CARD_HEIGHT);
    auto& l = o.AddComponent<TextLabel>();
    l.SetEnabled(false);
    return l;
  };
  GameObject& back = world.CreateObject("backside", &root);
  back.SetRect(CARD_WIDTH, CARD_HEIGHT);
  back.SetActive(false);

  CardController2& view = root.AddComponent<CardController2>();
  view.foreside = &face;
  view.backside = &back;
  view.colorBackground = &tint;
  view.textCenter = &label("textCenter");
  view.textLeftTop = &label("textLeftTop");
  view.textRightBottom = &label("textRightBottom");
  view.groupMarkTop = &label("groupMarkTop");
  view.groupMarkBottom = &label("groupMarkBottom");
  view.SynchWithBackend(card);
  root.AddComponent<CardFaceRenderer>();
  return view;
}
