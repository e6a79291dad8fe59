/*
 * Builds a small three-player saved game as an NRBF document, object by object, next to the
 * GameState it should load as. The constructor adds objects to doc before those that refer to them
 * and keeps their indexes, which tests use as handles. ArrayOf, Set, Remove and Reclass then alter
 * single objects through those handles. Expected is written out by hand and does not use the
 * codec, so a change to the constructor's table needs the same change there.
 */
#include "SmallTable.h"

#include <algorithm>

using nrbf::ClassInfo;
using nrbf::ClassObject;
using nrbf::MemberType;
using nrbf::PrimitiveType;
using nrbf::Value;

namespace {

// The library number 0 fits the one entry the constructor puts into doc.libraries; the system
// lists pass -1.
std::shared_ptr<const ClassInfo> Info(std::string name, int32_t library,
                                      std::vector<std::pair<std::string, MemberType>> members) {
  return ClassInfo::Typed(std::move(name), library, std::move(members));
}

const MemberType kInt32 = MemberType::Primitive(PrimitiveType::Int32);
const MemberType kCardList = MemberType::SystemClass("List<Card>");
const MemberType kPileList = MemberType::SystemClass("List<List<Card>>");

struct Classes {
  std::shared_ptr<const ClassInfo> card = Info(
      "Card", 0, {{"jocker", MemberType::Primitive(PrimitiveType::Boolean)}, {"value", kInt32}, {"id", kInt32}});
  std::shared_ptr<const ClassInfo> player = Info("PlayerState", 0,
                                                 {{"helpPiles", kPileList},
                                                  {"handCards", kCardList},
                                                  {"stockPile", kCardList},
                                                  {"deltaScore", kInt32},
                                                  {"movesFromStock", kInt32},
                                                  {"movesInRow", kInt32},
                                                  {"score", kInt32},
                                                  {"name", MemberType::String()}});
  // The member order differs from the one the encoder writes, so a reader has to go by name.
  // savedAt has no counterpart in Expected and must not disturb loading.
  std::shared_ptr<const ClassInfo> state = Info("GameState", 0,
                                                {{"players", MemberType::SystemClass("List<PlayerState>")},
                                                 {"cardStock", kCardList},
                                                 {"usedCards", kCardList},
                                                 {"discardPiles", kPileList},
                                                 {"savedAt", MemberType::Primitive(PrimitiveType::Int64)},
                                                 {"playerOnTurn", kInt32},
                                                 {"difficulty", MemberType::Primitive(PrimitiveType::Single)},
                                                 {"version", kInt32},
                                                 {"sequence", kInt32},
                                                 {"pileSize", kInt32}});
  std::shared_ptr<const ClassInfo> cardList = List("List<Card>", MemberType::Class("Card[]", 0));
  std::shared_ptr<const ClassInfo> pileList = List("List<List<Card>>", MemberType::SystemClass("List<Card>[]"));
  std::shared_ptr<const ClassInfo> playerList = List("List<PlayerState>", MemberType::Class("PlayerState[]", 0));

  static std::shared_ptr<const ClassInfo> List(std::string name, MemberType items) {
    return Info(std::move(name), -1, {{"_items", std::move(items)}, {"_size", kInt32}, {"_version", kInt32}});
  }
};

// Created on first use and kept until the program ends. Objects in a document point to these
// descriptions with raw pointers, and tables share them, which is why they are const.
const Classes& TheClasses() {
  static const Classes classes;
  return classes;
}

const char* const kName = "Игрок 東";

}  // namespace

SmallTable::SmallTable(std::string library) {
  const Classes& c = TheClasses();
  doc.libraries.push_back(std::move(library));
  doc.classes = {c.card, c.player, c.state, c.cardList, c.pileList, c.playerList};
  // Must come before the first list, because each list of capacity 0 refers to this one array.
  emptyArray_ = doc.Add(nrbf::ArrayObject{MemberType::Class("Card", 0), {}});
  // Indexed by card id, so the first 0 is only padding. Cards 4 and 5 are jokers: 4 has the value
  // 0 in the stock, and 5 stands for 1 on a discard pile.
  const int32_t values[] = {0, 7, 12, 1, 0, 1, 5};
  for (int32_t id = 1; id <= 6; ++id)
    card[id] = doc.Add(ClassObject{c.card.get(), {Value::Boolean(id == 4 || id == 5), Value::Int32(values[id]), Value::Int32(id)}});

  // Two players refer to the same string object and the third has a null name, which covers both
  // shared and absent strings.
  const size_t name = doc.Add(nrbf::StringObject{kName});
  const Value names[3] = {Value::Reference(name), Value::Reference(name), Value::Null()};
  const std::vector<std::vector<size_t>> stocks = {{card[1]}, {}, {}};
  const std::vector<std::vector<size_t>> hands = {{card[2]}, {}, {}};
  nrbf::Values seats;
  for (size_t i = 0; i < 3; ++i) {
    // Lists with cards get more room than they need, so their arrays end in nulls that the loader
    // must leave out.
    stockPile[i] = Cards(stocks[i], stocks[i].empty() ? 0 : 4);
    handCards[i] = Cards(hands[i], hands[i].empty() ? 0 : 8);
    helpPiles[i] = Piles({Cards({}, 0), Cards({}, 0), Cards({}, 0), Cards({}, 0)});
    const auto score = static_cast<int32_t>(10 * i);
    player[i] = doc.Add(ClassObject{c.player.get(),
                                    {Value::Reference(helpPiles[i]), Value::Reference(handCards[i]),
                                     Value::Reference(stockPile[i]), Value::Int32(5), Value::Int32(1),
                                     Value::Int32(2), Value::Int32(score), names[i]}});
    seats.push_back(Value::Reference(player[i]));
  }
  players = List(c.playerList.get(), MemberType::Class("PlayerState", 0), seats, 4);
  discardPiles = Piles({Cards({card[5]}, 4), Cards({}, 0), Cards({}, 0), Cards({}, 0)});
  usedCards = Cards({card[6]}, 4);
  // Two cards in 300 places leave 298 nulls, more than a one-byte count can hold.
  cardStock = Cards({card[3], card[4]}, 300);
  // The values are matched to members by position, so they must follow the order of the names in
  // Classes.
  state = doc.Add(ClassObject{c.state.get(),
                              {Value::Reference(players), Value::Reference(cardStock), Value::Reference(usedCards),
                               Value::Reference(discardPiles), Value::Primitive(PrimitiveType::Int64, 0x1122334455667788),
                               Value::Int32(1), Value::Single(0.75f), Value::Int32(42), Value::Int32(7),
                               Value::Int32(15)}});
  doc.root = state;
}

