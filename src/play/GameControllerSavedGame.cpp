#include "play/GameController.h"

// The driver's storage operations are its session's; these stay for the screens that have none.

std::optional<std::string> GameController::SerializeState(const GameState& gs) { return TableSession::SerializeState(gs); }

std::optional<GameState> GameController::Deserialize(const std::string& data) { return TableSession::Deserialize(data); }

std::optional<GameState> GameController::LoadState(runtime::PreferenceStore& store) { return TableSession::LoadState(store); }

void GameController::DeleteState(runtime::PreferenceStore& store) { TableSession::DeleteState(store); }

void GameController::SaveState() { session_.SaveState(); }
