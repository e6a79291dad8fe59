/*
 * Decodes an MS-NRBF stream into a Document in two passes. The first walks the records in order,
 * adds each object once its contents are read and notes its stream id; references meanwhile hold
 * stream ids, since their targets may come later. The second pass, after the end record, turns
 * those ids into object indices. Class metadata and libraries, in contrast, must come before their
 * use. Budgets limit how many slots a short stream can claim, and a malformed stream raises a
 * ReadError, which ReadDocument turns into an error text.
 */
#include "Reader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "ByteReader.h"
#include "Utf8.h"

namespace nrbf {
namespace {

// Value types are written inline inside their owner; deeper nesting than this is not a real graph.
constexpr int kMaxDepth = 32;
// Every slot but those of null runs takes at least one byte of the stream; beyond one slot per
// input byte, this many more.
constexpr size_t kSpareSlots = 4096;
// A null run describes many slots in a few bytes: a list that once held many items keeps its
// capacity as empty slots. The runs of one stream may describe this many in all, far beyond any
// list a game grows, yet bounded so that a few bytes cannot claim gigabytes.
constexpr size_t kNullRunSlots = size_t{1} << 20;

// A byte that names no record gives its number instead, so error messages can quote whatever was
// read.
std::string RecordName(uint8_t type) {
  switch (static_cast<RecordType>(type)) {
    case RecordType::SerializedStreamHeader: return "SerializedStreamHeader";
    case RecordType::ClassWithId: return "ClassWithId";
    case RecordType::SystemClassWithMembers: return "SystemClassWithMembers";
    case RecordType::ClassWithMembers: return "ClassWithMembers";
    case RecordType::SystemClassWithMembersAndTypes: return "SystemClassWithMembersAndTypes";
    case RecordType::ClassWithMembersAndTypes: return "ClassWithMembersAndTypes";
    case RecordType::BinaryObjectString: return "BinaryObjectString";
    case RecordType::BinaryArray: return "BinaryArray";
    case RecordType::MemberPrimitiveTyped: return "MemberPrimitiveTyped";
    case RecordType::MemberReference: return "MemberReference";
    case RecordType::ObjectNull: return "ObjectNull";
    case RecordType::MessageEnd: return "MessageEnd";
    case RecordType::BinaryLibrary: return "BinaryLibrary";
    case RecordType::ObjectNullMultiple256: return "ObjectNullMultiple256";
    case RecordType::ObjectNullMultiple: return "ObjectNullMultiple";
    case RecordType::ArraySinglePrimitive: return "ArraySinglePrimitive";
    case RecordType::ArraySingleObject: return "ArraySingleObject";
    case RecordType::ArraySingleString: return "ArraySingleString";
    case RecordType::MethodCall: return "MethodCall";
    case RecordType::MethodReturn: return "MethodReturn";
  }
  return "unknown (" + std::to_string(type) + ")";
}

// A class as the records of its objects need it.
struct Metadata {
  // Kept alive by the shared pointer that AddClass stores in the document; when that vector grows,
  // the pointers move but the ClassInfo stays put.
  const ClassInfo* info;
  std::vector<PrimitiveType> inlined;  // per member: its primitive type when written inline, else Null
};

// Serves one stream only: Read uses up the input and moves the document out, so each stream needs
// a new reader.
class StreamReader {
 public:
  // The objects take some four times the bytes of their records.
  explicit StreamReader(std::span<const uint8_t> bytes)
      : in_(bytes), doc_(std::min<size_t>(4 * bytes.size(), size_t{1} << 20)), slotBudget_(bytes.size() + kSpareSlots) {
    // A stock writer's records take some sixteen bytes an object.
    doc_.objects.reserve(bytes.size() / 16);
    // Both reservations are guesses. With smaller records the lists grow, and each growth of
    // objects leaves its former block in the document's pool until the document is freed.
    ids_.reserve(bytes.size() / 16);
  }

