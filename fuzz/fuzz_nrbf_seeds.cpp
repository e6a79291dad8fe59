#include <fstream>
#include <iostream>
#include <string>

#include "play/GameStateCodec.h"

// Small saved games as a starting corpus: a bare table, a fresh deal, a table with a joker on a pile.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_nrbf_seeds DIRECTORY\n";
    return 2;
  }
  GameState bare;
  bare.players.resize(2);
  bare.players[0].name = "Zoë";
  GameState dealt = GameState::GenerateNewState(2, 3, 0.5f, 1);
  GameState joker = bare;
  joker.discardPiles[0] = {MakeCard(0, 1, false), MakeCard(1, 2, true)};
  joker.cardStock = {MakeCard(2, 7, false)};
  joker.players[1].handCards = {joker.cardStock[0]};
  int n = 0;
  for (const GameState* gs : {&bare, &dealt, &joker}) {
    const std::vector<uint8_t> bytes = EncodeGameState(*gs);
    std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  return 0;
}
