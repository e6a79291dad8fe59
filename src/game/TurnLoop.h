#pragma once

#include <functional>
#include <optional>

#include "GameAI.h"
#include "GameState.h"
#include "Result.h"

// A move the human player asks for: one of the own cards, by id, onto a discard pile or, closing
// the turn, onto one of the own help piles.
struct PlayerMove {
  enum class Kind { Discard, Help };
  Kind kind = Kind::Discard;
  int32_t cardId = -1;
  size_t pile = 0;
};

// One turn as the table shows it, one change at a time, whoever plays it. A computer-played turn:
// full discard piles are cleared before the first step and after every step, and once the steps
// are over either someone has won or the turn passes. A move of the human player goes through the
// same rules: a card laid on a discard pile (an emptied hand is filled up with it), then the win,
// or the clearing of the pile it completed, and the turn goes on; a closing move, then the win or
// the pass; or a refusal. The game screen, the simulator, the demo, the benchmarks and the tests
// all play turns through this, so they all play the same game.
class TurnLoop {
 public:
  enum class Event {
    Cleared,   // full discard piles went to the used cards
    Refilled,  // the hand was filled up
    Laid,      // a card went on a discard pile
    Closed,    // a hand card went on a help pile: the last step of the turn
    Won,       // the steps are over and a player has emptied the stock pile
    Passed,    // the steps are over and the next player is on turn
    Refused,   // the human player's move does not go: Refusal() says why, and nothing changed
  };
  // passTurn false leaves passing the turn to the caller: the loop then ends without Passed.
  explicit TurnLoop(GameState& gs, GameAI::LogSink log = {}, bool passTurn = true);
  // The move of the human player on turn.
  TurnLoop(GameState& gs, PlayerMove move);

  // Whether the move names a card the player on turn may take from there (a hand card only, for a
  // help pile) and a pile that exists: what can be told before the move is tried. Whether the card
  // fits the discard pile is the move's own refusal.
  static MoveResult Check(const GameState& gs, const PlayerMove& move);
  // The card of this id where its owner may take it from: the hand, the stock pile's top, a help
  // pile's top; none otherwise. Moves name cards by id: an undo may have replaced them by copies.
  static CardPtr OwnCard(const PlayerState& ps, int32_t id, bool handOnly);
  const std::optional<PlayerMove>& Move() const { return move_; }
  // Why the move was refused, once Refused has been reported.
  const MoveResult& Refusal() const { return refusal_; }

  // Performs the next change and reports it; none once the turn is over.
  std::optional<Event> Next();

  // Plays the turn of the player on turn to its end. The observer sees every change and stops the
  // turn by returning false. Answers the last event (Won or Passed), or none when stopped.
  static std::optional<Event> PlayTurn(GameState& gs, const std::function<bool(Event)>& observer = {});

  // One step of the computer player (not a clearing, not the end of the turn).
  static bool IsStep(Event e) { return e == Event::Refilled || e == Event::Laid || e == Event::Closed; }
  static const char* Name(Event e);

 private:
  enum class Phase { ClearFirst, Steps, ClearAfterStep, End, Over, PlayerMoves, AfterLaid };
  std::optional<Event> ApplyMove();
  GameState& gs_;
  std::optional<GameAI::TurnSteps> steps_;  // none for a move of the human player
  bool passTurn_;
  Phase phase_ = Phase::ClearFirst;
  std::optional<PlayerMove> move_;
  MoveResult refusal_ = MoveResult::Ok();
};
