#pragma once

#include <functional>
#include <vector>

#include "game/PlayerState.h"
#include "runtime/Component.h"
#include "runtime/ui/Theme.h"
#include "runtime/Tween.h"

namespace runtime {
class GameObject;
class TextLabel;
}  // namespace runtime
class AnimatedCounterController;
class PileController;
class TableInput;

// The view of one seat: its stock pile, four help piles and hand, its name, and a background
// panel (the seat's nameplate) that lights up while the player is on turn.
class PlayerController : public runtime::Component {
 public:
  static constexpr float ANIMATION_DURATION = 0.25f;
  int playerIndex = -1;
  // The player as last drawn: a copy of the seat's own fields; the cards are the pile views' copies.
  PlayerState playerState;
  PileController* stockPile = nullptr;
  PileController* helpPile_0 = nullptr;
  PileController* helpPile_1 = nullptr;
  PileController* helpPile_2 = nullptr;
  PileController* helpPile_3 = nullptr;
  PileController* handCards = nullptr;
  runtime::TextLabel* playerName = nullptr;
  AnimatedCounterController* counterController = nullptr;
  runtime::GameObject* background = nullptr;
  // The game that drives the table: it hands the seat its speed.
  TableInput* input = nullptr;
  // The name's colours on the dark plate and on the lit one, each readable on its own plate.
  runtime::Color nameColor = runtime::theme::TEXT;
  runtime::Color litNameColor = runtime::theme::TEXT_DARK;
  // Told when the turn comes to this seat or leaves it, and at the first redraw.
  std::function<void(bool onTurn)> onTurnChanged;

  // The seat's panel lights up when playerOnTurn is this seat.
  runtime::SequencePtr SynchWithBackend(const PlayerState& ps, int playerOnTurn);
  // The seat's pile views: stock, help piles, hand.
  std::vector<PileController*> Piles() const;
  PileController* HelpPile(size_t h) const;

 protected:
  void Awake() override;

 private:
  float _highlightAlpha = 1;
  int onTurn_ = -1;  // unknown until the first redraw
};
