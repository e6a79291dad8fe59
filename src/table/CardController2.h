#pragma once

#include <memory>

#include "game/Card.h"
#include "runtime/Component.h"
#include "runtime/Math.h"
#include "runtime/Tween.h"

namespace runtime {
class GameObject;
class SpriteRenderer;
class TextLabel;
}  // namespace runtime

class PileController;

// The view of one card: a face (coloured background and three value labels) and a back, one of
// them shown. It follows its card record every frame, flies to new places with tweens, holds the
// player's one selection, and can be dragged onto a pile.
class CardController2 : public runtime::Component {
 public:
  static constexpr float MOVEMENT_Z_LEVEL = -800.0f;
  static constexpr float DEFAULT_ANIMATION_TIME = 0.5f;
  // How far a selected card rises: a fifth of a card, on our table scale.
  static constexpr float SELECTION_LIFT = 0.3f;
  // How long a press lasts before it counts as holding the card (real seconds).
  static constexpr double HOLD_SECONDS = 0.45;
  static CardController2* selectedCard;

  runtime::Color colorJocker{0.90f, 0.62f, 0.00f, 1};
  runtime::Color color1{0.84f, 0.37f, 0.00f, 1};
  runtime::Color color2{0.00f, 0.45f, 0.70f, 1};
  runtime::Color color3{0.00f, 0.62f, 0.45f, 1};
  CardPtr card;
  bool showBackside = false;
  runtime::GameObject* backside = nullptr;
  runtime::GameObject* foreside = nullptr;
  runtime::SpriteRenderer* colorBackground = nullptr;
  runtime::TextLabel* textCenter = nullptr;
  runtime::TextLabel* textLeftTop = nullptr;
  runtime::TextLabel* textRightBottom = nullptr;
  // A second mark per colour group, so the groups differ by shape as well as by colour.
  runtime::TextLabel* groupMarkTop = nullptr;
  runtime::TextLabel* groupMarkBottom = nullptr;
  PileController* sourcePile = nullptr;

  void SynchWithBackend(const CardPtr& shown);
  runtime::Color GetColorForCard(const Card& c) const;
  static const char* GroupMark(const Card& c);
  // The drawn size in world units, the current scale included.
  float Width() const;
  float Height() const;
  runtime::Vec3 ComputeScaleToFit(const runtime::GameObject& rect) const;
  void ScaleToFitInto(const runtime::GameObject& rect);
  runtime::SequencePtr AnimateMoveTo(runtime::Vec3 destination, runtime::Vec3 scale);
  bool IsCardSelected() const { return selectedCard == this; }
  void SelectCard();
  void DeselectCard();
  void ToggleSelect();

  bool HandlesTouches() const override { return true; }
  void OnTouchDown(const runtime::Touch& touch) override;
  void OnTouchMove(const runtime::Touch& touch) override;
  void OnTouchUp(const runtime::Touch& touch) override;
  void OnTouch(const runtime::Touch& touch) override;

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  bool dragging_ = false;
  bool dragEnded_ = false;  // the release that ended a drag is no tap
  bool pressed_ = false;
  bool held_ = false;  // the press was held long enough to play the card: its release is no tap
  double pressedTime_ = 0;
  // What the labels show now: the labels are written again only when the card changes.
  const Card* shownCard_ = nullptr;
  int32_t shownValue_ = -1;
  runtime::Vec2 pressedAt_;
  runtime::Vec3 grabOffset_;
};

// Makes a card view (the game's card template): face, back and labels, at the given place.
CardController2& MakeCardView(runtime::World& world, const CardPtr& card, runtime::Vec3 at);

// The card picture's size in world units at scale 1.
inline constexpr float CARD_WIDTH = 1.0f;
inline constexpr float CARD_HEIGHT = 1.4f;
