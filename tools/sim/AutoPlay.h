#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/GameState.h"

// Plays whole games with the rules alone, every seat by the computer player, in the order the
// game screen's driver plays them: full discard piles are cleared before a turn's first step and
// after every step; after a turn's last step the winner is checked, then the turn passes.
struct AutoPlayEvent {
  enum class Kind { Deal, Step, Clear, Pass };
  Kind kind;
  const GameState& state;
};

const char* EventName(AutoPlayEvent::Kind kind);

struct GameResult {
  int winner = -1;  // -1 when the game hit the turn cap
  int turns = 0;
  int64_t steps = 0;
  std::optional<std::string> violation;  // the first broken table invariant, if any
};

struct AutoPlayConfig {
  int players = 4;
  int pileSize = 15;
  float difficulty = 0.5f;
  int maxTurns = 10000;
  bool checkInvariants = true;
};

// Plays the turn of the player on turn through the game's one turn loop, the one the game
// screen's driver plays a computer turn with.
// onChange sees every change and stops the game by returning false.
enum class TurnEnd { Passed, Won, Stopped };
TurnEnd PlayDriverTurn(GameState& gs, const std::function<bool(AutoPlayEvent::Kind)>& onChange, int64_t& steps);

// Plays one game. The seed fixes the deal and every random choice; the observer sees each change.
GameResult PlayOneGame(const AutoPlayConfig& config, uint64_t seed,
                       const std::function<void(const AutoPlayEvent&)>& observer = {});

// The seed of game number index in a run started with runSeed.
uint64_t GameSeed(uint64_t runSeed, uint64_t index);
