/*
 * Runs a turn as a small state machine in which each call to Next makes one visible change.
 * Clearing alternates with the computer player's steps until those run out; then a win is reported
 * or the turn passes. Phases with nothing to report loop on to the next one.
 */
#include "TurnLoop.h"

TurnLoop::TurnLoop(GameState& gs, GameAI::LogSink log, bool passTurn)
    : gs_(gs), steps_(GameAI::MakeTurn(gs, std::move(log))), passTurn_(passTurn) {}

std::optional<TurnLoop::Event> TurnLoop::Next() {
  while (true) {
    switch (phase_) {
      case Phase::ClearFirst:
      case Phase::ClearAfterStep:
        // A full pile must never meet the next step: the rules expect it cleared first.
        phase_ = Phase::Steps;
        // The event is returned only when something was cleared; otherwise the loop goes straight
        // on to the steps.
        if (!gs_.CleanFullDiscardPiles().empty()) return Event::Cleared;
        break;
      case Phase::Steps:
        if (const auto step = steps_.Next()) {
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
        // Set before any return, so a further call finds the turn over and cannot pass it twice.
        phase_ = Phase::Over;
        // Checked before passing, so the player on turn does not change after a win.
        if (gs_.WinnerPlayerIndex() >= 0) return Event::Won;
        if (!passTurn_) return std::nullopt;
        gs_.SelectNextPlayer();
        return Event::Passed;
      case Phase::Over:
        return std::nullopt;
    }
  }
}

std::optional<TurnLoop::Event> TurnLoop::PlayTurn(GameState& gs, const std::function<bool(Event)>& observer) {
  TurnLoop loop(gs);
  std::optional<Event> last;
  while (const auto e = loop.Next()) {
    last = e;
    // Stopping leaves the state as it is in mid-turn, with the changes so far kept.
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
  }
  return "?";
}
