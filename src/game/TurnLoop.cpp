/*
 * Runs one turn as a resumable state machine: Next performs a single change on the shared
 * GameState, stores in phase_ where to resume, and reports the change as an event. A computer turn
 * alternates between clearing full piles and pulling one step from steps_, while a human move goes
 * once through ApplyMove and then either to the win check and the clearing or to the end of the
 * turn. Both kinds finish in Phase::Over, after which Next gives nothing more. The GameState is
 * held by reference and must outlive the loop.
 */
#include "TurnLoop.h"

TurnLoop::TurnLoop(GameState& gs, GameAI::LogSink log, bool passTurn)
    : gs_(gs), steps_(GameAI::MakeTurn(gs, std::move(log))), passTurn_(passTurn) {}

// steps_ stays empty here, which works only because no phase reachable from PlayerMoves leads to
// Steps, where it is dereferenced.
TurnLoop::TurnLoop(GameState& gs, PlayerMove move) : gs_(gs), passTurn_(true), phase_(Phase::PlayerMoves), move_(move) {}

namespace {
CardPtr TopWithId(const CardList& pile, int32_t id) {
  return !pile.empty() && pile.back() && pile.back()->id == id ? pile.back() : nullptr;
}
}  // namespace

CardPtr TurnLoop::OwnCard(const PlayerState& ps, int32_t id, bool handOnly) {
  for (const CardPtr& c : ps.handCards)
    if (c && c->id == id) return c;
  if (handOnly) return nullptr;
  if (CardPtr c = TopWithId(ps.stockPile, id)) return c;
  for (const CardList& help : ps.helpPiles)
    if (CardPtr c = TopWithId(help, id)) return c;
  return nullptr;
}

MoveResult TurnLoop::Check(const GameState& gs, const PlayerMove& move) {
  const PlayerState& me = gs.CurrentPlayer();
  if (move.kind == PlayerMove::Kind::Help) {
    if (!OwnCard(me, move.cardId, true)) return MoveResult::Refused("only a hand card goes on a help pile", "refused_help");
    if (move.pile >= me.helpPiles.size()) return MoveResult::Refused("no such help pile");
    return MoveResult::Ok();
  }
  if (!OwnCard(me, move.cardId, false)) return MoveResult::Refused("the card is no longer the player's to lay");
  if (move.pile >= gs.discardPiles.size()) return MoveResult::Refused("no such discard pile");
  return MoveResult::Ok();
}

std::optional<TurnLoop::Event> TurnLoop::ApplyMove() {
  // Over is set before anything else, so both refusals below end the loop; a successful move then
  // overwrites it with End or AfterLaid.
  phase_ = Phase::Over;
  refusal_ = Check(gs_, *move_);
  if (!refusal_) return Event::Refused;
  PlayerState& me = gs_.CurrentPlayer();
  if (move_->kind == PlayerMove::Kind::Help) {
    // Check has already proved that the card is in the hand and the pile index in range, so
    // neither the lookup nor the index is tested again.
    gs_.MoveCard(OwnCard(me, move_->cardId, true), me.helpPiles[move_->pile]);
    phase_ = Phase::End;
    return Event::Closed;
  }
  if (!gs_.TryDisposeCard(OwnCard(me, move_->cardId, false), gs_.discardPiles[move_->pile])) {
    // The player reads which pile the card goes on; the key's text is told the card's value.
    refusal_ = MoveResult::Refused("the card does not fit that pile", "refused_fit");
    return Event::Refused;
  }
  // The hand is never empty while the player is on turn: the refill shows with the card laid.
  if (me.handCards.empty()) gs_.FillHandCardsForCurrentPlayer();
  phase_ = Phase::AfterLaid;
  return Event::Laid;
}

std::optional<TurnLoop::Event> TurnLoop::Next() {
  // A computer turn whose steps are Laid and Closed, with no full pile, yields Laid, Closed,
  // Passed: the clearing phases in between find nothing and loop on without reporting.
  while (true) {
    switch (phase_) {
      case Phase::ClearFirst:
      case Phase::ClearAfterStep:
        // A full pile must never meet the next step: the rules expect it cleared first.
        phase_ = Phase::Steps;
        if (!gs_.CleanFullDiscardPiles().empty()) return Event::Cleared;
        break;
      case Phase::Steps:
        if (const auto step = steps_->Next()) {
          phase_ = Phase::ClearAfterStep;
          switch (*step) {
            case GameAI::Step::Refilled: return Event::Refilled;
            case GameAI::Step::Laid: return Event::Laid;
            case GameAI::Step::Closed: return Event::Closed;
          }
        }
        phase_ = Phase::End;
        break;
      case Phase::End:
        phase_ = Phase::Over;
        if (gs_.WinnerPlayerIndex() >= 0) return Event::Won;
        if (!passTurn_) return std::nullopt;
        gs_.SelectNextPlayer();
        return Event::Passed;
      case Phase::Over:
        return std::nullopt;
      case Phase::PlayerMoves:
        return ApplyMove();
      case Phase::AfterLaid:
        // The win is found with the full pile still on the table; else the pile is cleared and the
        // player's turn goes on.
        phase_ = Phase::Over;
        if (gs_.WinnerPlayerIndex() >= 0) return Event::Won;
        if (!gs_.CleanFullDiscardPiles().empty()) return Event::Cleared;
        return std::nullopt;
    }
  }
}

std::optional<TurnLoop::Event> TurnLoop::PlayTurn(GameState& gs, const std::function<bool(Event)>& observer) {
  TurnLoop loop(gs);
  std::optional<Event> last;
  while (const auto e = loop.Next()) {
    last = e;
    // The change is already made when the observer sees it, so stopping leaves the table in the
    // middle of the turn.
    if (observer && !observer(*e)) return std::nullopt;
  }
  return last;
}

const char* TurnLoop::Name(Event e) {
  switch (e) {
    case Event::Cleared: return "cleared";
    case Event::Refilled: return "refilled";
    case Event::Laid: return "laid";
    case Event::Closed: return "closed";
    case Event::Won: return "won";
    case Event::Passed: return "passed";
    case Event::Refused: return "refused";
  }
  return "?";
}
