#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "game/Result.h"
#include "nrbf/Document.h"

// The saved game by way of a whole document of the stream: the general reader, which takes every
// arrangement of records the format allows and says what is wrong with a stream it refuses, and
// the writer that the streaming writer's bytes are checked against.

// The state as the object graph a .NET BinaryFormatter writes.
nrbf::Document GameStateToDocument(const GameState& state);
std::vector<uint8_t> EncodeGameStateDocument(const GameState& state);

// What DecodeGameState does, through a document.
Result<GameState> DecodeGameStateDocument(std::span<const uint8_t> bytes);

// Why a stream gives no state.
struct UnreadableState {
  std::string reason;
};

// The checks and the migration of a state as read, whichever reader read it: the seat on turn,
// the next id of a state without one, a fresh game stock for a state without one, and whether a
// game reaches the table. Throws UnreadableState.
void SettleReadState(GameState& gs, bool hadSequence, bool hadStock);
