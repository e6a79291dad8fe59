/*
 * Turns a GameState into Base64 text and back, and loads or deletes the text kept under STATE_KEY
 * in the preferences. Loading runs from LoadState through Deserialize to DecodeGameState; an
 * empty, undecodable or failing save ends as nullopt. A std::exception thrown by the codec or the
 * preferences is caught here, so callers see a missing result instead.
 */
#include <exception>

#include "play/GameController.h"
#include "play/GameStateCodec.h"
#include "runtime/Base64.h"
#include "runtime/Log.h"
#include "runtime/PreferenceStore.h"

using runtime::Log;

std::optional<std::string> GameController::SerializeState(const GameState& gs) {
  try {
    return runtime::Base64Encode(EncodeGameState(gs));
  } catch (const std::exception& e) {
    Log::Error(std::string("Cannot store the game: ") + e.what());
  }
  return std::nullopt;
}

std::optional<GameState> GameController::Deserialize(const std::string& data) {
  try {
    if (data.empty()) {
      Log::Info("No saved game");
      return std::nullopt;
    }
    const auto bytes = runtime::Base64Decode(data);
    if (!bytes) {
      Log::Warning("The saved game is unreadable: not Base64 text");
      return std::nullopt;
    }
    std::string error;
    std::optional<GameState> state = DecodeGameState(*bytes, error);
    if (!state) Log::Warning("The saved game is unreadable: " + error);
    return state;
  } catch (const std::exception& e) {
    Log::Warning(std::string("The saved game is unreadable: ") + e.what());
  }
  return std::nullopt;
}

std::optional<GameState> GameController::LoadState() {
  try {
    const std::string text = runtime::Preferences().GetString(STATE_KEY, "");
    Log::Info("Load state");
    return Deserialize(text);
  } catch (const std::exception&) {
    // Deserialize catches its own std::exceptions, so it is a failing preference read that leads
    // here. The key is then deleted, while text that was read but could not be decoded stays
    // stored.
    Log::Warning("No saved state found");
    try {
      runtime::Preferences().DeleteKey(STATE_KEY);
      runtime::Preferences().Flush();
    } catch (const std::exception&) {
      // Nothing more can be done here; the game starts anew either way.
    }
  }
  return std::nullopt;
}

void GameController::DeleteState() {
  Log::Info("Delete state");
  try {
    runtime::Preferences().DeleteKey(STATE_KEY);
    runtime::Preferences().Flush();
  } catch (const std::exception& e) {
    Log::Error(std::string("Cannot delete the saved game: ") + e.what());
  }
}
