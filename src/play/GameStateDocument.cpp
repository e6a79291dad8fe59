/*
 * Turns a game state into an NRBF object graph and back. Going out, GraphWriter adds children
 * before their parents, so that a parent can refer to an index that already exists, and the state
 * itself comes last as the root. Coming in, GraphReader walks down from the root, checks the types
 * and sizes it relies on, and hands the state to SettleReadState, which fills in what older saves
 * lack and checks the whole table. A refusal travels as an UnreadableState exception up to
 * DecodeGameStateDocument, which makes it a refused result.
 */
#include "GameStateDocument.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <memory>
#include <unordered_map>

#include "CardIndex.h"
#include "GameStateClasses.h"
#include "game/TableInvariants.h"
#include "nrbf/Reader.h"
#include "nrbf/Writer.h"

using nrbf::ArrayObject;
using nrbf::ClassInfo;
using nrbf::ClassObject;
using nrbf::MemberType;
using nrbf::PrimitiveType;
using nrbf::Value;

namespace {

// A deck that starts exactly here takes the ids 2147483501 to 2147483646, so the counter can still
// step to INT32_MAX without overflowing.
constexpr int32_t kLastDeckStart = INT32_MAX - 146;  // a new deck takes 146 ids
// Marks a card that has no object in the document yet.
constexpr size_t kNoObject = SIZE_MAX;

// Never returns, which lets callers use a checked value right after the test, and lets Instance
// end without a return.
[[noreturn]] void Refuse(std::string reason) { throw UnreadableState{std::move(reason)}; }

void CheckPlayerCount(size_t count) {
  if (count < 2 || count > 4) Refuse("the table has " + std::to_string(count) + " players, not 2 to 4");
}

// Gives -1 for a table without cards, so that the first id becomes 0. Each card is dereferenced,
// so no list may hold a null; GraphReader::Cards drops or refuses those beforehand.
int32_t HighestId(const GameState& gs) {
  int32_t highest = -1;
  auto scan = [&](const CardList& cards) {
    for (const CardPtr& card : cards) highest = std::max(highest, card->id);
  };
  for (const CardList& pile : gs.discardPiles) scan(pile);
  scan(gs.usedCards);
  scan(gs.cardStock);
  for (const PlayerState& p : gs.players) {
    scan(p.stockPile);
    scan(p.handCards);
    for (const CardList& pile : p.helpPiles) scan(pile);
  }
  return highest;
}

}  // namespace

// The order of steps matters: a new deck draws on the sequence, so that is settled first, and the
// invariants are checked last, on the table as it will be played. Throws UnreadableState, which a
// caller has to catch.
void SettleReadState(GameState& gs, bool hadSequence, bool hadStock) {
  CheckPlayerCount(gs.players.size());
  if (gs.playerOnTurn < 0 || static_cast<size_t>(gs.playerOnTurn) >= gs.players.size())
    Refuse("player " + std::to_string(gs.playerOnTurn) + " is on turn at a table of " +
           std::to_string(gs.players.size()));
  // Without its counter a state would make cards whose ids are taken; the next id is one past
  // the highest on the table.
  if (!hadSequence) {
    const int32_t highest = HighestId(gs);
    // With 145 as the highest id the counter becomes 146. At INT32_MAX it stays put, since adding
    // one would overflow; if a deck is then needed, the check below refuses the state.
    gs.sequence = highest < INT32_MAX ? highest + 1 : highest;
  }
  if (!hadStock) {
    if (gs.sequence > kLastDeckStart) Refuse("sequence " + std::to_string(gs.sequence) + " leaves no ids for a new deck");
    gs.usedCards.clear();
    gs.GenerateCardStock();
  }
  if (const std::optional<std::string> broken = CheckTableInvariants(gs))
    Refuse("no game reaches this table: " + *broken);
}

namespace {

// Serves for one document: Write moves doc_ out at its end, so a second call would start from an
// emptied document.
class GraphWriter {
 public:
  explicit GraphWriter(const GameState& gs) : gs_(gs), cards_(CountCards(gs), kNoObject) {
    size_t lists = 3 + gs.discardPiles.size();
    for (const PlayerState& p : gs.players) lists += 3 + p.helpPiles.size();
    // A list takes two objects, itself and its array, and a player two, its record and its name;
    // the last one is the state. This only reserves room, as references are indices and survive
    // growth.
    doc_.objects.reserve(CountCards(gs) + 2 * lists + 2 * gs.players.size() + 1);
  }