GameState SmallTable::Expected() {
  GameState gs;
  gs.pileSize = 15;
  gs.sequence = 7;
  gs.version = 42;
  gs.difficulty = 0.75f;
  gs.playerOnTurn = 1;
  gs.discardPiles[0] = {MakeCard(5, 1, true)};
  gs.usedCards = {MakeCard(6, 5, false)};
  gs.cardStock = {MakeCard(3, 1, false), MakeCard(4, 0, true)};
  gs.players.resize(3);
  for (int i = 0; i < 3; ++i) {
    PlayerState& p = gs.players[static_cast<size_t>(i)];
    // The third player's name stays unset, to match the null in the document.
    if (i < 2) p.name = kName;
    p.score = 10 * i;
    p.movesInRow = 2;
    p.movesFromStock = 1;
    p.deltaScore = 5;
  }
  gs.players[0].stockPile = {MakeCard(1, 7, false)};
  gs.players[0].handCards = {MakeCard(2, 12, false)};
  return gs;
}

// Follows the list's _items reference to its array. For a list of capacity 0 that is the shared
// empty array, so an edit there shows in all such lists.
nrbf::ArrayObject& SmallTable::ArrayOf(size_t list) {
  return std::get<nrbf::ArrayObject>(doc.objects.at(*Object(list).Member("_items")->AsReference()));
}

// The member must exist. The declared type is not adjusted, so a value of another type needs a
// Reclass first.
void SmallTable::Set(size_t object, std::string_view member, Value value) {
  ClassObject& o = Object(object);
  o.members.at(*o.info->MemberIndex(member)) = std::move(value);
}

void SmallTable::Remove(size_t object, std::string_view member) {
  ClassObject& o = Object(object);
  // Names, types and values are parallel, so the same index has to go from all three. It is looked
  // up before Reclass replaces the description. Removing sequence, at 8, moves pileSize from 9 to
  // 8.
  const auto index = static_cast<std::ptrdiff_t>(*o.info->MemberIndex(member));
  Reclass(object, [index](ClassInfo& info) {
    info.memberNames.erase(info.memberNames.begin() + index);
    info.memberTypes.erase(info.memberTypes.begin() + index);
  });
  o.members.erase(o.members.begin() + index);
}

void SmallTable::Reclass(size_t object, const std::function<void(ClassInfo&)>& edit) {
  ClassObject& o = Object(object);
  // Edits a copy, because other objects and other tables use the same description; only this
  // object is switched to the new one.
  auto info = std::make_shared<ClassInfo>(*o.info);
  edit(*info);
  o.info = doc.AddClass(std::move(info));
}

size_t SmallTable::List(const ClassInfo* info, const MemberType& element,
                        nrbf::Values items, size_t capacity) {
  // The size is taken before the array is padded, otherwise it would count the spare places. Items
  // need a capacity above 0, since with 0 the list refers to the shared empty array.
  const auto size = static_cast<int32_t>(items.size());
  size_t array = emptyArray_;
  if (capacity > 0) {
    // The larger of the two sizes is used, so a capacity that is too small never cuts off items.
    items.resize(std::max(capacity, items.size()));
    array = doc.Add(nrbf::ArrayObject{element, std::move(items)});
  }
  return doc.Add(ClassObject{info, {Value::Reference(array), Value::Int32(size), Value::Int32(3)}});
}

size_t SmallTable::Cards(std::vector<size_t> cards, size_t capacity) {
  nrbf::Values items;
  for (size_t c : cards) items.push_back(Value::Reference(c));
  return List(TheClasses().cardList.get(), MemberType::Class("Card", 0), std::move(items), capacity);
}

size_t SmallTable::Piles(std::vector<size_t> lists) {
  nrbf::Values items;
  for (size_t l : lists) items.push_back(Value::Reference(l));
  // The fixed capacity of 4 is just the number of piles the loader asks for, so these arrays have
  // no spare places.
  return List(TheClasses().pileList.get(), MemberType::SystemClass("List<Card>"), std::move(items), 4);
}
