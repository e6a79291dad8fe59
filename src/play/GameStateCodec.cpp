#include "GameStateCodec.h"

#include "GameStateDocument.h"
#include "GameStateStream.h"

std::vector<uint8_t> EncodeGameState(const GameState& state) { return StreamGameState(state); }

Result<GameState> DecodeGameState(std::span<const uint8_t> bytes) {
  // A stream laid out as a BinaryFormatter lays it out is read straight into a state; any other,
  // and any that is refused, is read through a document, which says what is wrong with it.
  if (std::optional<GameState> state = ReadGameStateStream(bytes)) return Result<GameState>::Ok(std::move(*state));
  return DecodeGameStateDocument(bytes);
}
