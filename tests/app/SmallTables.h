#pragma once

#include <vector>

#include "game/GameState.h"

// A small two-player table: the human player has a 1, a 5 and three 9s in hand and a 7 on the stock
// pile; the computer player has a 3 on top of its stock pile.
inline GameState SmallTable(std::vector<int> humanStock = {12, 7}, std::vector<int> aiStock = {11, 3}) {
  GameState gs;
  gs.SeedRandom(5);
  gs.pileSize = 10;
  gs.players.resize(2);
  gs.players[0].name = "Ann";
  gs.players[1].name = "Brannik";
  for (int v : humanStock) gs.players[0].stockPile.push_back(gs.CreateNewCard(v));
  for (int v : {1, 5, 9, 9, 9}) gs.players[0].handCards.push_back(gs.CreateNewCard(v));
  for (int v : aiStock) gs.players[1].stockPile.push_back(gs.CreateNewCard(v));
  for (int v : {10, 10, 10, 10, 10}) gs.players[1].handCards.push_back(gs.CreateNewCard(v));
  for (int i = 0; i < 40; ++i) gs.cardStock.push_back(gs.CreateNewCard(12));
  return gs;
}
