/*
 * Checks the binary reader and writer against each other and against hand-built streams. Round
 * trips build a Document in memory, write it, read it back and compare both sides as text from
 * Dump, because object indices may differ after reading. Where exact bytes or foreign records
 * matter, StreamBuilder spells out the stream record by record and the test inspects the resulting
 * objects or bytes. The refusal tests take the opposite path: they expect a throw from the writer,
 * or no document and a telling error string from the reader.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "StreamBuilder.h"
#include "nrbf/Reader.h"
#include "nrbf/Writer.h"

using namespace nrbf;

namespace {

// The graph reachable from the root as text, objects numbered in the order they are first met,
// so that two documents compare whatever their object indices.
std::string Dump(const Document& doc) {
  // Maps an object index to its printed number. The root is seeded as 0 so that a member pointing
  // back to it prints as #0 instead of queueing it again.
  std::map<size_t, size_t> number{{doc.root, 0}};
  // Serves as both the numbering in reverse and the work list: the position of an index here is
  // its printed number.
  std::vector<size_t> order{doc.root};
  std::string out;
  auto value = [&](const Value& v) {
    if (v.kind == Value::Kind::Null) return std::string("null");
    if (v.kind == Value::Kind::Primitive)
      return "p" + std::to_string(static_cast<int>(v.type)) + ":" +
             (v.type == PrimitiveType::Decimal ? doc.decimals.at(v.bits) : std::to_string(v.bits));
    // The candidate number is the current length of the order list, which is the position the push
    // below gives the object. When the index is already known, nothing is inserted and the old
    // number is printed, so shared objects show as the same number.
    const auto [place, added] = number.try_emplace(v.bits, order.size());
    if (added) order.push_back(v.bits);
    return "#" + std::to_string(place->second);
  };
  auto type = [&](const MemberType& t) {
    // A negative library index means the type names no library. Otherwise the library's name is
    // printed, not its index, so the order of the library table doesn't affect the comparison.
    const std::string library = t.library >= 0 ? "@" + doc.libraries.at(static_cast<size_t>(t.library)) : "";
    return std::to_string(static_cast<int>(t.binary)) + "/" + std::to_string(static_cast<int>(t.primitive)) + "/" +
           t.className + library;
  };
  // The list grows while it is walked, since printing a reference may append its target. That is
  // why the loop uses an index and rereads the size: a push can reallocate the vector. Cycles
  // still end, because an object is queued only once.
  for (size_t i = 0; i < order.size(); ++i) {
    out += "#" + std::to_string(i) + " ";
    const Object& object = doc.objects.at(order[i]);
    if (const auto* s = std::get_if<StringObject>(&object)) out += "string " + s->text;
    if (const auto* a = std::get_if<ArrayObject>(&object)) {
      out += "array " + type(a->element) + " [";
      for (const Value& v : a->items) out += value(v) + " ";
      out += "]";
    }
    if (const auto* c = std::get_if<ClassObject>(&object)) {
      const ClassInfo& info = *c->info;
      out += "class " + info.name;
      if (!info.IsSystem()) out += "@" + doc.libraries.at(static_cast<size_t>(info.library));
      for (size_t m = 0; m < info.memberNames.size(); ++m) {
        out += " " + info.memberNames[m];
        // An untyped class has no entries in its type list, so indexing it without this check
        // would run out of bounds.
        if (info.typed) out.append(":").append(type(info.memberTypes[m]));
        out.append("=").append(value(c->members[m]));
      }
    }
    out += "\n";
  }
  return out;
}

// Passing no types makes the class untyped, which also applies to a class without members. When
// types are given, they must run parallel to the member names.
std::shared_ptr<ClassInfo> Info(std::string name, int32_t library, std::vector<std::string> members,
                                std::vector<MemberType> types) {
  auto info = std::make_shared<ClassInfo>();
  info->name = std::move(name);
  info->library = library;
  info->memberNames = std::move(members);
  // Has to be read before the types are moved out on the next line.
  info->typed = !types.empty();
  info->memberTypes = std::move(types);
  return info;
}

Value P(PrimitiveType type, uint64_t bits) { return Value::Primitive(type, bits); }

// Each primitive type appears twice, once as a typed member and once in an Object member, so both
// encodings are exercised. The root also holds strings, arrays of several kinds, an untyped class
// and a reference to itself.
TEST(NrbfDocument, WritesAndReadsBackEveryPrimitiveTypeAndArrayKind) {
  Document doc;
  doc.libraries = {"Samples, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null", "Пример"};
  // Many values sit at the edge of their type: the high bit set for the signed integers, all bits
  // set for the unsigned ones, and a Char outside the basic plane, held as one code point.
  const std::vector<std::pair<PrimitiveType, Value>> primitives = {
      {PrimitiveType::Boolean, Value::Boolean(true)},
      {PrimitiveType::Byte, P(PrimitiveType::Byte, 0xFE)},
      {PrimitiveType::Char, P(PrimitiveType::Char, 0x1F0A1)},
      {PrimitiveType::Decimal, doc.AddDecimal("-79228162514264337593543950335")},
      {PrimitiveType::Double, P(PrimitiveType::Double, 0x400921FB54442D18)},
      {PrimitiveType::Int16, P(PrimitiveType::Int16, 0x8001)},
      {PrimitiveType::Int32, Value::Int32(-2)},
      {PrimitiveType::Int64, P(PrimitiveType::Int64, 0x8000000000000001)},
      {PrimitiveType::SByte, P(PrimitiveType::SByte, 0x80)},
      {PrimitiveType::Single, Value::Single(-0.5f)},
      {PrimitiveType::TimeSpan, P(PrimitiveType::TimeSpan, 123456789)},
      {PrimitiveType::DateTime, P(PrimitiveType::DateTime, 0x48D1234567890123)},
      {PrimitiveType::UInt16, P(PrimitiveType::UInt16, 0xFFFF)},
      {PrimitiveType::UInt32, P(PrimitiveType::UInt32, 0xFFFFFFFF)},
      {PrimitiveType::UInt64, P(PrimitiveType::UInt64, 0xFFFFFFFFFFFFFFFF)},
  };
  std::vector<std::string> names;
  std::vector<MemberType> types;
  Values values;
  for (const auto& [type, value] : primitives) {
    names.push_back("inline" + std::to_string(static_cast<int>(type)));
    types.push_back(MemberType::Primitive(type));
    values.push_back(value);
    names.push_back("boxed" + std::to_string(static_cast<int>(type)));  // in its own record
    types.push_back(MemberType::Object());
    values.push_back(value);
  }
  // The text is 20000 + 2 = 20002 bytes in UTF-8. A length byte carries 7 bits, so two of them
  // reach only 16383 and a third is needed.
  const size_t longText = doc.Add(StringObject{std::string(20000, 'x') + "ж"});  // three length bytes
  const size_t word = doc.Add(StringObject{"слово"});
  const size_t numbers = doc.Add(ArrayObject{MemberType::Primitive(PrimitiveType::Int32), {Value::Int32(1), Value::Int32(-1)}});
  // Two adjacent nulls sit between references to the same string, so this covers a short null run
  // as well as a string that is met again after it was written.
  const size_t words = doc.Add(ArrayObject{MemberType::String(), {Value::Reference(word), Value::Null(), Value::Null(),
                                                                  Value::Reference(word), Value::Reference(longText)}});
  // With no types given, the values in the stream must describe themselves. Both objects below
  // share this one class, so its second use has metadata to refer back to.
  const ClassInfo* untypedInfo = doc.AddClass(Info("Loose", 1, {"a", "b"}, {}));
  const size_t loose = doc.Add(ClassObject{untypedInfo, {Value::Int32(5), Value::Reference(word)}});
  const size_t loose2 = doc.Add(ClassObject{untypedInfo, {Value::Null(), Value::Null()}});
  // The untouched slots form gaps of 299 and 298, each more than a one-byte run count can express.
  Values things(600);
  things[0] = Value::Reference(loose);
  things[300] = Value::Int32(9);
  things[599] = Value::Reference(loose2);
  const size_t objects = doc.Add(ArrayObject{MemberType::Object(), things});
  const size_t looseArray = doc.Add(ArrayObject{MemberType::Class("Loose", 1), {Value::Reference(loose2), Value::Null()}});
  // Pairs each target with the declared type its member needs. The index 0 for the self reference
  // is only a placeholder, as the root has no index until it is added.
  for (auto [name, target, type] : {std::tuple{"text", longText, MemberType::String()},
                                    std::tuple{"numbers", numbers, MemberType{BinaryType::PrimitiveArray, PrimitiveType::Int32, {}, -1}},
                                    std::tuple{"words", words, MemberType{BinaryType::StringArray, PrimitiveType::Null, {}, -1}},
                                    std::tuple{"things", objects, MemberType{BinaryType::ObjectArray, PrimitiveType::Null, {}, -1}},
                                    std::tuple{"looseOnes", looseArray, MemberType::SystemClass("Loose[]")},
                                    std::tuple{"self", size_t{0}, MemberType::Class("Sample", 0)}}) {
    names.push_back(name);
    types.push_back(type);
    values.push_back(Value::Reference(target));
  }
  names.push_back("nothing");
  types.push_back(MemberType::String());
  values.push_back(Value::Null());
  doc.root = doc.Add(ClassObject{doc.AddClass(Info("Sample", 0, names, types)), values});
  // The last member is the null one, so the self reference is second from the end. The object
  // holds its own copy of the values, which is why the patch goes through the document and not the
  // local vector.
  std::get<ClassObject>(doc.objects[doc.root]).members[values.size() - 2] = Value::Reference(doc.root);

  std::string error;
  const std::optional<Document> read = ReadDocument(WriteDocument(doc), error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(Dump(*read), Dump(doc));
}

// Three documents are tried in turn, each with a single contradiction. The first stores a Single
// in a member declared as Int32.
TEST(NrbfDocument, WriterRefusesADocumentThatContradictsItself) {
  Document doc;
  doc.root = doc.Add(ClassObject{doc.AddClass(Info("S", -1, {"n"}, {MemberType::Primitive(PrimitiveType::Int32)})),
                                 {Value::Single(1.0f)}});
  EXPECT_THROW(WriteDocument(doc), std::invalid_argument);
  // Replacing the object in place keeps the root index valid. The document holds one object, so a
  // reference to index 7 has no target.
  doc.objects[0] = ClassObject{doc.AddClass(Info("S", -1, {"n"}, {MemberType::Object()})), {Value::Reference(7)}};
  EXPECT_THROW(WriteDocument(doc), std::invalid_argument);
  // Elements of a primitive array are written as bare values, which leaves no way to express a
  // null.
  doc.objects[0] = ArrayObject{MemberType::Primitive(PrimitiveType::Byte), {Value::Null()}};
  EXPECT_THROW(WriteDocument(doc), std::invalid_argument);
}

// A stock writer draws an id each time it looks an object up, unless it looked up the same object
// just before; strings are written where first met.
TEST(NrbfDocument, WriterNumbersObjectsAsAStockWriterDoes) {
  Document doc;
  const size_t a = doc.Add(StringObject{"a"}), b = doc.Add(StringObject{"b"}), c = doc.Add(StringObject{"c"});
  const ClassInfo* info = doc.AddClass(Info("R", -1, {"m1", "m2", "m3", "m4", "m5"}, {}));
  doc.root = doc.Add(ClassObject{info, {Value::Reference(a), Value::Reference(a), Value::Reference(b),
                                        Value::Reference(a), Value::Reference(c)}});
  // The root takes id 1 and the first lookup of a takes 2. The second follows directly, so it
  // draws nothing, and b takes 3. Looking up a again draws 4, but the object keeps its id 2, so 4
  // goes unused and c gets 5.
  StreamBuilder expected;
  expected.Header(1).U8(2).I32(1).Str("R").I32(5).Str("m1").Str("m2").Str("m3").Str("m4").Str("m5");
  expected.U8(6).I32(2).Str("a").Ref(2).U8(6).I32(3).Str("b").Ref(2).U8(6).I32(5).Str("c").End();
  EXPECT_EQ(WriteDocument(doc), expected.bytes);
}

// Records our writer never makes: an inline value-type object with a negative id, a library
// declared between array elements, an array with a lower bound, a reference back to the root.
TEST(NrbfReader, ReadsRecordsOtherWritersUse) {
  StreamBuilder s;
  s.Header(1).Library(5, "Lib");
  s.U8(5).I32(1).Str("Outer").I32(4).Str("point").Str("letter").Str("amount").Str("list");
  // The four type bytes match the names in order: a class, two primitives and an object. The
  // details follow in the same order, skipping the object as it needs none: the class name with
  // its library id, then the primitive types Char and Decimal.
  s.Raw({4, 0, 0, 2}).Str("Point").I32(5).Raw({3, 5});
  s.I32(5);
  // The value for the first member is a whole class record in place. It declares two Int32
  // members, names library 5 and ends with their values, 3 and 4.
  s.U8(5).I32(-3).Str("Point").I32(2).Str("x").Str("y").Raw({0, 0, 8, 8}).I32(5).I32(3).I32(4);
  // The two bytes are one Char in UTF-8: 0xD0 gives 0x10 and 0x96 gives 0x16, so the code point is
  // 0x10 * 64 + 0x16 = 0x416. A Decimal travels as text. The closing reference points forward to
  // the array, which comes later.
  s.Raw({0xD0, 0x96}).Str("12.50").Ref(2);
  // The array has rank 1, length 3 and lower bound 5. Its element type names library 9, while the
  // first element's own record names library 12.
  s.Library(9, "Other").U8(7).I32(2).U8(3).I32(1).I32(3).I32(5).U8(4).Str("Tag").I32(9);
  s.Library(12, "Late").U8(3).I32(4).Str("Tag").I32(0).I32(12);
  s.Ref(1).Null();
  s.End();

  std::string error;
  const std::optional<Document> doc = ReadDocument(s.bytes, error);
  ASSERT_TRUE(doc) << error;
  const auto& outer = std::get<ClassObject>(doc->objects[doc->root]);
  const auto* point = doc->Target<ClassObject>(*outer.Member("point"));
  ASSERT_TRUE(point);
  EXPECT_EQ(point->info->name, "Point");
  EXPECT_EQ(point->Member("y")->AsInt32(), 4);
  EXPECT_EQ(outer.Member("letter")->bits, 0x416u);
  EXPECT_EQ(doc->decimals.at(outer.Member("amount")->bits), "12.50");
  const auto* list = doc->Target<ArrayObject>(*outer.Member("list"));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->items.size(), 3u);
  const auto* tag = doc->Target<ClassObject>(list->items[0]);
  ASSERT_TRUE(tag);
  EXPECT_EQ(doc->libraries.at(static_cast<size_t>(tag->info->library)), "Late");
  // A reference that closes the cycle must resolve to the root's index in the document, not to its
  // id 1 in the stream.
  EXPECT_EQ(list->items[1].AsReference(), doc->root);
  EXPECT_TRUE(list->items[2].IsNull());
}

// Lists that once held many items keep their capacity: a few bytes of null runs stand for
// thousands of slots, more in all than the stream has bytes.
TEST(NrbfReader, ReadsNullRunsByTheSlotsTheyDescribe) {
  constexpr int kArrays = 24, kLength = 1024;
  StreamBuilder s;
  s.Header(1).U8(16).I32(1).I32(kArrays);
  for (int a = 0; a < kArrays; ++a) {
    // The root holds id 1, so each inner array takes an even id and its string the odd one after
    // it: 2 and 3, then 4 and 5.
    const int32_t id = 2 + 2 * a;
    // One string and a run of 1023 nulls fill the 1024 slots exactly.
    s.U8(16).I32(id).I32(kLength).U8(6).I32(id + 1).Str("x").U8(14).I32(kLength - 1);
  }
  s.End();
  // Guards the premise of the test: there are 24 * 1024 = 24576 slots, while an inner array takes
  // about 21 bytes of stream.
  ASSERT_LT(s.bytes.size() + 4096, static_cast<size_t>(kArrays * kLength));

  std::string error;
  const std::optional<Document> doc = ReadDocument(s.bytes, error);
  ASSERT_TRUE(doc) << error;
  const auto& root = std::get<ArrayObject>(doc->objects[doc->root]);
  ASSERT_EQ(root.items.size(), static_cast<size_t>(kArrays));
  for (const Value& item : root.items) {
    const auto* list = doc->Target<ArrayObject>(item);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->items.size(), static_cast<size_t>(kLength));
    EXPECT_TRUE(doc->Target<StringObject>(list->items[0]));
    EXPECT_TRUE(std::all_of(list->items.begin() + 1, list->items.end(), [](const Value& v) { return v.IsNull(); }));
  }
  // Writing the result and reading it again shows that the writer's own form of these runs is
  // accepted too.
  const std::optional<Document> again = ReadDocument(WriteDocument(*doc), error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(Dump(*again), Dump(*doc));
}

// Null runs of 400,000 slots each; two of them fit what a stream may describe, three do not.
void NullRuns(StreamBuilder& s, int runs) {
  s.Header(1).U8(16).I32(1).I32(runs);
  for (int r = 0; r < runs; ++r) s.U8(16).I32(2 + r).I32(400000).U8(14).I32(400000);
  s.End();
}

// One bad stream: the name labels a failure, build writes into an empty builder, and reason is a
// fragment the error must contain, not the full message.
struct Malformed {
  const char* name;
  std::function<void(StreamBuilder&)> build;
  const char* reason;
};

// Builds a chain of exactly depth objects. The first record defines a class with one Object
// member; each later one reuses that metadata through id 1 and sits inside the previous object's
// member. The final null ends the innermost object.
void Nest(StreamBuilder& s, int depth) {
  s.Header(1).U8(4).I32(1).Str("N").I32(1).Str("n").U8(2);
  for (int i = 2; i <= depth; ++i) s.U8(1).I32(i).I32(1);
  s.Null().End();
}

TEST(NrbfReader, RefusesMalformedStreamsWithAReason) {
  // In the string cases, the fifth length byte supplies the bits from 28 up: 0x07 gives
  // 0x7FFFFFFF, a legal length that outruns the stream, while 0x0F gives 0xFFFFFFFF, too big for
  // 31 bits. In the case of the null run over a primitive, member a is an Object and b an Int32,
  // so a run of two starting at a would swallow a value that must be present as bytes.
  const Malformed cases[] = {
      {"empty input", [](StreamBuilder&) {}, "the stream ends inside the stream header"},
      {"no stream header", [](StreamBuilder& s) { s.U8(5).I32(1); }, "does not start with a stream header"},
      {"another format version", [](StreamBuilder& s) { s.U8(0).I32(1).I32(-1).I32(2).I32(0); }, "version 2.0"},
      {"an unknown record type", [](StreamBuilder& s) { s.Header(1).U8(0x13); }, "unknown (19) record"},
      {"a method call", [](StreamBuilder& s) { s.Header(1).U8(21); }, "a MethodCall record"},
      {"a null where an object belongs", [](StreamBuilder& s) { s.Header(1).Null(); }, "ObjectNull record where an object"},
      {"a header in a member", [](StreamBuilder& s) { s.Header(1).U8(16).I32(1).I32(1).U8(0); }, "SerializedStreamHeader record where a member"},
      {"a huge member count", [](StreamBuilder& s) { s.Header(1).U8(4).I32(1).Str("X").I32(0x7FFFFFFF); }, "claims 2147483647 members"},
      {"a negative member count", [](StreamBuilder& s) { s.Header(1).U8(4).I32(1).Str("X").I32(-1); }, "claims -1 members"},
      {"an unknown binary type", [](StreamBuilder& s) { s.Header(1).U8(4).I32(1).Str("X").I32(1).Str("a").U8(8); }, "binary type 8"},
      {"a huge object array", [](StreamBuilder& s) { s.Header(1).U8(16).I32(1).I32(0x7FFFFFFF); }, "more slots"},
      {"a negative array length", [](StreamBuilder& s) { s.Header(1).U8(17).I32(1).I32(-4); }, "negative length"},
      {"a huge primitive array", [](StreamBuilder& s) { s.Header(1).U8(15).I32(1).I32(0x7FFFFFFF).U8(8); }, "longer than the stream"},
      {"an array of strings typed as primitives", [](StreamBuilder& s) { s.Header(1).U8(15).I32(1).I32(1).U8(18); }, "not a value type"},
      {"null runs beyond any list", [](StreamBuilder& s) { NullRuns(s, 3); }, "more slots"},
      {"one null run beyond any list", [](StreamBuilder& s) { s.Header(1).U8(16).I32(1).I32(1 << 22).U8(14).I32(1 << 22); },
       "more slots"},
      {"a null run past its array", [](StreamBuilder& s) { s.Header(1).U8(16).I32(1).I32(4).U8(14).I32(1000); }, "runs past the end"},
      {"an empty null run", [](StreamBuilder& s) { s.Header(1).U8(16).I32(1).I32(4).U8(14).I32(0); }, "a null run of 0"},
      {"a null run past the members",
       [](StreamBuilder& s) { s.Header(1).U8(2).I32(1).Str("X").I32(2).Str("a").Str("b").U8(13).U8(3); }, "past the members"},
      {"a null run over a primitive written inline",
       [](StreamBuilder& s) { s.Header(1).U8(4).I32(1).Str("X").I32(2).Str("a").Str("b").Raw({2, 0, 8}).U8(13).U8(2); },
       "past the members"},
      {"a string longer than the stream", [](StreamBuilder& s) { s.Header(1).U8(6).I32(1).Raw({0xFF, 0xFF, 0xFF, 0xFF, 0x07}); },
       "the stream ends inside a string"},
      {"a string length beyond 31 bits", [](StreamBuilder& s) { s.Header(1).U8(6).I32(1).Raw({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}); },
       "does not fit in 31 bits"},
      {"a string that is not UTF-8", [](StreamBuilder& s) { s.Header(1).U8(6).I32(1).Str("\xC3\x28"); }, "not valid UTF-8"},
      {"a surrogate as a Char", [](StreamBuilder& s) { s.Header(1).U8(15).I32(1).I32(1).U8(3).Raw({0xED, 0xA0, 0x80}); },
       "a Char is not valid UTF-8"},
      {"a two-dimensional array", [](StreamBuilder& s) { s.Header(1).U8(7).I32(1).U8(2).I32(2).I32(2).I32(2).U8(2); }, "rank 2"},
      {"an unknown array shape", [](StreamBuilder& s) { s.Header(1).U8(7).I32(1).U8(6); }, "array shape 6"},
      {"metadata no record carries", [](StreamBuilder& s) { s.Header(1).U8(1).I32(2).I32(9); }, "metadata 9"},
      {"an undeclared library", [](StreamBuilder& s) { s.Header(1).U8(3).I32(1).Str("X").I32(0).I32(4); },
       "library id 4 is used before it is declared"},
      {"a library declared twice", [](StreamBuilder& s) { s.Header(1).Library(2, "A").Library(2, "B"); }, "declared twice"},
      {"a reference to a missing object", [](StreamBuilder& s) { s.Header(1).U8(16).I32(1).I32(1).Ref(7).End(); }, "object 7"},
      {"a root the stream does not hold", [](StreamBuilder& s) { s.Header(3).U8(6).I32(1).Str("a").End(); }, "object 3"},
      {"an id used twice", [](StreamBuilder& s) { s.Header(1).U8(6).I32(1).Str("a").U8(6).I32(1).Str("b").End(); }, "id 1 appears twice"},
      {"object id 0", [](StreamBuilder& s) { s.Header(0).U8(6).I32(0).Str("a").End(); }, "id 0"},
      {"a stream without its end", [](StreamBuilder& s) { s.Header(1).U8(6).I32(1).Str("a"); }, "ends inside a record type"},
      {"bytes after the end", [](StreamBuilder& s) { s.Header(1).U8(6).I32(1).Str("a").End().U8(0); }, "bytes follow the end"},
      {"objects nested too deep", [](StreamBuilder& s) { Nest(s, 40); }, "nested more than 32 deep"},
  };
  for (const Malformed& c : cases) {
    // Adds the case name to failures in this iteration, which would otherwise all point at the
    // same lines.
    SCOPED_TRACE(c.name);
    StreamBuilder s;
    c.build(s);
    std::string error;
    EXPECT_FALSE(ReadDocument(s.bytes, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // Messages must stay on one line.
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
  // The accepted side of the limits: 800,000 described slots and a chain of 30 objects must still
  // load, so a limit set too tight fails here.
  StreamBuilder twoRuns;
  NullRuns(twoRuns, 2);
  std::string runsError;
  EXPECT_TRUE(ReadDocument(twoRuns.bytes, runsError)) << runsError;
  StreamBuilder shallow;
  Nest(shallow, 30);
  std::string error;
  EXPECT_TRUE(ReadDocument(shallow.bytes, error)) << error;
}

}  // namespace
