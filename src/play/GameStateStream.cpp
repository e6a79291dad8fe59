#include "GameStateStream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory_resource>
#include <string_view>

#include "CardIndex.h"
#include "GameStateClasses.h"
#include "GameStateCodec.h"
#include "GameStateDocument.h"
#include "nrbf/ByteReader.h"
#include "nrbf/ByteWriter.h"
#include "nrbf/RecordWriter.h"
#include "nrbf/Utf8.h"

using nrbf::BinaryType;
using nrbf::ByteReader;
using nrbf::ByteWriter;
using nrbf::PrimitiveType;
using nrbf::RecordType;
namespace records = nrbf::records;

namespace {

// Room on the stack for what one encode or decode of a game keeps on the side, so that a round
// trip asks the heap only for the bytes and the state themselves.
constexpr size_t kArenaBytes = 24 * 1024;

// The lists of a table.
size_t CountLists(const GameState& gs) {
  size_t lists = 4 + gs.discardPiles.size();
  for (const PlayerState& p : gs.players) lists += 3 + p.helpPiles.size();
  return lists;
}

// The saved game's classes as the records read here know them, each with its members in order.
enum class Role : uint8_t { None, State, Player, Card, List };
// How a member is written: inline as one of these primitives, or as a record of its own.
enum class Slot : uint8_t { Int32, Single, Boolean, Record };

struct Shape {
  Role role;
  std::string_view name;  // empty: a list, whatever its class is called
  std::array<std::string_view, 9> members;
  std::array<Slot, 9> slots;
  size_t count;
};

constexpr Slot I = Slot::Int32, R = Slot::Record;
constexpr Shape kShapes[] = {
    {Role::State,
     "GameState",
     {"pileSize", "sequence", "version", "difficulty", "playerOnTurn", "discardPiles", "usedCards", "cardStock",
      "players"},
     {I, I, I, Slot::Single, I, R, R, R, R},
     9},
    {Role::Player,
     "PlayerState",
     {"name", "score", "movesInRow", "movesFromStock", "deltaScore", "stockPile", "handCards", "helpPiles"},
     {R, I, I, I, I, R, R, R},
     8},
    {Role::Card, "Card", {"id", "value", "jocker"}, {I, I, Slot::Boolean}, 3},
    {Role::List, "", {"_items", "_size", "_version"}, {R, I, I}, 3},
};

// The metadata records of the saved game's classes, from the class name on, with the library
// numbered 2 as our writer numbers it: written as they are, and a record read that has these very
// bytes needs no reading. In the order of the writer's Class.
struct OurMetadata {
  RecordType type;
  std::vector<uint8_t> bytes;
  const Shape* shape;
};
constexpr int32_t kOurLibraryId = 2;

const std::vector<OurMetadata>& OurMetadataRecords() {
  static const std::vector<OurMetadata> records = [] {
    const GameClasses& c = GameClasses::Get();
    const std::pair<const nrbf::ClassInfo*, const Shape*> classes[] = {
        {c.gameState, &kShapes[0]}, {c.playerState, &kShapes[1]}, {c.card, &kShapes[2]},
        {c.cardList, &kShapes[3]},  {c.pileList, &kShapes[3]},    {c.playerList, &kShapes[3]}};
    std::vector<OurMetadata> all;
    for (const auto& [info, shape] : classes) {
      std::vector<uint8_t> bytes;
      ByteWriter out(bytes, 512);
      records::ClassMetadata(out, 0, *info, [](int32_t) { return kOurLibraryId; });
      out.Finish();
      const auto type = static_cast<RecordType>(bytes[0]);
      bytes.erase(bytes.begin(), bytes.begin() + 5);  // the record type and the object id
      all.push_back({type, std::move(bytes), shape});
    }
    return all;
  }();
  return records;
}

// Writes the state's graph breadth-first from the root, object by object as the document writer
// meets the objects of GameStateToDocument, so that ids, metadata and null runs come out alike.
class StateStreamer {
 public:
  StateStreamer(const GameState& gs, std::vector<uint8_t>& out, std::pmr::memory_resource* arena)
      : gs_(gs), out_(out, ExpectedBytes(gs)), cards_(CountCards(gs), 0, arena), queue_(arena) {
    // Every object but the root and the names: cards, lists and their arrays, players.
    queue_.reserve(CountCards(gs) + 2 * CountLists(gs) + gs.players.size());
  }