  // Resolving comes last because a reference may name an object that a later record defines.
  Document Read() {
    const int32_t rootId = ReadHeader();
    for (;;) {
      const uint8_t type = in_.U8("a record type");
      if (type == static_cast<uint8_t>(RecordType::MessageEnd)) break;
      if (type == static_cast<uint8_t>(RecordType::BinaryLibrary)) {
        ReadLibrary();
      } else if (IsObjectRecord(type)) {
        ReadObject(type, 0);
      } else {
        in_.Fail("a " + RecordName(type) + " record where an object record belongs");
      }
    }
    // The span must hold exactly one stream, so bytes left over are an error and are not skipped.
    if (in_.Remaining() != 0) in_.Fail("bytes follow the end of the stream");
    Resolve(rootId);
    // A member is not moved implicitly on return, and Document cannot be copied. The pool moves
    // along by pointer, so the objects' memory keeps its address.
    return std::move(doc_);
  }

 private:
  // Read and ReadValue must ask this before calling ReadObject, whose default case takes any type
  // it does not list for a class record.
  static bool IsObjectRecord(uint8_t type) {
    switch (static_cast<RecordType>(type)) {
      case RecordType::ClassWithId:
      case RecordType::SystemClassWithMembers:
      case RecordType::ClassWithMembers:
      case RecordType::SystemClassWithMembersAndTypes:
      case RecordType::ClassWithMembersAndTypes:
      case RecordType::BinaryObjectString:
      case RecordType::BinaryArray:
      case RecordType::ArraySinglePrimitive:
      case RecordType::ArraySingleObject:
      case RecordType::ArraySingleString: return true;
      default: return false;
    }
  }

  // Gives the stream id of the root object, which becomes an index only in Resolve. The header id
  // is read just to get past it.
  int32_t ReadHeader() {
    if (in_.U8("the stream header") != static_cast<uint8_t>(RecordType::SerializedStreamHeader))
      in_.Fail("not an MS-NRBF stream: it does not start with a stream header");
    const int32_t rootId = in_.I32("the root id");
    in_.I32("the header id");
    const int32_t major = in_.I32("the major version");
    const int32_t minor = in_.I32("the minor version");
    if (major != 1 || minor != 0)
      in_.Fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
    return rootId;
  }

  void ReadLibrary() {
    const int32_t id = in_.I32("a library id");
    std::string name = in_.String("a library name");
    // The size before push_back is the index the new name will get: the first library declared
    // becomes 0, the next 1. The name must therefore be appended right after this.
    if (!libraries_.emplace(id, static_cast<int32_t>(doc_.libraries.size())).second)
      in_.Fail("library id " + std::to_string(id) + " is declared twice");
    doc_.libraries.push_back(std::move(name));
  }

  // Turns the stream's library id into an index of zero or more, which is also what makes IsSystem
  // false for a class.
  int32_t LibraryIndex(int32_t id) {
    const auto found = libraries_.find(id);
    if (found == libraries_.end()) in_.Fail("library id " + std::to_string(id) + " is used before it is declared");
    return found->second;
  }

  // Comparing before subtracting keeps the unsigned budget from wrapping. Nothing is given back,
  // so the limit holds for the stream as a whole: an input of 100 bytes may claim 100 + 4096 =
  // 4196 slots.
  void TakeSlots(size_t count) {
    if (count > slotBudget_) in_.Fail("the objects claim more slots than the stream can describe");
    slotBudget_ -= count;
  }

  // Used for null runs in arrays only; members covered by a null run were already paid for through
  // TakeSlots in ReadClassMembers.
  void TakeNullRun(size_t count) {
    if (count > nullRunBudget_) in_.Fail("the objects claim more slots than the stream can describe");
    nullRunBudget_ -= count;
  }

  // Adds a finished object and notes which index its stream id got. Callers register after reading
  // the contents, so nested objects have lower indices than their owner. Repeated ids are not
  // noticed here but in IndexIds, once all are known.
  template <typename T>
  void Register(int32_t id, T&& object) {
    if (id == 0) in_.Fail("an object with id 0");
    ids_.emplace_back(id, doc_.Add(std::forward<T>(object)));
  }