  nrbf::Document Write() {
    const GameState& gs = gs_;
    doc_.libraries.emplace_back(GameClasses::kLibrary);
    // The objects point to their ClassInfo without owning it; the document receives the shared
    // pointers that do.
    doc_.classes = classes_.all;
    // The values stand in the member order of GameClasses' gameState. A braced list is evaluated
    // from left to right, so the nested calls also add their objects in this order.
    nrbf::Values members = doc_.MakeValues({Value::Int32(gs.pileSize), Value::Int32(gs.sequence),
                                            Value::Int32(gs.version), Value::Single(gs.difficulty),
                                            Value::Int32(gs.playerOnTurn), Piles(gs.discardPiles),
                                            Cards(gs.usedCards), Cards(gs.cardStock), Players(gs.players)});
    doc_.root = doc_.Add(ClassObject{classes_.gameState, std::move(members)});
    return std::move(doc_);
  }

 private:
  // A list as if filled by that many Adds. Empty lists share one zero-length array per element
  // type, as every empty list does in .NET.
  Value List(const ClassInfo* info, const MemberType& element, nrbf::Values items) {
    // Taken before the array is padded, because _size must tell the real number of items and not
    // the capacity.
    const size_t count = items.size();
    size_t array = 0;
    if (count == 0) {
      // The key is the address of the element type, not its content. Callers therefore pass the
      // fields of classes_, which keep one address for the whole run; a temporary copy would get
      // an array of its own.
      auto [shared, added] = emptyArrays_.try_emplace(&element, 0);
      if (added) shared->second = doc_.Add(ArrayObject{element, doc_.MakeValues()});
      array = shared->second;
    } else {
      // Five cards give an array of eight, three give four. The places past the count hold default
      // values, which a reader skips because _size stays at five or three.
      items.resize(GameClasses::ListCapacity(count));
      array = doc_.Add(ArrayObject{element, std::move(items)});
    }
    const auto size = static_cast<int32_t>(count);
    // The count appears twice, as _size and as _version, because each Add raises the version by
    // one.
    return Ref(ClassObject{info, doc_.MakeValues({Value::Reference(array), Value::Int32(size), Value::Int32(size)})});
  }

  template <typename T>
  Value Ref(T&& object) {
    return Value::Reference(doc_.Add(std::forward<T>(object)));
  }

  Value Card(const CardPtr& card) {
    if (!card) return Value::Null();
    // A reference into the index, so the assignment below records the card's object. The next list
    // that holds the same card finds it there and refers to that object instead of adding a
    // second.
    size_t& index = cards_.Of(card.get());
    if (index == kNoObject)
      index = doc_.Add(ClassObject{
          classes_.card, doc_.MakeValues({Value::Int32(card->id), Value::Int32(card->value), Value::Boolean(card->jocker)})});
    return Value::Reference(index);
  }

  Value Cards(const CardList& cards) {
    nrbf::Values items = doc_.MakeValues();
    items.reserve(cards.size());
    for (const CardPtr& card : cards) items.push_back(Card(card));
    return List(classes_.cardList, classes_.cardElement, std::move(items));
  }

  Value Piles(const std::vector<CardList>& piles) {
    nrbf::Values items = doc_.MakeValues();
    items.reserve(piles.size());
    for (const CardList& pile : piles) items.push_back(Cards(pile));
    return List(classes_.pileList, classes_.pileElement, std::move(items));
  }

  Value Players(const std::vector<PlayerState>& players) {
    nrbf::Values items = doc_.MakeValues();
    items.reserve(players.size());
    for (const PlayerState& p : players) {
      // A player without a name gets a null member, which the reader turns back into no name. An
      // empty name is still written as a string, so the two stay distinct.
      const Value name = p.name ? Ref(nrbf::StringObject{*p.name}) : Value::Null();
      // Same rule as for the state: the values follow the member order of GameClasses'
      // playerState.
      items.push_back(Ref(ClassObject{classes_.playerState,
                                      doc_.MakeValues({name, Value::Int32(p.score), Value::Int32(p.movesInRow),
                                                       Value::Int32(p.movesFromStock), Value::Int32(p.deltaScore),
                                                       Cards(p.stockPile), Cards(p.handCards), Piles(p.helpPiles)})}));
    }
    return List(classes_.playerList, classes_.playerElement, std::move(items));
  }

  const GameState& gs_;
  const GameClasses& classes_ = GameClasses::Get();
  nrbf::Document doc_;
  CardIndex<size_t> cards_;  // a card shared between lists is one object
  std::unordered_map<const MemberType*, size_t> emptyArrays_;
};

// Names a list of the table; made into text only for a refusal.
struct Where {
  enum Kind { DiscardPiles, DiscardPile, UsedCards, CardStock, Players, StockPile, Hand, HelpPiles, HelpPile };
  Kind kind;
  size_t player = 0;
  size_t pile = 0;

