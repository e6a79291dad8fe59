#pragma once

#include <functional>
#include <optional>

#include "GameAI.h"
#include "GameState.h"

// One computer-played turn as the table shows it, one change at a time: full discard piles are
// cleared before the first step and after every step, and once the steps are over either someone
// has won or the turn passes. The game screen, the simulator, the demo, the benchmarks and the
// tests all play turns through this, so they all play the same game.
class TurnLoop {
 public:
  enum class Event {
    Cleared,   // full discard piles went to the used cards
    Refilled,  // the hand was filled up
    Laid,      // a card went on a discard pile
    Closed,    // a hand card went on a help pile: the last step of the turn
    Won,       // the steps are over and a player has emptied the stock pile
    Passed,    // the steps are over and the next player is on turn
  };
  // passTurn false leaves passing the turn to the caller: the loop then ends without Passed.
  explicit TurnLoop(GameState& gs, GameAI::LogSink log = {}, bool passTurn = true);

  // Performs the next change and reports it; none once the turn is over.
  std::optional<Event> Next();

  // Plays the turn of the player on turn to its end. The observer sees every change and stops the
  // turn by returning false. Answers the last event (Won or Passed), or none when stopped.
  static std::optional<Event> PlayTurn(GameState& gs, const std::function<bool(Event)>& observer = {});

  // One step of the computer player (not a clearing, not the end of the turn).
  static bool IsStep(Event e) { return e == Event::Refilled || e == Event::Laid || e == Event::Closed; }
  static const char* Name(Event e);

 private:
  enum class Phase { ClearFirst, Steps, ClearAfterStep, End, Over };
  GameState& gs_;
  GameAI::TurnSteps steps_;
  bool passTurn_;
  Phase phase_ = Phase::ClearFirst;
};