  // Reads the record of an object whose type byte was read; gives its id.
  int32_t ReadObject(uint8_t type, int depth) {
    // Top-level objects have depth 0 and each object written inside another adds one, so 32 passes
    // and 33 fails. The limit bounds the recursion through ReadValue, and with it the stack.
    if (depth > kMaxDepth) in_.Fail("objects nested more than " + std::to_string(kMaxDepth) + " deep");
    switch (static_cast<RecordType>(type)) {
      case RecordType::ClassWithId: return ReadClassWithId(depth);
      case RecordType::BinaryObjectString: {
        const int32_t id = in_.I32("a string id");
        Register(id, StringObject{in_.String("a string")});
        return id;
      }
      case RecordType::BinaryArray:
      case RecordType::ArraySinglePrimitive:
      case RecordType::ArraySingleObject:
      case RecordType::ArraySingleString: return ReadArray(static_cast<RecordType>(type), depth);
      default: return ReadClass(static_cast<RecordType>(type), depth);
    }
  }

  // Null must not get through here: Metadata::inlined uses it to say that a member is not written
  // inline.
  PrimitiveType ReadPrimitiveType() {
    const uint8_t code = in_.U8("a primitive type");
    const auto type = static_cast<PrimitiveType>(code);
    if (!IsValuePrimitive(type)) in_.Fail("primitive type " + std::to_string(code) + " is not a value type");
    return type;
  }

  // Reads what follows a binary type in the stream: a primitive code, a class name, a class name
  // with library id, or nothing at all.
  MemberType ReadTypeInfo(BinaryType binary) {
    switch (binary) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray: return {binary, ReadPrimitiveType(), {}, -1};
      case BinaryType::SystemClass: return MemberType::SystemClass(in_.String("a system class name"));
      case BinaryType::Class: {
        // The name comes first in the stream. Reading it in a statement of its own fixes that
        // order, which two reads among the arguments of one call would leave open.
        std::string name = in_.String("a class name");
        return MemberType::Class(std::move(name), LibraryIndex(in_.I32("a library id")));
      }
      case BinaryType::String:
      case BinaryType::Object:
      case BinaryType::ObjectArray:
      case BinaryType::StringArray: return {binary, PrimitiveType::Null, {}, -1};
    }
    in_.Fail("unknown binary type " + std::to_string(static_cast<int>(binary)));
  }

  BinaryType ReadBinaryType() {
    const uint8_t code = in_.U8("a binary type");
    // Testing the upper end is enough because the codes run without gaps from 0 up to
    // PrimitiveArray.
    if (code > static_cast<uint8_t>(BinaryType::PrimitiveArray)) in_.Fail("unknown binary type " + std::to_string(code));
    return static_cast<BinaryType>(code);
  }

