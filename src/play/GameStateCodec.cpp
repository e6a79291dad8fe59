#include "GameStateCodec.h"

#include "GameStateDocument.h"
#include "GameStateStream.h"

std::vector<uint8_t> EncodeGameState(const GameState& state) { return StreamGameState(state); }

std::optional<GameState> DecodeGameState(std::span<const uint8_t> bytes, std::string& error) {
  // A stream laid out as a BinaryFormatter lays it out is read straight into a state; any other,
  // and any that is refused, is read through a document, which says what is wrong with it.
  if (std::optional<GameState> state = ReadGameStateStream(bytes)) return state;
  return DecodeGameStateDocument(bytes, error);
}
