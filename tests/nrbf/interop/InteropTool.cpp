#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "game/GameAI.h"
#include "game/StateJson.h"
#include "nrbf/Reader.h"
#include "nrbf/Writer.h"
#include "play/GameStateCodec.h"

// Our side of the check against a stock BinaryFormatter:
//   encode PLAYERS SEED TURNS OUT   a game played that far, saved; prints its JSON
//   decode IN                       prints the JSON of a saved game
//   rewrite IN OUT                  reads the stream as a document and writes it again
namespace {

std::vector<uint8_t> Load(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Save(const char* path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

GameState Played(int players, uint64_t seed, int turns) {
  GameState gs = GameState::GenerateNewState(players, 15, 0.5f, seed);
  GameAI::Seed(seed);
  for (int t = 0; t < turns && gs.WinnerPlayerIndex() < 0; ++t) {
    gs.CleanFullDiscardPiles();
    GameAI::TurnSteps turn = GameAI::MakeTurn(gs, {});
    while (turn.Advance()) gs.CleanFullDiscardPiles();
    gs.SelectNextPlayer();
  }
  gs.players[1].name = "Иван \"東京\"";
  gs.players[0].name.reset();
  return gs;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  std::string error;
  if (command == "encode" && argc == 6) {
    const GameState gs = Played(std::stoi(argv[2]), std::stoull(argv[3]), std::stoi(argv[4]));
    Save(argv[5], EncodeGameState(gs));
    std::cout << ToJson(gs) << "\n";
    return 0;
  }
  if (command == "decode" && argc == 3) {
    const std::optional<GameState> gs = DecodeGameState(Load(argv[2]), error);
    if (!gs) {
      std::cerr << error << "\n";
      return 1;
    }
    std::cout << ToJson(*gs) << "\n";
    return 0;
  }
  if (command == "rewrite" && argc == 4) {
    const std::optional<nrbf::Document> doc = nrbf::ReadDocument(Load(argv[2]), error);
    if (!doc) {
      std::cerr << error << "\n";
      return 1;
    }
    Save(argv[3], nrbf::WriteDocument(*doc));
    return 0;
  }
  std::cerr << "usage: nrbf_interop encode PLAYERS SEED TURNS OUT | decode IN | rewrite IN OUT\n";
  return 2;
}