  // Reads a record that carries its class's metadata along with one object of that class. The
  // object's id doubles as the metadata id by which later ClassWithId records find the class. The
  // metadata is stored before the members are read, so objects nested in them can already refer to
  // it.
  int32_t ReadClass(RecordType type, int depth) {
    auto info = std::make_shared<ClassInfo>();
    const int32_t id = in_.I32("an object id");
    info->name = in_.String("a class name");
    const int32_t count = in_.I32("a member count");
    // Each member takes at least one byte of name.
    if (count < 0 || static_cast<size_t>(count) > in_.Remaining())
      in_.Fail("class " + info->name + " claims " + std::to_string(count) + " members");
    // The count is no larger than the number of bytes left, which keeps this reservation in
    // proportion to the input.
    info->memberNames.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) info->memberNames.push_back(in_.String("a member name"));
    info->typed = type == RecordType::ClassWithMembersAndTypes || type == RecordType::SystemClassWithMembersAndTypes;
    if (info->typed) {
      // The stream lists the binary types of all members first and their extra data after that,
      // hence two loops. For an Int32 and a String member it holds two binary types, then the
      // primitive code of the Int32.
      std::vector<BinaryType> binaries(static_cast<size_t>(count));
      for (BinaryType& binary : binaries) binary = ReadBinaryType();
      info->memberTypes.reserve(binaries.size());
      for (BinaryType binary : binaries) info->memberTypes.push_back(ReadTypeInfo(binary));
    }
    if (type == RecordType::ClassWithMembers || type == RecordType::ClassWithMembersAndTypes)
      info->library = LibraryIndex(in_.I32("a library id"));
    // The raw pointer is taken before AddClass receives the shared one, and it stays valid because
    // the ClassInfo itself does not move.
    Metadata metadata{info.get(), {}};
    // Which members are primitives written inline, so that each object of the class reads quickly.
    metadata.inlined.reserve(info->memberNames.size());
    for (size_t i = 0; i < info->memberNames.size(); ++i) {
      // Without member types nothing is known to be inline, so each entry is Null and each value
      // is read as a record.
      const bool raw = info->typed && info->memberTypes[i].binary == BinaryType::Primitive;
      metadata.inlined.push_back(raw ? info->memberTypes[i].primitive : PrimitiveType::Null);
    }
    doc_.AddClass(std::move(info));
    // References to entries of an unordered_map survive its growth. Both place->second and
    // lastMetadata_ rely on that, because nested objects may add classes while these members are
    // being read.
    const auto [place, added] = metadata_.emplace(id, std::move(metadata));
    if (!added) in_.Fail("object id " + std::to_string(id) + " appears twice");
    return ReadClassMembers(id, place->second, depth);
  }

  int32_t ReadClassWithId(int depth) {
    const int32_t id = in_.I32("an object id");
    const int32_t metadataId = in_.I32("a metadata id");
    // Objects of one class come in runs: look up only when the class changes.
    if (metadataId != lastMetadata_.first || !lastMetadata_.second) {
      // The cache starts as id 0 with a null pointer; testing the pointer as well keeps a first
      // metadata id of 0 from passing as already found.
      const auto found = metadata_.find(metadataId);
      if (found == metadata_.end())
        in_.Fail("ClassWithId refers to metadata " + std::to_string(metadataId) + " that no earlier record carries");
      lastMetadata_ = {metadataId, &found->second};
    }
    return ReadClassMembers(id, *lastMetadata_.second, depth);
  }

  // Fills one slot per member, raw primitives directly and the others from records. With members
  // Int32, String, String, Int32, the first is read raw; at index 1 the room is 2, so a null run
  // of 2 moves on to index 3, which is raw again.
  int32_t ReadClassMembers(int32_t id, const Metadata& metadata, int depth) {
    const ClassInfo* info = metadata.info;
    const size_t count = info->memberNames.size();
    // Taken before the resize, so memory is claimed only within the budget. One small record can
    // otherwise repeat a class with very many members.
    TakeSlots(count);
    Values values = doc_.MakeValues();
    // Leaves each slot null, as ReadValue needs: for nulls it writes nothing and only tells how
    // many slots to pass over.
    values.resize(count);
    for (size_t member = 0; member < count;) {
      if (const PrimitiveType raw = metadata.inlined[member]; raw != PrimitiveType::Null) {
        values[member++] = ReadPrimitive(raw);
        continue;
      }
      // A run of nulls may stand for the members up to the next primitive written inline.
      size_t room = 1;
      while (member + room < count && metadata.inlined[member + room] == PrimitiveType::Null) ++room;
      // A run of 0 leaves member where it is, and another record is read for the same slot. Each
      // round uses up input, so the loop still ends.
      member += ReadValue(values[member], room, "the members it may stand for", depth);
    }
    // Reading the members may have added nested objects and made doc_.objects reallocate; the
    // values were kept in a local until now and are not affected.
    Register(id, ClassObject{info, std::move(values)});
    return id;
  }

