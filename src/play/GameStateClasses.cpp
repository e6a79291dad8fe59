/*
 * Builds, once per run, the class descriptions a saved game needs: names, libraries and members in
 * stream order. Make composes the generic names from the inside out, then registers each class
 * through Class, which keeps ownership in all and hands back a raw pointer for the named fields.
 * GraphWriter fills values by position, so the member order here is a contract with it.
 */
#include "GameStateClasses.h"

using nrbf::ClassInfo;
using nrbf::MemberType;
using nrbf::PrimitiveType;

namespace {

const char* const kSystemLibrary = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

// The element must carry its library, the list itself does not: a list of cards ends in [[Card,
// GameCore, ...]]. A caller that nests the result appends kSystemLibrary itself.
std::string ListOf(const std::string& qualifiedElement) {
  return "System.Collections.Generic.List`1[[" + qualifiedElement + "]]";
}

}  // namespace

const char* const GameClasses::kLibrary = "GameCore, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

const GameClasses& GameClasses::Get() {
  // Made on the first call and kept until the program ends. Moving the result leaves its raw
  // pointers valid, since the descriptions lie on the heap.
  static const GameClasses classes = Make();
  return classes;
}

const ClassInfo* GameClasses::Class(std::string name, int32_t library,
                                    std::vector<std::pair<std::string, MemberType>> members) {
  all.push_back(ClassInfo::Typed(std::move(name), library, std::move(members)));
  return all.back().get();
}

const ClassInfo* GameClasses::List(std::string name, MemberType items) {
  const MemberType int32 = MemberType::Primitive(PrimitiveType::Int32);
  // -1 is no index into the stream's libraries: a List`1 is a system class.
  return Class(std::move(name), -1, {{"_items", std::move(items)}, {"_size", int32}, {"_version", int32}});
}

GameClasses GameClasses::Make() {
  const std::string library = kLibrary;
  const std::string cardListName = ListOf("Card, " + library);
  const std::string pileListName = ListOf(cardListName + ", " + kSystemLibrary);
  const std::string playerListName = ListOf("PlayerState, " + library);
  const MemberType int32 = MemberType::Primitive(PrimitiveType::Int32);
  const MemberType cardList = MemberType::SystemClass(cardListName);
  const MemberType pileList = MemberType::SystemClass(pileListName);

  GameClasses c;
  c.all.reserve(6);
  c.cardElement = MemberType::Class("Card", kGameLibrary);
  c.pileElement = MemberType::SystemClass(cardListName);
  c.playerElement = MemberType::Class("PlayerState", kGameLibrary);
  // The reader looks the flag up as "jocker"; another spelling here would leave it at its default
  // on reading.
  c.card = c.Class("Card", kGameLibrary,
                   {{"id", int32}, {"value", int32}, {"jocker", MemberType::Primitive(PrimitiveType::Boolean)}});
  c.playerState = c.Class("PlayerState", kGameLibrary,
                          {{"name", MemberType::String()},
                           {"score", int32},
                           {"movesInRow", int32},
                           {"movesFromStock", int32},
                           {"deltaScore", int32},
                           {"stockPile", cardList},
                           {"handCards", cardList},
                           {"helpPiles", pileList}});
  c.gameState = c.Class("GameState", kGameLibrary,
                        {{"pileSize", int32},
                         {"sequence", int32},
                         {"version", int32},
                         {"difficulty", MemberType::Primitive(PrimitiveType::Single)},
                         {"playerOnTurn", int32},
                         {"discardPiles", pileList},
                         {"usedCards", cardList},
                         {"cardStock", cardList},
                         {"players", MemberType::SystemClass(playerListName)}});
  c.cardList = c.List(cardListName, MemberType::Class("Card[]", kGameLibrary));
  c.pileList = c.List(pileListName, MemberType::SystemClass(cardListName + "[]"));
  c.playerList = c.List(playerListName, MemberType::Class("PlayerState[]", kGameLibrary));
  return c;
}