  void Write() {
    int32_t root = 0;
    drawer_.LookUp({Node::State, &gs_}, root);
    records::Header(out_, root);
    // The root's class is the first to go out, and it names the game's library.
    libraryId_ = drawer_.Draw();
    records::Library(out_, libraryId_, GameClasses::kLibrary);
    WriteState(root);
    for (size_t next = 0; next < queue_.size(); ++next) WriteObject(queue_[next]);
    records::End(out_);
    out_.Finish();
  }

 private:
  enum class Node : uint8_t {
    None,
    State,
    PileList,
    CardList,
    PlayerList,
    PileArray,
    CardArray,
    PlayerArray,
    Card,
    Player,
    Name,
  };
  // One object of the graph: a list and its array are two, told apart by their kinds.
  struct Key {
    Node kind = Node::None;
    const void* at = nullptr;
    bool operator==(const Key&) const = default;
  };
  struct Queued {
    Key key;
    int32_t id;
  };
  // The classes in the order of metadataIds_.
  enum Class : uint8_t { kState, kPlayer, kCard, kCardList, kPileList, kPlayerList, kClassCount };
  // The element types, each with its one shared empty array.
  enum Element : uint8_t { kCards, kPiles, kPlayers, kElementCount };

  // A little more than the stream takes, so that the bytes are never moved: the metadata, a
  // card's record and reference, a list's record, array and reference, the names.
  static size_t ExpectedBytes(const GameState& gs) {
    size_t names = 0;
    for (const PlayerState& p : gs.players) names += p.name ? p.name->size() + 10 : 1;
    return 2048 + 24 * CountCards(gs) + 64 * CountLists(gs) + names;
  }

  const nrbf::ClassInfo& Info(Class which) const {
    const nrbf::ClassInfo* infos[kClassCount] = {classes_.gameState, classes_.playerState, classes_.card,
                                                 classes_.cardList, classes_.pileList, classes_.playerList};
    return *infos[which];
  }

  // The start of an object's record: the class's metadata the first time, a reference to it later.
  void ClassStart(Class which, int32_t id) {
    int32_t& metadata = metadataIds_[which];
    if (metadata != 0) return records::ClassWithId(out_, id, metadata);
    metadata = id;
    if (libraryId_ != kOurLibraryId)
      return records::ClassMetadata(out_, id, Info(which), [this](int32_t) { return libraryId_; });
    const OurMetadata& ours = OurMetadataRecords()[which];
    out_.U8(static_cast<uint8_t>(ours.type));
    out_.I32(id);
    std::memcpy(out_.Take(ours.bytes.size()), ours.bytes.data(), ours.bytes.size());
  }

  // A member or item that refers to an object: a new one is queued to be written in its turn.
  void Refer(Key key, int32_t& id) {
    const bool isNew = id == 0;
    drawer_.LookUp(key, id);
    if (isNew) queue_.push_back({key, id});
    records::Reference(out_, id);
  }
  void ReferNew(Key key) {
    int32_t id = 0;
    Refer(key, id);
  }

  void WriteObject(const Queued& object) {
    const void* at = object.key.at;
    switch (object.key.kind) {
      case Node::PileList: return WriteList(kPileList, kPiles, Node::PileArray, at, Piles(at).size(), object.id);
      case Node::CardList: return WriteList(kCardList, kCards, Node::CardArray, at, Cards(at).size(), object.id);
      case Node::PlayerList:
        return WriteList(kPlayerList, kPlayers, Node::PlayerArray, at, Players(at).size(), object.id);
      case Node::PileArray: return WritePiles(at ? &Piles(at) : nullptr, object.id);
      case Node::CardArray: return WriteCards(at ? &Cards(at) : nullptr, object.id);
      case Node::PlayerArray: return WritePlayers(at ? &Players(at) : nullptr, object.id);
      case Node::Card: return WriteCard(*static_cast<const ::Card*>(at), object.id);
      case Node::Player: return WritePlayer(*static_cast<const PlayerState*>(at), object.id);
      default: return;
    }
  }