  // Brings four kinds of array record into one form. BinaryArray spells out shape, rank and
  // element type, while the other three imply a single dimension and, except for primitives, the
  // element type.
  int32_t ReadArray(RecordType type, int depth) {
    const int32_t id = in_.I32("an array id");
    MemberType element;
    int32_t length = 0;
    if (type == RecordType::BinaryArray) {
      const uint8_t shape = in_.U8("an array shape");
      if (shape > static_cast<uint8_t>(BinaryArrayType::RectangularOffset))
        in_.Fail("unknown array shape " + std::to_string(shape));
      const int32_t rank = in_.I32("an array rank");
      if (rank != 1) in_.Fail("arrays of rank " + std::to_string(rank) + " are not supported");
      length = in_.I32("an array length");
      const auto arrayShape = static_cast<BinaryArrayType>(shape);
      // These shapes carry a lower bound, a single one since the rank is 1. It has to be read to
      // reach the element type, but it is not kept: items are counted from 0.
      if (arrayShape == BinaryArrayType::SingleOffset || arrayShape == BinaryArrayType::JaggedOffset ||
          arrayShape == BinaryArrayType::RectangularOffset)
        in_.I32("an array lower bound");
      element = ReadTypeInfo(ReadBinaryType());
    } else {
      length = in_.I32("an array length");
      // An ArraySingleObject matches neither test and keeps the default element type, which is
      // Object.
      if (type == RecordType::ArraySinglePrimitive) element = MemberType::Primitive(ReadPrimitiveType());
      if (type == RecordType::ArraySingleString) element = MemberType::String();
    }
    if (length < 0) in_.Fail("an array of negative length " + std::to_string(length));
    ArrayObject array{std::move(element), doc_.MakeValues()};
    const auto count = static_cast<size_t>(length);
    if (array.element.binary == BinaryType::Primitive) {
      // Dividing the bytes left avoids an overflow that multiplying the count could cause: with 40
      // bytes left, at most 10 Int32 items pass. A size below 1 is counted as one byte, which also
      // rules out a division by zero.
      const int size = FixedSize(array.element.primitive);
      if (count > in_.Remaining() / static_cast<size_t>(std::max(size, 1)))
        in_.Fail("an array of " + std::to_string(length) + " primitives is longer than the stream");
      array.items.resize(count);
      for (Value& item : array.items) item = ReadPrimitive(array.element.primitive);
    } else {
      // The slots are taken as the records describe them: null runs by what they stand for,
      // every other record as one slot of the stream.
      if (count > slotBudget_ + nullRunBudget_) in_.Fail("the objects claim more slots than the stream can describe");
      // The length is only a claim so far, so no more is reserved than the bytes left could
      // describe one by one. Null runs beyond that make the list grow when they are read.
      array.items.reserve(std::min(count, in_.Remaining()));
      while (array.items.size() < count) {
        // A fresh value each round gives ReadValue the null slot it expects. After a run it goes
        // unused, and the resize supplies the nulls.
        Value item;
        bool run = false;
        // The room is what the array still lacks: with 3 of 10 items read, a run may cover 7 at
        // most, so the list ends exactly at count.
        const size_t slots = ReadValue(item, count - array.items.size(), "the end of its array", depth, &run);
        if (run) {
          TakeNullRun(slots);
          array.items.resize(array.items.size() + slots);
        } else {
          TakeSlots(1);
          array.items.push_back(item);
        }
      }
    }
    Register(id, std::move(array));
    return id;
  }