  // Meaningful only for the discard piles as a whole and for the kinds that belong to a player;
  // any other kind would be reported as a player's.
  std::string Owner() const { return kind == DiscardPiles ? "the table" : "player " + std::to_string(player); }
  std::string Text() const {
    switch (kind) {
      case DiscardPiles: return "the table's discard piles";
      case DiscardPile: return "discard pile " + std::to_string(pile);
      case UsedCards: return "the used cards";
      case CardStock: return "the game stock";
      case Players: return "the list of players";
      case StockPile: return Owner() + "'s stock pile";
      case Hand: return Owner() + "'s hand";
      case HelpPiles: return Owner() + "'s help piles";
      case HelpPile: return Owner() + "'s help pile " + std::to_string(pile);
    }
    return "?";
  }
  // Steps from a list of piles to one pile in it: pile 2 of player 1's help piles reads "player
  // 1's help pile 2". Call it only on DiscardPiles or HelpPiles.
  Where Pile(size_t index) const { return {kind == DiscardPiles ? DiscardPile : HelpPile, player, index}; }
};

// Where a class keeps the members we read. A stream has few classes and meets them in runs, so
// the last few are kept.
template <size_t N>
class Layout {
 public:
  // Keeps views, not copies, so the names must outlive the layout; string literals do.
  explicit Layout(std::array<std::string_view, N> members) : members_(members) {}

  // The members of instance in the order asked for; null where its class has none.
  std::array<const Value*, N> Of(const ClassObject& instance) {
    Entry* entry = nullptr;
    // Classes are told apart by address, so the member names are searched only when a class is
    // first met or has been pushed out.
    for (Entry& e : entries_)
      if (e.info == instance.info) entry = &e;
    if (!entry) {
      // Entries are replaced in turn: the fifth class overwrites the first, which is looked up
      // afresh if it comes back.
      entry = &entries_[next_++ % entries_.size()];
      entry->info = instance.info;
      for (size_t i = 0; i < N; ++i) entry->index[i] = instance.info->MemberIndex(members_[i]);
    }
    std::array<const Value*, N> values{};
    // The index comes from the class, the values from the instance. One with fewer values than its
    // class has members yields null there instead of a read past the end.
    for (size_t i = 0; i < N; ++i)
      if (entry->index[i] && *entry->index[i] < instance.members.size()) values[i] = &instance.members[*entry->index[i]];
    return values;
  }

 private:
  struct Entry {
    const ClassInfo* info = nullptr;
    std::array<std::optional<size_t>, N> index{};
  };
  std::array<std::string_view, N> members_;
  std::array<Entry, 4> entries_{};
  size_t next_ = 0;
};

class GraphReader {
 public:
  explicit GraphReader(const nrbf::Document& doc) : doc_(doc) {
    // All cards of the stream in one allocation, each card sharing it.
    size_t count = 0;
    const ClassInfo* card = nullptr;
    for (const nrbf::Object& object : doc.objects) {
      const auto* instance = std::get_if<ClassObject>(&object);
      if (!instance) continue;
      // The address is compared before the name, so a run of cards of one class costs a single
      // string comparison. A stream may describe Card more than once; each description counts.
      if (instance->info != card && instance->info->name == "Card") card = instance->info;
      if (instance->info == card) ++count;
    }
    block_ = std::make_shared<::Card[]>(count);
    blockSize_ = count;
  }

  GameState Read() {
    const ClassObject& state = Instance(Value::Reference(doc_.root), "GameState", "the root object");
    GameState gs;
    ReadInt32(state, "pileSize", gs.pileSize);
    // The pointer is kept because SettleReadState must know whether the member was there at all; a
    // stored 0 is not the same as no counter.
    const Value* sequence = state.Member("sequence");
    ReadInt32(state, sequence, "sequence", gs.sequence);
    ReadInt32(state, "version", gs.version);
    if (const Value* v = state.Member("difficulty")) {
      const std::optional<float> difficulty = v->AsSingle();
      if (!difficulty) Refuse("GameState.difficulty is not a Single");
      gs.difficulty = *difficulty;
    }
    ReadInt32(state, "playerOnTurn", gs.playerOnTurn);
    // A missing member leaves the default of GameState, whereas a null one is refused inside
    // Piles.
    if (const Value* v = state.Member("discardPiles")) gs.discardPiles = Piles(*v, {Where::DiscardPiles});
    if (const Value* v = state.Member("usedCards"); v && !v->IsNull()) gs.usedCards = Cards(*v, {Where::UsedCards});
    const Value* stock = state.Member("cardStock");
    // A null stock counts as a missing one, and both lead to a fresh deck.
    const bool hasStock = stock && !stock->IsNull();
    if (hasStock) gs.cardStock = Cards(*stock, {Where::CardStock});
    if (const Value* v = state.Member("players")) {
      if (v->IsNull()) Refuse("the list of players is null");
      const std::span<const Value> players = Items(*v, {Where::Players});
      // Checked here already, before any player is read, so a long list is refused without
      // building its players.
      CheckPlayerCount(players.size());
      for (size_t seat = 0; seat < players.size(); ++seat) gs.players.push_back(Player(players[seat], seat));
    }
    SettleReadState(gs, sequence != nullptr, hasStock);
    return gs;
  }

