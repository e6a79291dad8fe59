#include "table/CardController2.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/GameObject.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "table/CardFaceRenderer.h"
#include "table/PileController.h"
#include "table/TableInput.h"

using namespace runtime;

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

// A redraw hands the view its copy of the card; the face follows it here, not by watching the table.
void CardController2::SynchWithBackend(const CardPtr& shown) {
  if (!shown) return;
  // A joker that takes a pile's value: remembered, so that its flight there still shows "J".
  if (shown->id == shownId_ && shownValue_ == 0 && shown->value != 0) faceBefore_ = 0;
  card = shown;
  if (keepJoker_) return;
  ShowFace(shown->value);
}

void CardController2::ShowFace(int32_t value) {
  if (!card) return;
  Card shown = *card;
  shown.value = value;
  shownId_ = card->id;
  shownValue_ = value;
  const std::string text = shown.Text();
  for (TextLabel* label : {textCenter, textLeftTop, textRightBottom})
    if (label) label->SetText(text);
  for (TextLabel* mark : {groupMarkTop, groupMarkBottom})
    if (mark) mark->SetText(GroupMark(shown));
  if (colorBackground) colorBackground->color = GetColorForCard(shown);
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
  if (shake_) {
    // The flight starts from where the card rests, not from a point of its shake.
    shake_->Kill(true);
    shake_.reset();
  }
  if (IsCardSelected()) selection->selectedCard = nullptr;  // the move takes it to its new place
  lift_ = 0;
  SequencePtr seq = NewSequence(GetWorld());
  seq->SetLink(o);
  const float time = DEFAULT_ANIMATION_TIME * Feel().timeFactor;
  const bool moves = Differs(o.Position(), destination);
  if (moves) {
    seq->Insert(0, MoveTo(o, {destination.x, destination.y, MOVEMENT_Z_LEVEL}, time));
    flying_ = true;
    // A joker shows its "J" until it lands on the pile whose value it takes.
    if (faceBefore_ == 0) {
      keepJoker_ = true;
      ShowFace(0);
    }
  } else if (faceBefore_ == 0 && card) {
    ShowFace(card->value);
  }
  faceBefore_ = -1;
  if (Differs(o.LocalScale(), scale)) {
    TweenPtr resize = ScaleTo(o, scale, time);
    // A card that changes size on its way from pile to pile still glides.
    if (moves) resize->MarkGlide();
    seq->Insert(0, resize);
  }
  GameObject* self = &o;
  seq->AppendCallback([this, self, destination, scale] {
    self->SetPosition(destination);
    self->SetLocalScale(scale);
    keepJoker_ = false;
    if (!std::exchange(flying_, false)) return;
    if (card && (card->id != shownId_ || card->value != shownValue_)) ShowFace(card->value);
    if (std::exchange(shakeOnLanding_, false)) StartShake();
  });
  return seq;
}

void CardController2::Shake() {
  shakes += 1;
  const TableFeel now = Feel();
  if (now.soundEffects) GetWorld().GetAudio().Play("refuse");
  // Without motion a wobble tells nothing the sound and the reason line do not.
  if (now.timeFactor <= 0) return;
  if (flying_) {
    shakeOnLanding_ = true;
    return;
  }
  StartShake();
}

void CardController2::StartShake() {
  GameObject& o = Object();
  if (shake_) shake_->Kill(true);
  const Vec3 rest = o.Position();
  const float a = 0.14f * Width();
  // A quick fading wobble sideways, back to exactly where the card rests.
  const float steps[][2] = {{a, 0.12f}, {-a, 0.25f}, {0.6f * a, 0.22f}, {-0.3f * a, 0.2f}, {0, 0.21f}};
  shake_ = NewSequence(GetWorld());
  shake_->SetLink(o);
  for (const auto& step : steps)
    shake_->Append(MoveTo(o, {rest.x + step[0], rest.y, rest.z}, TableFeel::SHAKE_SECONDS * step[1]));
  GameObject* self = &o;
  shake_->AppendCallback([this, self, rest] {
    self->SetPosition(rest);
    shake_.reset();
  });
}

void CardController2::SetHinted(bool on) {
  if (hinted_ == on) return;
  hinted_ = on;
  GetWorld().MarkChanged();
}

void CardController2::SelectCard() {
  if (!selection || IsCardSelected()) return;
  if (selection->selectedCard) selection->selectedCard->DeselectCard();
  if (shake_) {
    shake_->Kill(true);
    shake_.reset();
  }
  selection->selectedCard = this;
  lift_ = (sourcePile ? sourcePile->selectionLift : SELECTION_LIFT_SHARE) * Height();
  const Vec3 p = Object().Position();
  // Raised, and in front of its neighbours so its outline shows whole.
  Object().SetPosition({p.x, p.y + lift_, p.z - SELECTION_DEPTH});
}

void CardController2::DeselectCard() {
  if (!IsCardSelected()) return;
  const Vec3 p = Object().Position();
  Object().SetPosition({p.x, p.y - lift_, p.z + SELECTION_DEPTH});
  lift_ = 0;
  selection->selectedCard = nullptr;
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
  UpdateHover();
  if (pressed_ && !dragging_ && !held_ && GetWorld().Time().realTime - pressedTime_ >= HOLD_SECONDS) {
    held_ = true;
    if (sourcePile) sourcePile->CardHeld(*this);
  }
}

void CardController2::UpdateHover() {
  // Only where a pointer rests without pressing (a desktop), and only on a card the player may take.
  bool hover = false;
  World& world = GetWorld();
  if (world.GetPlatform().kind == PlatformKind::Desktop && sourcePile && !world.GetInput().PointerPressed() &&
      sourcePile->CanDragFrom()) {
    GameObject* hit = world.Hovered();
    CardController2* touched = nullptr;
    for (GameObject* o = hit; o && !touched; o = o->Parent()) touched = o->GetComponent<CardController2>();
    hover = touched && touched->sourcePile == sourcePile && sourcePile->PickFor(touched) == this;
  }
  if (hover != hovered_) {
    hovered_ = hover;
    world.MarkChanged();
  }
}

void CardController2::OnDestroy() {
  if (IsCardSelected()) selection->selectedCard = nullptr;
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
    if (IsCardSelected()) selection->selectedCard = nullptr;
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