  static const std::vector<CardList>& Piles(const void* at) { return *static_cast<const std::vector<CardList>*>(at); }
  static const CardList& Cards(const void* at) { return *static_cast<const CardList*>(at); }
  static const std::vector<PlayerState>& Players(const void* at) {
    return *static_cast<const std::vector<PlayerState>*>(at);
  }

  void WriteState(int32_t id) {
    ClassStart(kState, id);
    out_.I32(gs_.pileSize);
    out_.I32(gs_.sequence);
    out_.I32(gs_.version);
    out_.Fixed(std::bit_cast<uint32_t>(gs_.difficulty), 4);
    out_.I32(gs_.playerOnTurn);
    ReferNew({Node::PileList, &gs_.discardPiles});
    ReferNew({Node::CardList, &gs_.usedCards});
    ReferNew({Node::CardList, &gs_.cardStock});
    ReferNew({Node::PlayerList, &gs_.players});
  }

  // An empty list refers to its element type's shared empty array, known by a null address.
  void WriteList(Class which, Element element, Node array, const void* at, size_t count, int32_t id) {
    ClassStart(which, id);
    if (count == 0) {
      Refer({array, nullptr}, emptyIds_[element]);
    } else {
      ReferNew({array, at});
    }
    out_.I32(static_cast<int32_t>(count));
    out_.I32(static_cast<int32_t>(count));
  }

  template <typename Items>
  void ArrayStart(const nrbf::MemberType& element, const Items* items, int32_t id) {
    const size_t length = items ? GameClasses::ListCapacity(items->size()) : 0;
    records::ArrayStart(out_, id, element, static_cast<int32_t>(length), [this](int32_t) { return libraryId_; });
  }

  void WritePiles(const std::vector<CardList>* piles, int32_t id) {
    ArrayStart(classes_.pileElement, piles, id);
    if (!piles) return;
    for (const CardList& pile : *piles) ReferNew({Node::CardList, &pile});
    records::Nulls(out_, static_cast<uint32_t>(GameClasses::ListCapacity(piles->size()) - piles->size()));
  }

  void WriteCards(const CardList* cards, int32_t id) {
    ArrayStart(classes_.cardElement, cards, id);
    if (!cards) return;
    uint32_t nulls = 0;
    for (const CardPtr& card : *cards) {
      if (!card) {
        ++nulls;
        continue;
      }
      records::Nulls(out_, nulls);
      nulls = 0;
      Refer({Node::Card, card.get()}, cards_.Of(card.get()));
    }
    records::Nulls(out_, nulls + static_cast<uint32_t>(GameClasses::ListCapacity(cards->size()) - cards->size()));
  }

  void WritePlayers(const std::vector<PlayerState>* players, int32_t id) {
    ArrayStart(classes_.playerElement, players, id);
    if (!players) return;
    for (const PlayerState& p : *players) ReferNew({Node::Player, &p});
    records::Nulls(out_, static_cast<uint32_t>(GameClasses::ListCapacity(players->size()) - players->size()));
  }

  void WriteCard(const ::Card& card, int32_t id) {
    ClassStart(kCard, id);
    uint8_t* at = out_.Take(9);
    ByteWriter::Store32(at, static_cast<uint32_t>(card.id));
    ByteWriter::Store32(at + 4, static_cast<uint32_t>(card.value));
    at[8] = card.jocker ? 1 : 0;
  }

  void WritePlayer(const PlayerState& p, int32_t id) {
    ClassStart(kPlayer, id);
    if (p.name) {
      // A string goes out in place where it is first met.
      int32_t name = 0;
      drawer_.LookUp({Node::Name, &p}, name);
      records::StringObject(out_, name, *p.name);
    } else {
      records::Null(out_);
    }
    out_.I32(p.score);
    out_.I32(p.movesInRow);
    out_.I32(p.movesFromStock);
    out_.I32(p.deltaScore);
    ReferNew({Node::CardList, &p.stockPile});
    ReferNew({Node::CardList, &p.handCards});
    ReferNew({Node::PileList, &p.helpPiles});
  }

