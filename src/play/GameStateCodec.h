#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "game/Result.h"

// The saved game: a GameState as the MS-NRBF stream a .NET BinaryFormatter writes for the classes
// GameState, PlayerState and Card of the library GameCore, their lists as generic List`1 objects.
std::vector<uint8_t> EncodeGameState(const GameState& state);

// Reads a saved game. Classes are known by their names whatever library they come from, lists by
// their members _items, _size and _version. A stream without a game stock is a saved game of an
// older version: it gets a fresh game stock and no used cards. Refuses, with the reason, bytes that
// are no such stream or whose table could not be played on.
Result<GameState> DecodeGameState(std::span<const uint8_t> bytes);
