#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "game/GameState.h"
#include "nrbf/Document.h"

// A three-player table built by hand as a document the way another writer might lay it out: its
// own library name, members in another order plus one we do not know, all empty lists sharing one
// zero-length array, a player name shared by two players, capacities that leave runs of nulls.
// Tests spoil it through the object handles.
struct SmallTable {
  explicit SmallTable(std::string library = "Game.Core, Version=2.1.0.0, Culture=neutral, PublicKeyToken=null");

  // The table the document describes.
  static GameState Expected();

  nrbf::ClassObject& Object(size_t index) { return std::get<nrbf::ClassObject>(doc.objects.at(index)); }
  nrbf::ArrayObject& ArrayOf(size_t list);
  void Set(size_t object, std::string_view member, nrbf::Value value);
  void Remove(size_t object, std::string_view member);
  // Gives the object a copy of its class, changed by edit.
  void Reclass(size_t object, const std::function<void(nrbf::ClassInfo&)>& edit);

  nrbf::Document doc;
  size_t state = 0, discardPiles = 0, cardStock = 0, usedCards = 0, players = 0;
  size_t player[3] = {}, stockPile[3] = {}, handCards[3] = {}, helpPiles[3] = {};
  size_t card[7] = {};  // by card id; card[0] is unused

 private:
  size_t List(const nrbf::ClassInfo* info, const nrbf::MemberType& element,
              nrbf::Values items, size_t capacity);
  size_t Cards(std::vector<size_t> cards, size_t capacity);
  size_t Piles(std::vector<size_t> lists);
  size_t emptyArray_ = 0;
};