  const GameState& gs_;
  const GameClasses& classes_ = GameClasses::Get();
  ByteWriter out_;
  CardIndex<int32_t> cards_;  // the stream id of each card met, 0 before
  std::pmr::vector<Queued> queue_;
  records::IdDrawer<Key> drawer_{Key{}};
  int32_t libraryId_ = 0;
  std::array<int32_t, kClassCount> metadataIds_{};
  std::array<int32_t, kElementCount> emptyIds_{};
};

// The stream is not in the layout read here, or not a table that can be played.
struct NotHere {};
[[noreturn]] void Leave() { throw NotHere{}; }

// The members of each object as 32-bit words: a primitive's bits, or the stream id of the object
// a record refers to (0 for null). An array's items; a string's place in the stream.
struct Object {
  enum Kind : uint8_t { None, Class, Array, String };
  Kind kind = None;  // None: no object of that id (yet)
  Role role = Role::None;
  uint32_t first = 0;  // into words, or the string's offset
  uint32_t count = 0;  // words, or the string's length
};

// Words appended with room made for a record at once, taken from the arena unfilled.
class Words {
 public:
  explicit Words(std::pmr::memory_resource* arena) : arena_(arena) {}
  Words(const Words&) = delete;
  Words& operator=(const Words&) = delete;

  uint32_t* Room(size_t count) {
    if (static_cast<size_t>(end_ - next_) < count) [[unlikely]]
      Grow(count);
    uint32_t* at = next_;
    next_ += count;
    return at;
  }
  void Append(uint32_t word) { *Room(1) = word; }
  void Reserve(size_t count) {
    if (static_cast<size_t>(end_ - first_) < count) Grow(count - size());
  }
  size_t size() const { return static_cast<size_t>(next_ - first_); }
  std::span<const uint32_t> Part(size_t first, size_t count) const { return {first_ + first, count}; }

 private:
  // The arena frees all at once: the old words stay where they were until then.
  void Grow(size_t count) {
    const size_t used = size();
    const size_t capacity = std::max(2 * static_cast<size_t>(end_ - first_), used + count) + 64;
    auto* bigger = static_cast<uint32_t*>(arena_->allocate(capacity * sizeof(uint32_t), alignof(uint32_t)));
    if (used != 0) std::memcpy(bigger, first_, used * sizeof(uint32_t));
    first_ = bigger;
    next_ = bigger + used;
    end_ = bigger + capacity;
  }

  std::pmr::memory_resource* arena_;
  uint32_t* first_ = nullptr;
  uint32_t* next_ = nullptr;
  uint32_t* end_ = nullptr;
};

// The names our own writer gives the saved game's classes and their types: a name read that is
// one of them needs no check of its UTF-8.
bool IsOurName(std::string_view name) {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    const GameClasses& classes = GameClasses::Get();
    all.emplace_back(GameClasses::kLibrary);
    for (const auto& info : classes.all) {
      all.push_back(info->name);
      for (const nrbf::MemberType& type : info->memberTypes)
        if (!type.className.empty()) all.push_back(type.className);
    }
    return all;
  }();
  for (const std::string& known : names)
    if (known == name) return true;
  return false;
}

class StateReader {
 public:
  StateReader(std::span<const uint8_t> bytes, std::pmr::memory_resource* arena)
      : bytes_(bytes), in_(bytes), slotBudget_(bytes.size() + kSpareSlots), objects_(arena), words_(arena),
        references_(arena) {
    objects_.resize(std::min<size_t>(bytes.size() / 16 + 16, kMaxId + 1));
    // A card takes three words in eighteen bytes, a reference one word in five.
    words_.Reserve(std::min(bytes.size() / 5 + 64, kMaxWords));
    references_.Reserve(std::min(bytes.size() / 8 + 16, kMaxWords));
  }

  GameState Read() {
    ReadRecords();
    // The document reader resolves every reference, those of objects the table does not reach too.
    for (uint32_t id : references_.Part(0, references_.size()))
      if (id >= objects_.size() || objects_[id].kind == Object::None) Leave();
    return Build();
  }

 private:
  // The document reader's bounds, which a stream read here must keep as well.
  static constexpr size_t kSpareSlots = 4096;
  static constexpr size_t kNullRunSlots = size_t{1} << 20;
  // Stock writers number objects densely from 1; a stream of larger ids is left to the document
  // reader, as is one of very many words.
  static constexpr size_t kMaxId = size_t{1} << 16;
  static constexpr size_t kMaxWords = size_t{1} << 18;

