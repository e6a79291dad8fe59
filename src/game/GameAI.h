#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "GameState.h"
#include "RandomGenerator.h"

// The computer player. MakeTurn hands back the turn as a sequence of steps so that the driver can
// show each one: every Advance performs exactly one step on the state.
class GameAI {
 public:
  using LogSink = std::function<void(const std::string&)>;

  // What one step did: drew cards into the hand, laid a card on a discard pile, or closed the
  // turn with a hand card on a help pile.
  enum class Step { Refilled, Laid, Closed };

  class TurnSteps {
   public:
    // Performs the next step and returns true, or returns false once the turn is over.
    bool Advance() { return Next().has_value(); }
    // The same, telling what the step did.
    std::optional<Step> Next();

   private:
    friend class GameAI;
    TurnSteps(GameState& gs, LogSink log, RandomGenerator* dice) : gs_(&gs), log_(std::move(log)), dice_(dice) {}
    enum class Phase { NotStarted, Playing, Closed, Over };
    GameState* gs_;
    LogSink log_;
    RandomGenerator* dice_;  // none: the opponent's own generator
    int budget_ = 0;
    Phase phase_ = Phase::NotStarted;
  };

  static constexpr int STEP_BUDGET = 100;

  static TurnSteps MakeTurn(GameState& gs, LogSink log);
  // The same turn with other dice for the closing move, which must outlive the steps: what is
  // only tried out (a hint) leaves the opponent's own generator as it was.
  static TurnSteps MakeTurn(GameState& gs, LogSink log, RandomGenerator& dice);
  static bool ComputePrimaryMove(GameState& gs);
  static bool ComputeSecondaryMove(GameState& gs);
  static bool TryToDisposeSecondaryCard(const CardPtr& card, GameState& gs);
  static void MoveHandCardToHelpPile(GameState& gs);
  static void MoveHandCardToHelpPile(GameState& gs, RandomGenerator& dice);

  // The opponent's own generator, made once for the life of the program; a seed replays games.
  static RandomGenerator& Rnd();
  static void Seed(uint64_t seed);

 private:
  static LogSink log;
};
