#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "game/GameState.h"

// The saved game without a document in between: the state's records written as it is walked,
// and a stream in the layout a BinaryFormatter writes read straight into a state.

// The very bytes EncodeGameStateDocument gives.
std::vector<uint8_t> StreamGameState(const GameState& state);

// The state a stream in a BinaryFormatter's layout holds: typed class metadata, the saved game's
// classes with their members in their order, arrays of records, strings in place or referred to.
// Gives nothing for anything else, well-formed or not, and for a table that cannot be played:
// the document reader then reads it or says what is wrong. What it gives, the document reader
// would give too.
std::optional<GameState> ReadGameStateStream(std::span<const uint8_t> bytes);