 private:
  // Compares the bare class name and ignores the library. Null also covers a value that refers to
  // no class object.
  const ClassObject* Find(const Value& value, std::string_view className) const {
    const ClassObject* instance = doc_.Target<ClassObject>(value);
    return instance && instance->info->name == className ? instance : nullptr;
  }

  // What a value is, for the reason of a refusal.
  std::string Kind(const Value& value) const {
    if (value.IsNull()) return "null";
    if (const ClassObject* instance = doc_.Target<ClassObject>(value)) return "a " + instance->info->name;
    if (doc_.Target<ArrayObject>(value)) return "an array";
    if (doc_.Target<nrbf::StringObject>(value)) return "a string";
    return "a primitive";
  }

  const ClassObject& Instance(const Value& value, std::string_view className, const std::string& what) const {
    if (const ClassObject* instance = Find(value, className)) return *instance;
    Refuse(what + " is " + Kind(value) + ", not a " + std::string(className));
  }

  static void ReadInt32(const ClassObject& instance, std::string_view member, int32_t& target) {
    ReadInt32(instance, instance.Member(member), member, target);
  }
  // A missing member leaves the target as it was; one of another type is refused.
  static void ReadInt32(const ClassObject& instance, const Value* v, std::string_view member, int32_t& target) {
    if (!v) return;
    const std::optional<int32_t> number = v->AsInt32();
    if (!number) Refuse(instance.info->name + "." + std::string(member) + " is not an Int32");
    target = *number;
  }

  // The first _size elements of a list's array.
  std::span<const Value> Items(const Value& value, const Where& where) {
    const ClassObject* list = doc_.Target<ClassObject>(value);
    if (!list) Refuse(where.Text() + " is " + Kind(value) + ", not a list");
    // Any class with these three members passes for a list, whatever its name. The version's value
    // is never used, only its presence.
    const auto [items, size, version] = list_.Of(*list);
    if (!items || !size || !version)
      Refuse(where.Text() + " is a " + list->info->name + ", not a list");
    const std::optional<int32_t> count = size->AsInt32();
    if (!count) Refuse(where.Text() + " has a size that is not an Int32");
    // Must come before the cast to size_t below, which would turn -1 into a huge number and report
    // a misleading size.
    if (*count < 0) Refuse(where.Text() + " has a negative size");
    const ArrayObject* array = doc_.Target<ArrayObject>(*items);
    if (!array && !items->IsNull()) Refuse(where.Text() + " keeps its items in something that is not an array");
    // A null array counts as length 0, so it is accepted only together with a size of 0.
    const size_t length = array ? array->items.size() : 0;
    if (static_cast<size_t>(*count) > length)
      Refuse(where.Text() + " claims " + std::to_string(*count) + " items in an array of " + std::to_string(length));
    if (!array) return {};
    // The span looks into the document's own array, so it is valid only while the document lives.
    // The spare places past _size are left out.
    return std::span<const Value>(array->items).first(static_cast<size_t>(*count));
  }

