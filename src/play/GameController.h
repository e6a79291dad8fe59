#pragma once

#include <optional>
#include <string>

#include "game/GameState.h"

// The game screen's driver. This part holds its saved game: one text under STATE_KEY in the
// preference store, the Base64 form of the state's MS-NRBF stream. The storage operations are
// static, so the menu and the configuration screen can use them without a game screen.
class GameController {
 public:
  static constexpr const char* STATE_KEY = "state_1";

  // The storage text of a state; none (logged) when it cannot be encoded.
  static std::optional<std::string> SerializeState(const GameState& gs);
  // A state from storage text, older saved games migrated; none (logged) for anything unreadable.
  static std::optional<GameState> Deserialize(const std::string& data);
  // The saved game, or none. Never fails.
  static std::optional<GameState> LoadState();
  static void DeleteState();
};