  struct Metadata {
    int32_t id;
    const Shape* shape;
  };

  void ReadRecords() {
    if (in_.U8("") != static_cast<uint8_t>(RecordType::SerializedStreamHeader)) Leave();
    const int32_t root = in_.I32("");
    in_.I32("");
    if (in_.I32("") != 1 || in_.I32("") != 0) Leave();
    if (root <= 0) Leave();
    root_ = static_cast<uint32_t>(root);
    for (;;) {
      const auto type = static_cast<RecordType>(in_.U8(""));
      switch (type) {
        case RecordType::MessageEnd:
          if (in_.Remaining() != 0) Leave();
          return;
        case RecordType::BinaryLibrary: ReadLibrary(); break;
        case RecordType::ClassWithId: ReadClassWithId(); break;
        case RecordType::SystemClassWithMembersAndTypes:
        case RecordType::ClassWithMembersAndTypes: ReadClass(type); break;
        case RecordType::BinaryObjectString: ReadString(); break;
        case RecordType::BinaryArray:
        case RecordType::ArraySingleObject: ReadArray(type); break;
        default: Leave();
      }
    }
  }

  // A name of the metadata: valid UTF-8, as the document reader insists.
  std::string_view Name() {
    const std::string_view name = in_.UncheckedString("");
    if (!IsOurName(name) && !nrbf::utf8::IsValid(name)) Leave();
    return name;
  }

  void ReadLibrary() {
    const int32_t id = in_.I32("");
    Name();
    if (libraries_ == libraryIds_.size()) Leave();
    for (size_t i = 0; i < libraries_; ++i)
      if (libraryIds_[i] == id) Leave();
    libraryIds_[libraries_++] = id;
  }

  bool IsKnownLibrary(int32_t id) const {
    for (size_t i = 0; i < libraries_; ++i)
      if (libraryIds_[i] == id) return true;
    return false;
  }
  void KnownLibrary() {
    if (!IsKnownLibrary(in_.I32(""))) Leave();
  }

  // A new object of that id.
  Object& Register(int32_t id, Object::Kind kind) {
    if (id <= 0 || static_cast<size_t>(id) > kMaxId) Leave();
    const auto at = static_cast<size_t>(id);
    if (at >= objects_.size()) [[unlikely]]
      objects_.resize(std::min(kMaxId + 1, std::max(at + 1, 2 * objects_.size())));
    Object& object = objects_[at];
    if (object.kind != Object::None) Leave();
    object.kind = kind;
    return object;
  }

  void TakeSlots(size_t count) {
    if (count > slotBudget_) Leave();
    slotBudget_ -= count;
  }

  static bool IsRecordType(uint8_t binary) {
    return binary <= static_cast<uint8_t>(BinaryType::PrimitiveArray) && binary != static_cast<uint8_t>(BinaryType::Primitive);
  }

  // The additional information of a type whose values are records of their own.
  void SkipTypeInfo(BinaryType binary) {
    switch (binary) {
      case BinaryType::PrimitiveArray:
        if (!nrbf::IsValuePrimitive(static_cast<PrimitiveType>(in_.U8("")))) Leave();
        return;
      case BinaryType::SystemClass: Name(); return;
      case BinaryType::Class:
        Name();
        KnownLibrary();
        return;
      default: return;
    }
  }

