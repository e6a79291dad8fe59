#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "game/Result.h"
#include "game/TurnLoop.h"

namespace runtime {
class PreferenceStore;
}

// The game on the table as plain data: the live state, the undo copies of the human player's turn
// and the saved game in the preference store it is handed. It draws nothing and waits for
// nothing; the driver shows what it changes.
class TableSession {
 public:
  static constexpr const char* STATE_KEY = "state_1";

  GameState gameState;
  // One copy per saving attempt of the human player's turn, newest last.
  std::vector<GameState> history;

  explicit TableSession(runtime::PreferenceStore& store) : store_(store) {}
  TableSession(const TableSession&) = delete;
  TableSession& operator=(const TableSession&) = delete;

  // The store the saved game is kept in.
  runtime::PreferenceStore& Store() const { return store_; }

  // The saved game's text: Base64 of the MS-NRBF stream. Both log why they give nothing.
  static std::optional<std::string> SerializeState(const GameState& gs);
  static std::optional<GameState> Deserialize(const std::string& data);
  // The saved game of a store, or none; never fails.
  static std::optional<GameState> LoadState(runtime::PreferenceStore& store);
  static void DeleteState(runtime::PreferenceStore& store);

  // The table a screen opens with, new or resumed: a full pile left on show is cleared, the table is
  // stored at once, and there is nothing to take back.
  void Open(GameState gs);
  // Stores the table and pushes an undo copy: the undo point before a move.
  void SaveState();
  // Stores the table as it is now, with no undo copy: the player's table survives a kill.
  void StoreState();
  void DeleteState() { DeleteState(Store()); }

  // The human player's moves, each as the turn loop that plays it. What cannot be tried is refused
  // before anything changes; a move that is tried is an undo point and is stored first, also when
  // its card then does not fit.
  Result<TurnLoop> LayOnDiscardPile(int32_t cardId, size_t pile);
  Result<TurnLoop> LayOnHelpPile(int32_t cardId, size_t pile);
  // The top card of the own stock pile or of an own help pile, on the first discard pile that takes it.
  Result<TurnLoop> QuickPlay(int32_t cardId);

  // Takes back the latest move of the turn: the newest undo copy becomes the table (the table as it
  // is when there is none) and is stored.
  void UndoMove();
  // The jokers earned with videos, into the human player's hand; stored at once.
  void GiveJokers(int count);
  // The human player's turn is over: its moves can no longer be taken back, and the table is stored.
  void TurnPassed();

 private:
  Result<TurnLoop> Try(PlayerMove move);

  runtime::PreferenceStore& store_;
};