  // Stores the value as raw bits. An Int32 goes through uint32_t first, so -1 becomes 0xFFFFFFFF
  // and is not sign-extended to 64 bits.
  Value ReadPrimitive(PrimitiveType type) {
    // The members of the saved game's classes, read once per card.
    if (type == PrimitiveType::Int32) return Value::Primitive(type, static_cast<uint32_t>(in_.I32("an Int32")));
    switch (type) {
      case PrimitiveType::Boolean: return Value::Boolean(in_.U8("a Boolean") != 0);
      case PrimitiveType::Char: {
        const uint8_t lead = in_.U8("a Char");
        const int length = utf8::SequenceLength(lead);
        // Must come before the subtraction below, where a length of 0 would become a huge byte
        // count.
        if (length == 0) in_.Fail("a Char is not valid UTF-8");
        std::string sequence(1, static_cast<char>(lead));
        // The lead byte has told the length: for the bytes C3 A9 it is 2, so one more byte is read
        // and the code is 0xE9.
        const std::span<const uint8_t> rest = in_.Bytes(static_cast<size_t>(length - 1), "a Char");
        sequence.append(rest.begin(), rest.end());
        const int32_t code = utf8::Decode(sequence);
        if (code < 0) in_.Fail("a Char is not valid UTF-8");
        return Value::Primitive(PrimitiveType::Char, static_cast<uint64_t>(code));
      }
      // Decimals are written as text; the value holds only the index of that text in
      // doc_.decimals.
      case PrimitiveType::Decimal: return doc_.AddDecimal(in_.String("a Decimal"));
      default: return Value::Primitive(type, in_.Fixed(FixedSize(type), "a primitive value"));
    }
  }

  // Reads one member or element record into slot, which is null: gives the number of slots it
  // stands for, one, or a run of nulls of at most room (a run of none gives 0); run, when given,
  // tells which.
  size_t ReadValue(Value& slot, size_t room, const char* bound, int depth, bool* run = nullptr) {
    // A library may be declared just before the value that needs it. Such a record fills no slot,
    // so the loop goes on to the next one.
    for (;;) {
      const uint8_t type = in_.U8("a member record");
      switch (static_cast<RecordType>(type)) {
        case RecordType::BinaryLibrary: ReadLibrary(); continue;
        case RecordType::ObjectNull: return 1;
        case RecordType::ObjectNullMultiple256:
          if (run) *run = true;
          // A count of 0 is let through in this short form, whereas the 32-bit form below refuses
          // it.
          return Nulls(in_.U8("a null count"), room, bound);
        case RecordType::ObjectNullMultiple: {
          if (run) *run = true;
          const int32_t count = in_.I32("a null count");
          if (count <= 0) in_.Fail("a null run of " + std::to_string(count));
          return Nulls(static_cast<uint32_t>(count), room, bound);
        }
        case RecordType::MemberReference: slot = StreamReference(in_.I32("a reference id")); return 1;
        case RecordType::MemberPrimitiveTyped: slot = ReadPrimitive(ReadPrimitiveType()); return 1;
        default: {
          if (!IsObjectRecord(type)) in_.Fail("a " + RecordName(type) + " record where a member value belongs");
          // The nested object joins doc_.objects like a top-level one, and the slot gets a
          // reference by id, just as a MemberReference record would give.
          const int32_t id = ReadObject(type, depth + 1);
          slot = StreamReference(id);
          return 1;
        }
      }
    }
  }

  // Checks the count only; moving past the slots or adding them is left to the callers.
  size_t Nulls(uint32_t count, size_t room, const char* bound) {
    if (count > room) in_.Fail(std::string("a null run runs past ") + bound);
    return count;
  }

  // Until Resolve, a reference holds the stream's id of its target.
  static Value StreamReference(int32_t id) { return Value::Reference(static_cast<uint32_t>(id)); }

  // Changes the meaning of each reference from stream id to object index. It must run once only,
  // since a second run would take the indices for ids.
  void Resolve(int32_t rootId) {
    IndexIds();
    // The casts undo StreamReference: an id of -3 was stored as 0xFFFFFFFD and becomes -3 again
    // before the lookup.
    auto resolve = [&](Values& values) {
      for (Value& value : values)
        if (value.kind == Value::Kind::Reference) value.bits = IndexOf(static_cast<int32_t>(static_cast<uint32_t>(value.bits)));
    };
    // Strings hold no references, so only class members and array items are gone through.
    for (Object& object : doc_.objects) {
      if (auto* instance = std::get_if<ClassObject>(&object)) resolve(instance->members);
      if (auto* array = std::get_if<ArrayObject>(&object)) resolve(array->items);
    }
    // A stream without objects fails here at the latest, because no id can match the root's.
    doc_.root = IndexOf(rootId);
  }