  void ReadClass(RecordType type) {
    const int32_t id = in_.I32("");
    if (IsKnownLibrary(kOurLibraryId)) {
      for (const OurMetadata& ours : OurMetadataRecords()) {
        if (ours.type != type || !in_.SkipIf(ours.bytes)) continue;
        return AddMetadata(id, *ours.shape);
      }
    }
    const std::string_view name = in_.UncheckedString("");
    const int32_t count = in_.I32("");
    std::array<std::string_view, 9> members{};
    if (count < 0 || static_cast<size_t>(count) > members.size()) Leave();
    for (int32_t i = 0; i < count; ++i) members[static_cast<size_t>(i)] = in_.UncheckedString("");
    const Shape* shape = nullptr;
    for (const Shape& candidate : kShapes) {
      if (candidate.count != static_cast<size_t>(count) || (!candidate.name.empty() && candidate.name != name)) continue;
      if (std::equal(members.begin(), members.begin() + count, candidate.members.begin())) shape = &candidate;
    }
    // The document reader knows the saved game's classes by their names, lists by their members.
    if (!shape || (shape->role == Role::List && (name == "GameState" || name == "PlayerState" || name == "Card")))
      Leave();
    // The member names are ours, and so the class's name but a list's.
    if (shape->role == Role::List && !IsOurName(name) && !nrbf::utf8::IsValid(name)) Leave();
    std::array<uint8_t, 9> binaries{};
    for (size_t i = 0; i < shape->count; ++i) binaries[i] = in_.U8("");
    for (size_t i = 0; i < shape->count; ++i) {
      if (shape->slots[i] == Slot::Record) {
        if (!IsRecordType(binaries[i])) Leave();
        SkipTypeInfo(static_cast<BinaryType>(binaries[i]));
        continue;
      }
      const PrimitiveType expected = shape->slots[i] == Slot::Int32    ? PrimitiveType::Int32
                                     : shape->slots[i] == Slot::Single ? PrimitiveType::Single
                                                                       : PrimitiveType::Boolean;
      if (binaries[i] != static_cast<uint8_t>(BinaryType::Primitive) || in_.U8("") != static_cast<uint8_t>(expected))
        Leave();
    }
    if (type == RecordType::ClassWithMembersAndTypes) KnownLibrary();
    AddMetadata(id, *shape);
  }

  void AddMetadata(int32_t id, const Shape& shape) {
    if (metadataCount_ == metadata_.size()) Leave();
    metadata_[metadataCount_++] = {id, &shape};
    ReadMembers(id, shape);
  }

  void ReadClassWithId() {
    const uint8_t* at = in_.Bytes(8, "").data();
    const auto id = static_cast<int32_t>(ByteReader::Load32(at));
    const auto metadataId = static_cast<int32_t>(ByteReader::Load32(at + 4));
    if (last_ == nullptr || last_->id != metadataId) {
      last_ = nullptr;
      for (size_t i = 0; i < metadataCount_; ++i)
        if (metadata_[i].id == metadataId) last_ = &metadata_[i];
      if (!last_) Leave();
    }
    if (last_->shape->role == Role::Card) return ReadCard(id);
    ReadMembers(id, *last_->shape);
  }

  // Most objects of a stream are cards: their members at one go.
  void ReadCard(int32_t id) {
    Object& object = Register(id, Object::Class);
    TakeSlots(3);
    object.role = Role::Card;
    object.first = static_cast<uint32_t>(words_.size());
    object.count = 3;
    ++cards_;
    const uint8_t* at = in_.Bytes(9, "").data();
    uint32_t* card = words_.Room(3);
    card[0] = ByteReader::Load32(at);
    card[1] = ByteReader::Load32(at + 4);
    card[2] = at[8] != 0 ? 1 : 0;
  }

  void ReadMembers(int32_t id, const Shape& shape) {
    if (shape.role == Role::Card) return ReadCard(id);
    Object& object = Register(id, Object::Class);
    TakeSlots(shape.count);
    object.role = shape.role;
    object.first = static_cast<uint32_t>(words_.size());
    object.count = static_cast<uint32_t>(shape.count);
    // A string read in place may move the objects: object is not used from here on.
    for (size_t i = 0; i < shape.count; ++i) {
      switch (shape.slots[i]) {
        case Slot::Int32:
        case Slot::Single: words_.Append(static_cast<uint32_t>(in_.Fixed(4, ""))); break;
        case Slot::Boolean: words_.Append(in_.U8("") != 0 ? 1 : 0); break;
        case Slot::Record: words_.Append(ReadMemberRecord()); break;
      }
    }
  }

  // A member written as a record: null, a reference, or a string in place. Gives the id, 0 for null.
  uint32_t ReadMemberRecord() {
    switch (static_cast<RecordType>(in_.U8(""))) {
      case RecordType::ObjectNull: return 0;
      case RecordType::MemberReference: return Reference(in_.I32(""));
      case RecordType::BinaryObjectString: return ReadString();
      default: Leave();
    }
  }

  uint32_t Reference(int32_t id) {
    if (id <= 0) Leave();
    references_.Append(static_cast<uint32_t>(id));
    return static_cast<uint32_t>(id);
  }

