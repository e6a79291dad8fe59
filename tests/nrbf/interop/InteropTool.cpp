#include <algorithm>
#include <chrono>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <string>

#include "game/GameAI.h"
#include "game/StateJson.h"
#include "nrbf/Reader.h"
#include "nrbf/Writer.h"
#include "play/GameStateCodec.h"
#include "play/GameStateDocument.h"
#include "play/GameStateStream.h"

// Our side of the check against a stock BinaryFormatter:
//   encode PLAYERS SEED TURNS OUT   a game played that far, saved; prints its JSON
//   decode IN                       prints the JSON of a saved game
//   rewrite IN OUT                  reads the stream as a document and writes it again
//   time IN ROUNDS                  the median microseconds of one round trip of the saved game
//                                   in memory, written and read again, over that many rounds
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
    const std::vector<uint8_t> bytes = EncodeGameState(gs);
    if (bytes != EncodeGameStateDocument(gs)) {
      std::cerr << "the streaming writer and the document writer write this game otherwise\n";
      return 1;
    }
    Save(argv[5], bytes);
    std::cout << ToJson(gs) << "\n";
    return 0;
  }
  if (command == "decode" && argc == 3) {
    const std::vector<uint8_t> bytes = Load(argv[2]);
    const Result<GameState> gs = DecodeGameState(bytes);
    if (!gs) {
      std::cerr << gs.reason() << "\n";
      return 1;
    }
    // A stream .NET wrote is in the layout the streaming reader reads, and it reads it alike.
    const std::optional<GameState> direct = ReadGameStateStream(bytes);
    const Result<GameState> document = DecodeGameStateDocument(bytes);
    if (!direct || !document || ToJson(*direct) != ToJson(*document)) {
      std::cerr << "the streaming reader and the document reader read this stream otherwise\n";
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
  if (command == "time" && argc == 4) {
    Result<GameState> gs = DecodeGameState(Load(argv[2]));
    if (!gs) {
      std::cerr << gs.reason() << "\n";
      return 1;
    }
    std::vector<double> times(static_cast<size_t>(std::max(1, std::stoi(argv[3]))));
    for (double& time : times) {
      const auto start = std::chrono::steady_clock::now();
      const std::vector<uint8_t> bytes = EncodeGameState(*gs);
      gs = DecodeGameState(bytes);
      time = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
      if (!gs) {
        std::cerr << gs.reason() << "\n";
        return 1;
      }
    }
    std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
    std::cout << std::fixed << std::setprecision(1) << times[times.size() / 2] << "\n";
    return 0;
  }
  std::cerr << "usage: nrbf_interop encode PLAYERS SEED TURNS OUT | decode IN | rewrite IN OUT | time IN ROUNDS\n";
  return 2;
}