  CardList Cards(const Value& value, const Where& where) {
    if (value.IsNull()) Refuse(where.Text() + " is null");
    const std::span<const Value> items = Items(value, where);
    CardList cards;
    cards.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].IsNull()) {
        // The refill drops a hand's empty places anyway; dropping them now keeps a hand from
        // looking held while it has no card to play.
        if (where.kind == Where::Hand) continue;
        Refuse(where.Text() + " holds a null card at " + std::to_string(i));
      }
      cards.push_back(CardAt(items[i], where));
    }
    return cards;
  }

  std::vector<CardList> Piles(const Value& value, const Where& where) {
    const char* pile = where.kind == Where::DiscardPiles ? "discard pile" : "help pile";
    if (value.IsNull()) Refuse(where.Owner() + " has a null list of " + pile + "s");
    const std::span<const Value> items = Items(value, where);
    // The pile counts are fixed by the rules, so a list with one pile too few or too many is
    // refused before any card in it is read.
    const size_t expected =
        where.kind == Where::DiscardPiles ? GameState::PILE_COUNT : PlayerState::HELP_PILE_COUNT;
    if (items.size() != expected)
      Refuse(where.Owner() + " has " + std::to_string(items.size()) + " " + pile + "s, not " + std::to_string(expected));
    std::vector<CardList> piles;
    piles.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) piles.push_back(Cards(items[i], where.Pile(i)));
    return piles;
  }

  CardPtr CardAt(const Value& value, const Where& where) {
    const ClassObject* card = doc_.Target<ClassObject>(value);
    // Remembers the latest class named Card, so that the name is compared only when the class
    // changes. The test below then needs just the address.
    if (card && card->info != cardClass_ && card->info->name == "Card") cardClass_ = card->info;
    if (!card || card->info != cardClass_) Refuse("an element of " + where.Text() + " is " + Kind(value) + ", not a Card");
    // Every reference makes a card of its own: one object met twice gives two cards of one id,
    // which the table check refuses, and more references than card objects must repeat one.
    if (made_ == blockSize_) Refuse("no game reaches this table: a card lies in two lists");
    const auto [id, number, jocker] = card_.Of(*card);
    // The pointer shares ownership of the whole block while pointing at one card in it, so any
    // card still held keeps the memory of all of them.
    CardPtr read(block_, &block_[made_++]);
    ReadInt32(*card, id, "id", read->id);
    ReadInt32(*card, number, "value", read->value);
    if (jocker) {
      const std::optional<bool> flag = jocker->AsBoolean();
      if (!flag) Refuse("Card.jocker is not a Boolean");
      read->jocker = *flag;
    }
    // Catches a card whose number is outside 0 to 12 while its list can still be named in the
    // reason.
    if (read->value < 0 || read->value > 12)
      Refuse("card " + std::to_string(read->id) + " in " + where.Text() + " has the value " +
             std::to_string(read->value));
    return read;
  }

  PlayerState Player(const Value& value, size_t seat) {
    const ClassObject& player = Instance(value, "PlayerState", "player " + std::to_string(seat));
    PlayerState ps;
    if (const Value* v = player.Member("name"); v && !v->IsNull()) {
      const nrbf::StringObject* name = doc_.Target<nrbf::StringObject>(*v);
      if (!name) Refuse("player " + std::to_string(seat) + "'s name is not a string");
      ps.name = name->text;
    }
    ReadInt32(player, "score", ps.score);
    ReadInt32(player, "movesInRow", ps.movesInRow);
    ReadInt32(player, "movesFromStock", ps.movesFromStock);
    ReadInt32(player, "deltaScore", ps.deltaScore);
    // As with the state, a missing list keeps the default of PlayerState, while a null one is
    // refused by Cards or Piles.
    if (const Value* v = player.Member("stockPile")) ps.stockPile = Cards(*v, {Where::StockPile, seat});
    if (const Value* v = player.Member("handCards")) ps.handCards = Cards(*v, {Where::Hand, seat});
    if (const Value* v = player.Member("helpPiles")) ps.helpPiles = Piles(*v, {Where::HelpPiles, seat});
    return ps;
  }

  const nrbf::Document& doc_;
  std::shared_ptr<::Card[]> block_;  // all cards of the stream in one allocation
  size_t blockSize_ = 0;
  // Cards handed out so far, which is also the index of the next free one; it never passes
  // blockSize_.
  size_t made_ = 0;
  Layout<3> list_{{"_items", "_size", "_version"}};
  Layout<3> card_{{"id", "value", "jocker"}};
  const ClassInfo* cardClass_ = nullptr;
};

}  // namespace

nrbf::Document GameStateToDocument(const GameState& state) { return GraphWriter(state).Write(); }

std::vector<uint8_t> EncodeGameStateDocument(const GameState& state) {
  return nrbf::WriteDocument(GameStateToDocument(state));
}

Result<GameState> DecodeGameStateDocument(std::span<const uint8_t> bytes) {
  std::string error;
  std::optional<nrbf::Document> doc = nrbf::ReadDocument(bytes, error);
  if (!doc) return Result<GameState>::Refused(std::move(error));
  try {
    // The state owns its cards and has copied its names, so it outlives the document, which ends
    // with this function.
    return Result<GameState>::Ok(GraphReader(*doc).Read());
  } catch (const UnreadableState& failure) {
    return Result<GameState>::Refused(failure.reason);
  }
}