  // Thrown without a byte offset, as the cursor already stands at the end of the stream when ids
  // are looked up.
  [[noreturn]] static void Missing(int32_t id) {
    throw ReadError{"a reference to object " + std::to_string(id) + ", which the stream does not hold"};
  }
  [[noreturn]] static void Twice(int32_t id) { throw ReadError{"object id " + std::to_string(id) + " appears twice"}; }

  // Marks ids within the table's range that belong to no object; no real index reaches this value.
  static constexpr size_t kNone = SIZE_MAX;

  // Maps stream ids to object indices: a table when the ids are dense, as writers make them,
  // else the ids sorted.
  void IndexIds() {
    // Kept in 64 bits because the distance between the lowest and highest ids can be 4294967295,
    // too much for an int32_t.
    int64_t high = INT32_MIN;
    low_ = INT32_MAX;
    for (const auto& [id, index] : ids_) {
      low_ = std::min<int64_t>(low_, id);
      high = std::max<int64_t>(high, id);
    }
    // With 100 ids the table is used for a distance below 1424. A few ids lying far apart would
    // need a table out of proportion to the input, so they are sorted instead.
    if (!ids_.empty() && static_cast<uint64_t>(high - low_) < 4 * ids_.size() + 1024) {
      // Both ends count: ids 5 to 9 lie 4 apart but need 5 entries.
      table_.assign(static_cast<size_t>(high - low_ + 1), kNone);
      for (const auto& [id, index] : ids_) {
        size_t& slot = table_[static_cast<size_t>(id - low_)];
        if (slot != kNone) Twice(id);
        slot = index;
      }
      return;
    }
    // Sorting puts equal ids side by side for the check below and gives IndexOf the order its
    // binary search depends on.
    std::sort(ids_.begin(), ids_.end());
    for (size_t i = 1; i < ids_.size(); ++i)
      if (ids_[i].first == ids_[i - 1].first) Twice(ids_[i].first);
  }

  size_t IndexOf(int32_t id) const {
    // An empty table means that the sorted list is in use, or that there are no ids, in which case
    // the search finds nothing and Missing throws.
    if (!table_.empty()) {
      // Computed in 64 bits, as low_ is, so an id far outside the range gives a negative or large
      // value without overflow.
      const int64_t at = id - low_;
      if (at < 0 || static_cast<size_t>(at) >= table_.size() || table_[static_cast<size_t>(at)] == kNone) Missing(id);
      return table_[static_cast<size_t>(at)];
    }
    // Index 0 is the smallest second half a pair can have, so the search stops at the pair with
    // this id if there is one.
    const auto found = std::lower_bound(ids_.begin(), ids_.end(), std::pair<int32_t, size_t>(id, 0));
    if (found == ids_.end() || found->first != id) Missing(id);
    return found->second;
  }

  ByteReader in_;
  Document doc_;
  size_t slotBudget_;
  size_t nullRunBudget_ = kNullRunSlots;
  // Pairs of stream id and object index, in order of registration unless IndexIds sorts them.
  std::vector<std::pair<int32_t, size_t>> ids_;
  std::vector<size_t> table_;  // by id - low_, when the ids are dense
  int64_t low_ = 0;
  // By the id of the object whose record carried the metadata.
  std::unordered_map<int32_t, Metadata> metadata_;
  std::pair<int32_t, const Metadata*> lastMetadata_{0, nullptr};
  std::unordered_map<int32_t, int32_t> libraries_;
};

}  // namespace

// On failure gives nothing and sets error; on success error keeps what it held. Only ReadError is
// caught, so an exception such as std::bad_alloc goes on to the caller.
std::optional<Document> ReadDocument(std::span<const uint8_t> bytes, std::string& error) {
  try {
    return StreamReader(bytes).Read();
  } catch (const ReadError& failure) {
    error = failure.message;
    return std::nullopt;
  }
}

}  // namespace nrbf
