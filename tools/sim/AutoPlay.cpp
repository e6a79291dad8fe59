#include "AutoPlay.h"

#include "game/GameAI.h"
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

template <typename Changed, typename Clear>
void PlayTurns(const AutoPlayConfig& config, GameState& gs, GameResult& result, Changed& changed, Clear& clearFullPiles) {
  while (result.turns < config.maxTurns) {
    if (!clearFullPiles()) return;
    GameAI::TurnSteps turn = GameAI::MakeTurn(gs, {});
    while (turn.Advance()) {
      result.steps += 1;
      if (!changed(AutoPlayEvent::Kind::Step) || !clearFullPiles()) return;
    }
    result.turns += 1;
    const int winner = gs.WinnerPlayerIndex();
    if (winner >= 0) {
      result.winner = winner;
      return;
    }
    gs.SelectNextPlayer();
    if (!changed(AutoPlayEvent::Kind::Pass)) return;
  }
}
}  // namespace

GameResult PlayOneGame(const AutoPlayConfig& config, uint64_t seed,
                       const std::function<void(const AutoPlayEvent&)>& observer) {
  GameResult result;
  GameState gs = GameState::GenerateNewState(config.players, config.pileSize, config.difficulty, seed);
  GameAI::Seed(GameSeed(seed, 0x5eed));
  std::vector<int32_t> scores = Scores(gs);

  auto changed = [&](AutoPlayEvent::Kind kind) -> bool {
    if (observer) observer(AutoPlayEvent{kind, gs});
    if (!config.checkInvariants) return true;
    result.violation = CheckTableInvariants(gs, &scores);
    if (result.violation) {
      *result.violation += " (after a " + std::string(EventName(kind)) + ")";
      return false;
    }
    scores = Scores(gs);
    return true;
  };
  auto clearFullPiles = [&]() -> bool {
    if (gs.CleanFullDiscardPiles().empty()) return true;
    return changed(AutoPlayEvent::Kind::Clear);
  };

  if (!changed(AutoPlayEvent::Kind::Deal)) return result;
  try {
    PlayTurns(config, gs, result, changed, clearFullPiles);
  } catch (const GameRuleError& error) {
    result.violation = std::string("the rules failed: ") + error.what();
  }
  return result;
}

