/*
 * Keeps the live table, its undo copies and the saved text in step. A player's move goes through
 * Try, which checks it against the live table, saves that table with an undo copy, and then hands
 * back a TurnLoop made from it. UndoMove brings the newest copy back, and a passed turn drops them
 * all. Loading runs the other way, from stored text through Base64 to a GameState, with an empty
 * result when there is nothing usable.
 */
#include "play/TableSession.h"

#include <exception>
#include <memory>
#include <utility>

#include "play/GameStateCodec.h"
#include "runtime/Base64.h"
#include "runtime/Log.h"
#include "runtime/PreferenceStore.h"

using runtime::Log;

std::optional<std::string> TableSession::SerializeState(const GameState& gs) {
  try {
    // This also runs inside the deferred store, so an encoding exception is logged and becomes an
    // empty result instead of leaving the callback.
    return runtime::Base64Encode(EncodeGameState(gs));
  } catch (const std::exception& e) {
    Log::Error(std::string("Cannot store the game: ") + e.what());
  }
  return std::nullopt;
}

std::optional<GameState> TableSession::Deserialize(const std::string& data) {
  if (data.empty()) {
    Log::Info("No saved game");
    return std::nullopt;
  }
  const auto bytes = runtime::Base64Decode(data);
  if (!bytes) {
    Log::Warning("The saved game is unreadable: not Base64 text");
    return std::nullopt;
  }
  try {
    Result<GameState> state = DecodeGameState(*bytes);
    if (!state) Log::Warning("The saved game is unreadable: " + state.reason());
    return std::move(state).Take();
  } catch (const std::exception& e) {
    // Not a refusal of the reader but a failure under it, such as memory.
    Log::Warning(std::string("The saved game is unreadable: ") + e.what());
  }
  return std::nullopt;
}

std::optional<GameState> TableSession::LoadState(runtime::PreferenceStore& store) {
  // A missing key reads as empty text, which Deserialize reports as no saved game.
  const std::string text = store.GetString(STATE_KEY, "");
  Log::Info("Load state");
  return Deserialize(text);
}

void TableSession::DeleteState(runtime::PreferenceStore& store) {
  Log::Info("Delete state");
  store.DeleteKey(STATE_KEY);
  store.Flush();
}

void TableSession::Open(GameState gs) {
  gameState = std::move(gs);
  // A table stored while a full pile was still on show: the pile is cleared before anyone plays.
  if (gameState.WinnerPlayerIndex() < 0) gameState.CleanFullDiscardPiles();
  // SaveState also pushes an undo copy, so the history is cleared after it; the other way round,
  // the opening table would remain as something to undo.
  SaveState();
  history.clear();
}

void TableSession::SaveState() {
  Log::Info("Save state ");
  StoreState();
  history.push_back(DeepCopy(gameState));
}

void TableSession::StoreState() {
  // The writer thread encodes a copy of its own: the live table changes under it, its cards with it.
  auto table = std::make_shared<const GameState>(DeepCopy(gameState));
  // The function owns the copy through the shared pointer, so the table stays alive until the
  // encoding is done.
  Store().SetStringDeferred(STATE_KEY, [table = std::move(table)] { return SerializeState(*table); });
  Store().FlushInBackground();
}

Result<TurnLoop> TableSession::Try(PlayerMove move) {
  // Checked before saving, so a refused move leaves no undo copy behind.
  if (const MoveResult checked = TurnLoop::Check(gameState, move); !checked) return Result<TurnLoop>::From(checked);
  SaveState();
  return Result<TurnLoop>::Ok(TurnLoop(gameState, move));
}

Result<TurnLoop> TableSession::LayOnDiscardPile(int32_t cardId, size_t pile) {
  return Try({PlayerMove::Kind::Discard, cardId, pile});
}

Result<TurnLoop> TableSession::LayOnHelpPile(int32_t cardId, size_t pile) { return Try({PlayerMove::Kind::Help, cardId, pile}); }

Result<TurnLoop> TableSession::QuickPlay(int32_t cardId) {
  const PlayerState& me = gameState.CurrentPlayer();
  const CardPtr card = TurnLoop::OwnCard(me, cardId, false);
  if (!card || TurnLoop::OwnCard(me, cardId, true)) return Result<TurnLoop>::Refused("the card is no longer on top of the pile");
  // A joker has value 0 and is turned away before the search, which would otherwise choose its
  // pile for the player.
  if (card->value == 0) return Result<TurnLoop>::Refused("a joker is laid only by choosing its pile");
  // The lowest pile index that fits wins, and the move then goes through the same check as a
  // directly chosen pile.
  for (size_t k = 0; k < gameState.discardPiles.size(); ++k)
    if (GameState::CanDisposeCard(*card, gameState.discardPiles[k])) return LayOnDiscardPile(cardId, k);
  return Result<TurnLoop>::Refused("no discard pile takes the card");
}

void TableSession::UndoMove() {
  if (!history.empty()) {
    gameState = std::move(history.back());
    history.pop_back();
  }
  Log::Info("Undo move");
  // StoreState rather than SaveState, which would push the restored table straight back as an undo
  // copy.
  StoreState();
}

void TableSession::GiveJokers(int count) {
  for (; count > 0; --count) gameState.GiveJoker();
  StoreState();
}

void TableSession::TurnPassed() {
  // With no copies left, a later UndoMove keeps the table as it is.
  history.clear();
  StoreState();
}
