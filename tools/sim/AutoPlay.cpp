/*
 * Plays complete games without a screen and reports how each ended. PlayOneGame deals from a seed,
 * then calls PlayDriverTurn until someone wins, the turn cap is reached or a change is refused.
 * Each change the turn loop reports passes through one callback, which shows the table to the
 * observer and then checks it against the scores of the change before. A false from that callback
 * travels back through the turn loop and ends the game.
 */
#include "AutoPlay.h"

#include "game/GameAI.h"
#include "game/TurnLoop.h"
#include "game/GameRuleError.h"
#include "game/TableInvariants.h"

const char* EventName(AutoPlayEvent::Kind kind) {
  switch (kind) {
    case AutoPlayEvent::Kind::Deal: return "deal";
    case AutoPlayEvent::Kind::Step: return "step";
    case AutoPlayEvent::Kind::Clear: return "clear";
    case AutoPlayEvent::Kind::Pass: return "pass";
  }
  return "?";
}

uint64_t GameSeed(uint64_t runSeed, uint64_t index) {
  // splitmix64 of the pair: neighbouring games get unrelated seeds.
  uint64_t z = runSeed + 0x9e3779b97f4a7c15ULL * (index + 1);
  // The index + 1 above keeps run seed 0 and game 0 from starting at zero, which these shifts and
  // multiplications would leave at zero. Unsigned overflow wraps, as the mixing needs.
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

namespace {
std::vector<int32_t> Scores(const GameState& gs) {
  std::vector<int32_t> scores;
  for (const PlayerState& p : gs.players) scores.push_back(p.score);
  return scores;
}
}  // namespace

// Adds to steps without resetting it, so the caller can keep one total over a game. An empty
// result from the turn loop is taken as a stop by onChange.
TurnEnd PlayDriverTurn(GameState& gs, const std::function<bool(AutoPlayEvent::Kind)>& onChange, int64_t& steps) {
  const auto last = TurnLoop::PlayTurn(gs, [&](TurnLoop::Event e) {
    if (TurnLoop::IsStep(e)) {
      steps += 1;
      return onChange(AutoPlayEvent::Kind::Step);
    }
    if (e == TurnLoop::Event::Cleared) return onChange(AutoPlayEvent::Kind::Clear);
    if (e == TurnLoop::Event::Passed) return onChange(AutoPlayEvent::Kind::Pass);
    return true;
  });
  if (!last) return TurnEnd::Stopped;
  return *last == TurnLoop::Event::Won ? TurnEnd::Won : TurnEnd::Passed;
}

GameResult PlayOneGame(const AutoPlayConfig& config, uint64_t seed,
                       const std::function<void(const AutoPlayEvent&)>& observer) {
  GameResult result;
  GameState gs = GameState::GenerateNewState(config.players, config.pileSize, config.difficulty, seed);
  // The random choices get a seed derived from the game's own, apart from the deal's. Seeding for
  // each game keeps the result independent of games played earlier.
  GameAI::Seed(GameSeed(seed, 0x5eed));
  std::vector<int32_t> scores = Scores(gs);

  auto changed = [&](AutoPlayEvent::Kind kind) -> bool {
    // The observer runs before the check, so a trace also holds the table that broke an invariant.
    if (observer) observer(AutoPlayEvent{kind, gs});
    if (!config.checkInvariants) return true;
    result.violation = CheckTableInvariants(gs, &scores);
    if (result.violation) {
      *result.violation += " (after a " + std::string(EventName(kind)) + ")";
      return false;
    }
    // The baseline moves on only after a passed check, so the next change is compared with the
    // table just before it.
    scores = Scores(gs);
    return true;
  };
  if (!changed(AutoPlayEvent::Kind::Deal)) return result;
  try {
    while (result.turns < config.maxTurns) {
      const TurnEnd end = PlayDriverTurn(gs, changed, result.steps);
      if (end == TurnEnd::Stopped) break;
      // A winning turn counts, a stopped one does not: a win on the third turn gives turns = 3.
      result.turns += 1;
      if (end == TurnEnd::Won) {
        result.winner = gs.WinnerPlayerIndex();
        break;
      }
    }
  } catch (const GameRuleError& error) {
    // A rule error is reported even with checkInvariants off. Steps counted before the throw are
    // kept, as they went straight into result.steps.
    result.violation = std::string("the rules failed: ") + error.what();
  }
  return result;
}

