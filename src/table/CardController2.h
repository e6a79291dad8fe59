#pragma once

#include <memory>

#include "game/Card.h"
#include "runtime/Component.h"
#include "runtime/Math.h"
#include "runtime/Tween.h"
#include "table/TableInput.h"

namespace runtime {
class GameObject;
class SpriteRenderer;
class TextLabel;
}  // namespace runtime

class PileController;

// The view of one card: a face (coloured background and three value labels) and a back, one of
// them shown. It shows the copy of its card that each redraw hands it, flies to new places with
// tweens, can be the table's one selection, and can be dragged onto a pile.
class CardController2 : public runtime::Component {
 public:
  static constexpr float MOVEMENT_Z_LEVEL = -800.0f;
  static constexpr float DEFAULT_ANIMATION_TIME = 0.5f;
  // How far a selected card rises, as a share of its height: clearly out of its row.
  static constexpr float SELECTION_LIFT_SHARE = 0.4f;
  static constexpr float SELECTION_DEPTH = 5.0f;
  // How long a press lasts before it counts as holding the card (real seconds).
  static constexpr double HOLD_SECONDS = 0.45;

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
  // Handed by the game that made the view; without them it moves and sounds at the defaults and
  // cannot be selected.
  TableSelection* selection = nullptr;
  const TableFeel* feel = nullptr;

  void SynchWithBackend(const CardPtr& shown);
  runtime::Color GetColorForCard(const Card& c) const;
  static const char* GroupMark(const Card& c);
  // The drawn size in world units, the current scale included.
  float Width() const;
  float Height() const;
  runtime::Vec3 ComputeScaleToFit(const runtime::GameObject& rect) const;
  void ScaleToFitInto(const runtime::GameObject& rect);
  runtime::SequencePtr AnimateMoveTo(runtime::Vec3 destination, runtime::Vec3 scale);
  bool IsCardSelected() const { return selection && selection->selectedCard == this; }
  void SelectCard();
  void DeselectCard();
  void ToggleSelect();
  // The game refused a move of this card: it shakes where it lies (after its flight back, if it
  // is flying) and the refusal sounds. At the instant speed it keeps still: only the sound tells.
  void Shake();
  bool Shaking() const { return shake_ != nullptr || shakeOnLanding_; }
  // Lit as the card of a suggested move.
  void SetHinted(bool on);
  bool Hinted() const { return hinted_; }
  // The pointer rests on a card the player may pick up (desktop).
  bool Hovered() const { return hovered_; }
  // True from a flight's start to its landing.
  bool Flying() const { return flying_; }
  int shakes = 0;  // refusals shown, for tests and diagnostics

  bool HandlesTouches() const override { return true; }
  void OnTouchDown(const runtime::Touch& touch) override;
  void OnTouchMove(const runtime::Touch& touch) override;
  void OnTouchUp(const runtime::Touch& touch) override;
  void OnTouch(const runtime::Touch& touch) override;

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  TableFeel Feel() const { return feel ? *feel : TableFeel{}; }
  void ShowFace(int32_t value);
  void UpdateHover();
  runtime::SequencePtr shake_;
  void StartShake();
  bool hinted_ = false;
  bool hovered_ = false;
  bool flying_ = false;
  bool shakeOnLanding_ = false;
  float lift_ = 0;  // how far the selection raised the card
  // The value the face showed before the last redraw changed it: a joker keeps its "J" in flight.
  int32_t faceBefore_ = -1;
  bool keepJoker_ = false;
  bool dragging_ = false;
  bool dragEnded_ = false;  // the release that ended a drag is no tap
  bool pressed_ = false;
  bool held_ = false;  // the press was held long enough to play the card: its release is no tap
  double pressedTime_ = 0;
  // What the labels show now: the labels are written again only when the card changes.
  int32_t shownId_ = -1;
  int32_t shownValue_ = -1;
  runtime::Vec2 pressedAt_;
  runtime::Vec3 grabOffset_;
};

// Makes a card view (the game's card template): face, back and labels, at the given place.
CardController2& MakeCardView(runtime::World& world, const CardPtr& card, runtime::Vec3 at);

// The card picture's size in world units at scale 1.
inline constexpr float CARD_WIDTH = 1.0f;
inline constexpr float CARD_HEIGHT = 1.4f;