  uint32_t ReadString() {
    const int32_t id = in_.I32("");
    const std::string_view text = in_.StringView("");
    Object& object = Register(id, Object::String);
    object.first = static_cast<uint32_t>(text.data() - reinterpret_cast<const char*>(bytes_.data()));
    object.count = static_cast<uint32_t>(text.size());
    return static_cast<uint32_t>(id);
  }

  void ReadArray(RecordType type) {
    const int32_t id = in_.I32("");
    if (type == RecordType::BinaryArray) {
      if (in_.U8("") != static_cast<uint8_t>(nrbf::BinaryArrayType::Single) || in_.I32("") != 1) Leave();
    }
    const int32_t length = in_.I32("");
    if (type == RecordType::BinaryArray) {
      const uint8_t binary = in_.U8("");
      if (!IsRecordType(binary)) Leave();
      SkipTypeInfo(static_cast<BinaryType>(binary));
    }
    if (length < 0) Leave();
    const auto count = static_cast<size_t>(length);
    if (count > slotBudget_ + nullRunBudget_ || words_.size() + count > kMaxWords) Leave();
    const auto first = static_cast<uint32_t>(words_.size());
    size_t read = 0;
    while (read < count) {
      const auto record = static_cast<RecordType>(in_.U8(""));
      if (record == RecordType::MemberReference) {
        TakeSlots(1);
        words_.Append(Reference(in_.I32("")));
        ++read;
        continue;
      }
      switch (record) {
        case RecordType::ObjectNull:
          TakeSlots(1);
          words_.Append(0);
          ++read;
          break;
        case RecordType::ObjectNullMultiple256: Nulls(in_.U8(""), count - read, read); break;
        case RecordType::ObjectNullMultiple: {
          const int32_t nulls = in_.I32("");
          if (nulls <= 0) Leave();
          Nulls(static_cast<size_t>(nulls), count - read, read);
          break;
        }
        case RecordType::BinaryObjectString:
          TakeSlots(1);
          words_.Append(ReadString());
          ++read;
          break;
        default: Leave();
      }
    }
    Object& object = Register(id, Object::Array);
    object.first = first;
    object.count = static_cast<uint32_t>(count);
  }

  void Nulls(size_t nulls, size_t room, size_t& read) {
    if (nulls > room || nulls > nullRunBudget_) Leave();
    nullRunBudget_ -= nulls;
    std::fill_n(words_.Room(nulls), nulls, 0u);
    read += nulls;
  }

  // The state, read from the root down as the document reader reads it.
  GameState Build() {
    block_ = std::make_shared<::Card[]>(cards_);
    const std::span<const uint32_t> state = Members(root_, Role::State);
    GameState gs;
    gs.pileSize = static_cast<int32_t>(state[0]);
    gs.sequence = static_cast<int32_t>(state[1]);
    gs.version = static_cast<int32_t>(state[2]);
    gs.difficulty = std::bit_cast<float>(state[3]);
    gs.playerOnTurn = static_cast<int32_t>(state[4]);
    gs.discardPiles = Piles(state[5], GameState::PILE_COUNT);
    if (state[6] != 0) gs.usedCards = Cards(state[6], false);
    if (state[7] != 0) gs.cardStock = Cards(state[7], false);
    const std::span<const uint32_t> players = Items(state[8]);
    if (players.size() < 2 || players.size() > 4) Leave();
    gs.players.reserve(players.size());
    for (uint32_t player : players) gs.players.push_back(Player(player));
    try {
      SettleReadState(gs, true, state[7] != 0);
    } catch (const UnreadableState&) {
      Leave();
    }
    return gs;
  }

  std::span<const uint32_t> Members(uint32_t id, Role role) const {
    if (id >= objects_.size() || objects_[id].kind != Object::Class || objects_[id].role != role) Leave();
    return words_.Part(objects_[id].first, objects_[id].count);
  }

  // The first _size items of a list.
  std::span<const uint32_t> Items(uint32_t list) const {
    const std::span<const uint32_t> members = Members(list, Role::List);
    const auto size = static_cast<int32_t>(members[1]);
    if (size < 0) Leave();
    const uint32_t items = members[0];
    if (items == 0) {
      if (size != 0) Leave();
      return {};
    }
    if (items >= objects_.size() || objects_[items].kind != Object::Array) Leave();
    const Object& array = objects_[items];
    if (static_cast<uint32_t>(size) > array.count) Leave();
    return words_.Part(array.first, static_cast<size_t>(size));
  }

