#pragma once

#include <optional>
#include <string>

#include "game/GameState.h"

// Reads a state in the JSON shape the tools print. Keys may come in any order; a missing key is an
// absent member. A state without a game stock is an old one and gets a fresh deck, as when a saved
// game of that age is loaded. On failure, error says what is wrong and where.
std::optional<GameState> ReadStateJson(const std::string& text, std::string& error);
