/*
 * Wraps a GameState so that tests can fill piles from lists of card values and read them back as
 * plain numbers. The filling methods replace what a pile held, so a table can be rearranged
 * halfway through a test.
 */
#pragma once

#include <initializer_list>
#include <vector>

#include "game/GameState.h"

// Small hand-laid tables for rule tests. Values are card values; 0 is a joker.
struct Table {
  GameState gs;

  explicit Table(int players = 2, uint64_t seed = 1) {
    // A fixed default seed makes draws from the state's random source repeat from run to run.
    gs.SeedRandom(seed);
    gs.players.resize(static_cast<size_t>(players));
    for (size_t i = 0; i < gs.players.size(); ++i) gs.players[i].name = "P" + std::to_string(i);
  }

  // Cards come from the state itself, so their ids are ones it has given out, which
  // CheckTableInvariants insists on.
  CardPtr Make(int value) { return gs.CreateNewCard(value); }

  CardList Cards(std::initializer_list<int> values) {
    CardList cards;
    for (int v : values) cards.push_back(Make(v));
    return cards;
  }

  // A discard pile holding 1..count in order.
  void DiscardHeight(size_t pile, int count) {
    // An index outside the table throws here instead of writing past the vector.
    CardList& p = gs.discardPiles.at(pile);
    p.clear();
    for (int v = 1; v <= count; ++v) p.push_back(Make(v));
  }

  PlayerState& P(size_t i) { return gs.players.at(i); }

  void Stock(size_t player, std::initializer_list<int> bottomToTop) { P(player).stockPile = Cards(bottomToTop); }
  void Hand(size_t player, std::initializer_list<int> values) { P(player).handCards = Cards(values); }
  void Help(size_t player, size_t pile, std::initializer_list<int> bottomToTop) {
    P(player).helpPiles.at(pile) = Cards(bottomToTop);
  }

  std::vector<int> Values(const CardList& cards) const {
    std::vector<int> values;
    // An empty place reads as -1, because 0 already means a joker.
    for (const CardPtr& c : cards) values.push_back(c ? c->value : -1);
    return values;
  }
  std::vector<int> Tops(const std::vector<CardList>& piles) const {
    std::vector<int> tops;
    // A joker that has been laid shows the value it stands for, not 0.
    for (const CardList& p : piles) tops.push_back(p.empty() ? -1 : p.back()->value);
    return tops;
  }
};