  CardList Cards(uint32_t list, bool hand) {
    const std::span<const uint32_t> items = Items(list);
    CardList cards;
    cards.reserve(items.size());
    for (uint32_t item : items) {
      if (item == 0) {
        // As the document reader: a hand's empty places are dropped, any other list's refused.
        if (hand) continue;
        Leave();
      }
      const std::span<const uint32_t> card = Members(item, Role::Card);
      // Every reference makes a card of its own, as in the document reader.
      if (made_ == cards_) Leave();
      ::Card& made = block_[made_];
      made.id = static_cast<int32_t>(card[0]);
      made.value = static_cast<int32_t>(card[1]);
      made.jocker = card[2] != 0;
      if (made.value < 0 || made.value > 12) Leave();
      cards.emplace_back(block_, &made);
      ++made_;
    }
    return cards;
  }

  std::vector<CardList> Piles(uint32_t list, size_t expected) {
    const std::span<const uint32_t> items = Items(list);
    if (items.size() != expected) Leave();
    std::vector<CardList> piles;
    piles.reserve(expected);
    for (uint32_t pile : items) piles.push_back(Cards(pile, false));
    return piles;
  }

  PlayerState Player(uint32_t id) {
    const std::span<const uint32_t> player = Members(id, Role::Player);
    PlayerState ps;
    if (const uint32_t name = player[0]; name != 0) {
      if (name >= objects_.size() || objects_[name].kind != Object::String) Leave();
      ps.name.emplace(reinterpret_cast<const char*>(bytes_.data()) + objects_[name].first, objects_[name].count);
    }
    ps.score = static_cast<int32_t>(player[1]);
    ps.movesInRow = static_cast<int32_t>(player[2]);
    ps.movesFromStock = static_cast<int32_t>(player[3]);
    ps.deltaScore = static_cast<int32_t>(player[4]);
    ps.stockPile = Cards(player[5], false);
    ps.handCards = Cards(player[6], true);
    ps.helpPiles = Piles(player[7], PlayerState::HELP_PILE_COUNT);
    return ps;
  }

  std::span<const uint8_t> bytes_;
  ByteReader in_;
  size_t slotBudget_;
  size_t nullRunBudget_ = kNullRunSlots;
  std::pmr::vector<Object> objects_;  // by stream id
  Words words_;
  Words references_;  // every id referred to: each must be an object
  std::array<int32_t, 8> libraryIds_{};
  size_t libraries_ = 0;
  std::array<Metadata, 16> metadata_{};
  size_t metadataCount_ = 0;
  const Metadata* last_ = nullptr;
  uint32_t root_ = 0;
  size_t cards_ = 0;  // card objects in the stream
  std::shared_ptr<::Card[]> block_;
  size_t made_ = 0;
};

}  // namespace

std::vector<uint8_t> StreamGameState(const GameState& state) {
  std::array<std::byte, kArenaBytes> buffer;
  std::pmr::monotonic_buffer_resource arena(buffer.data(), buffer.size());
  std::vector<uint8_t> out;
  StateStreamer(state, out, &arena).Write();
  return out;
}

std::optional<GameState> ReadGameStateStream(std::span<const uint8_t> bytes) {
  std::array<std::byte, kArenaBytes> buffer;
  std::pmr::monotonic_buffer_resource arena(buffer.data(), buffer.size());
  try {
    return StateReader(bytes, &arena).Read();
  } catch (const NotHere&) {
  } catch (const nrbf::ReadError&) {
  }
  return std::nullopt;
}

// The saved game's codec is the streaming writer, and the streaming reader first.
std::vector<uint8_t> EncodeGameState(const GameState& state) { return StreamGameState(state); }

Result<GameState> DecodeGameState(std::span<const uint8_t> bytes) {
  // A stream laid out as a BinaryFormatter lays it out is read straight into a state; any other,
  // and any that is refused, is read through a document, which says what is wrong with it.
  if (std::optional<GameState> state = ReadGameStateStream(bytes)) return Result<GameState>::Ok(std::move(*state));
  return DecodeGameStateDocument(bytes);
}
