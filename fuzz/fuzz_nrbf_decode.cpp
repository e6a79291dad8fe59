#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "game/StateJson.h"
#include "nrbf/Reader.h"
#include "nrbf/Writer.h"
#include "play/GameStateCodec.h"
#include "play/GameStateDocument.h"
#include "play/GameStateStream.h"

// A saved game is outside input: any bytes must give a state or a reason, never a crash. What
// reads must also survive our own writer: writing it again is a fixed point. The streaming reader
// takes nothing the document reader refuses or reads otherwise, and the streaming writer writes
// what the document writer writes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  std::string error;
  if (const std::optional<GameState> direct = ReadGameStateStream(bytes)) {
    const Result<GameState> document = DecodeGameStateDocument(bytes);
    if (!document || ToJson(*document) != ToJson(*direct)) __builtin_trap();
  }
  if (const Result<GameState> state = DecodeGameState(bytes)) {
    const std::vector<uint8_t> saved = EncodeGameState(*state);
    if (saved != EncodeGameStateDocument(*state)) __builtin_trap();
    const Result<GameState> again = DecodeGameState(saved);
    if (!again || EncodeGameState(*again) != saved) __builtin_trap();
  } else if (state.reason().empty()) {
    __builtin_trap();
  }

  if (const std::optional<nrbf::Document> doc = nrbf::ReadDocument(bytes, error)) {
    const std::vector<uint8_t> written = nrbf::WriteDocument(*doc);
    const std::optional<nrbf::Document> reread = nrbf::ReadDocument(written, error);
    if (!reread || nrbf::WriteDocument(*reread) != written) __builtin_trap();
  }
  return 0;
}
