/*
 * Serializes an object graph into a byte stream with a queue instead of recursion. Write numbers
 * the root, emits the header and then works through the queue, which grows as WriteRecord meets
 * new classes and arrays. Classes, arrays and libraries share the one id counter, as do strings,
 * so the order of lookups decides the numbers in the output. Contradictions in the document
 * surface as exceptions while writing, after part of the output may already exist.
 */
#include "Writer.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "ByteWriter.h"
#include "Utf8.h"

namespace nrbf {
namespace {

[[noreturn]] void Inconsistent(const std::string& problem) { throw std::invalid_argument("nrbf: " + problem); }

// Good for one Write only: the ids, the queue and the counter carry over and are not reset.
class StreamWriter {
 public:
  StreamWriter(const Document& doc, std::vector<uint8_t>& out)
      : doc_(doc), out_(out, 256 + doc.objects.size() * 24), ids_(doc.objects.size(), 0), libraryIds_(doc.libraries.size(), 0) {}

  void Write() {
    if (doc_.root >= doc_.objects.size()) Inconsistent("the root is not an object of the document");
    // The root is looked up before anything else, so it takes id 1, which the header then names.
    LookUp(doc_.root);
    queue_.push_back(doc_.root);
    out_.U8(static_cast<uint8_t>(RecordType::SerializedStreamHeader));
    out_.I32(ids_[doc_.root]);
    out_.I32(-1);  // no header array
    out_.I32(1);
    out_.I32(0);
    // WriteObject appends to queue_ during this loop, so it goes by index and rereads the size;
    // iterators would be invalidated when the vector grows.
    for (size_t next = 0; next < queue_.size(); ++next) WriteObject(queue_[next]);
    out_.U8(static_cast<uint8_t>(RecordType::MessageEnd));
    out_.Finish();
  }

 private:
  // Emits a complete record of its own on first use, so it must run before the first byte of the
  // record that names the library. A negative index means no library and writes nothing.
  void EnsureLibrary(int32_t library) {
    if (library < 0) return;
    if (static_cast<size_t>(library) >= doc_.libraries.size()) Inconsistent("a library index out of range");
    int32_t& id = libraryIds_[static_cast<size_t>(library)];
    if (id != 0) return;
    id = nextId_++;
    out_.U8(static_cast<uint8_t>(RecordType::BinaryLibrary));
    out_.I32(id);
    out_.String(doc_.libraries[static_cast<size_t>(library)]);
  }

  void WriteObject(size_t index) {
    const Object& object = doc_.objects[index];
    if (const auto* instance = std::get_if<ClassObject>(&object)) return WriteClass(index, *instance);
    if (const auto* array = std::get_if<ArrayObject>(&object)) return WriteArray(index, *array);
    WriteString(index, std::get<StringObject>(object));
  }

  void WriteString(size_t index, const StringObject& string) {
    out_.U8(static_cast<uint8_t>(RecordType::BinaryObjectString));
    out_.I32(ids_[index]);
    out_.String(string.text);
  }

  void WriteClass(size_t index, const ClassObject& instance) {
    const ClassInfo* info = instance.info;
    if (!info) Inconsistent("an object without a class");
    if (instance.members.size() != info->memberNames.size()) Inconsistent("class " + info->name + ": wrong member count");
    if (info->typed && info->memberTypes.size() != info->memberNames.size())
      Inconsistent("class " + info->name + ": wrong member type count");
    // Objects of one class come in runs: look up only when the class changes.
    if (info != lastMetadata_.first) {
      const auto seen = metadataIds_.find(info);
      lastMetadata_ = {info, seen == metadataIds_.end() ? 0 : seen->second};
    }
    if (lastMetadata_.second != 0) {
      out_.U8(static_cast<uint8_t>(RecordType::ClassWithId));
      out_.I32(ids_[index]);
      // Later objects name the object that carried the metadata: if the first of a class has id 1,
      // one with id 5 is written as ClassWithId, 5, 1.
      out_.I32(lastMetadata_.second);
    } else {
      WriteMetadata(ids_[index], *info);
      metadataIds_.emplace(info, ids_[index]);
      lastMetadata_.second = ids_[index];
    }
    for (size_t i = 0; i < instance.members.size(); ++i) {
      const Value& value = instance.members[i];
      // A member declared primitive is written as bare bytes, since the metadata already tells its
      // type. Every other member, and all members of an untyped class, need a record that
      // describes itself.
      if (info->typed && info->memberTypes[i].binary == BinaryType::Primitive) {
        WriteRaw(value, info->memberTypes[i].primitive);
      } else {
        WriteRecord(value);
      }
    }
  }

  void WriteMetadata(int32_t id, const ClassInfo& info) {
    // The class's library and those of its member types go out first, because their records cannot
    // sit inside the class record begun below.
    EnsureLibrary(info.library);
    if (info.typed)
      for (const MemberType& type : info.memberTypes) EnsureLibrary(type.library);
    RecordType record = RecordType::ClassWithMembers;
    if (info.IsSystem()) {
      record = info.typed ? RecordType::SystemClassWithMembersAndTypes : RecordType::SystemClassWithMembers;
    } else if (info.typed) {
      record = RecordType::ClassWithMembersAndTypes;
    }
    out_.U8(static_cast<uint8_t>(record));
    out_.I32(id);
    out_.String(info.name);
    out_.I32(static_cast<int32_t>(info.memberNames.size()));
    for (const std::string& name : info.memberNames) out_.String(name);
    if (info.typed) {
      // Two passes: the kinds of all members come first, then the extra details of those that have
      // any.
      for (const MemberType& type : info.memberTypes) out_.U8(static_cast<uint8_t>(type.binary));
      for (const MemberType& type : info.memberTypes) WriteTypeInfo(type);
    }
    if (!info.IsSystem()) out_.I32(libraryIds_[static_cast<size_t>(info.library)]);
  }

  // Writes only what follows the kind byte; kinds in the default branch add nothing. For a Class
  // type the library must already have its id, which both WriteMetadata and WriteArray see to
  // beforehand.
  void WriteTypeInfo(const MemberType& type) {
    switch (type.binary) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray:
        if (!IsValuePrimitive(type.primitive)) Inconsistent("a primitive type that is not a value type");
        out_.U8(static_cast<uint8_t>(type.primitive));
        break;
      case BinaryType::SystemClass: out_.String(type.className); break;
      case BinaryType::Class:
        if (type.library < 0) Inconsistent("class type " + type.className + " without a library");
        out_.String(type.className);
        out_.I32(libraryIds_[static_cast<size_t>(type.library)]);
        break;
      default: break;
    }
  }

  void WriteArray(size_t index, const ArrayObject& array) {
    const auto length = static_cast<int32_t>(array.items.size());
    switch (array.element.binary) {
      case BinaryType::Primitive:
        out_.U8(static_cast<uint8_t>(RecordType::ArraySinglePrimitive));
        out_.I32(ids_[index]);
        out_.I32(length);
        WriteTypeInfo(array.element);
        // Items are packed without records of their own, so a null has no form here and WriteRaw
        // throws on it.
        for (const Value& item : array.items) WriteRaw(item, array.element.primitive);
        return;
      case BinaryType::String:
      case BinaryType::Object:
        out_.U8(static_cast<uint8_t>(array.element.binary == BinaryType::String ? RecordType::ArraySingleString
                                                                                 : RecordType::ArraySingleObject));
        out_.I32(ids_[index]);
        out_.I32(length);
        break;
      default:
        EnsureLibrary(array.element.library);
        out_.U8(static_cast<uint8_t>(RecordType::BinaryArray));
        out_.I32(ids_[index]);
        out_.U8(static_cast<uint8_t>(BinaryArrayType::Single));
        out_.I32(1);
        out_.I32(length);
        out_.U8(static_cast<uint8_t>(array.element.binary));
        WriteTypeInfo(array.element);
        break;
    }
    // Nulls are counted until a non-null item or the end: A, null, null, null, B gives A, one
    // record for three nulls, then B.
    uint32_t nulls = 0;
    for (const Value& item : array.items) {
      if (item.IsNull()) {
        ++nulls;
        continue;
      }
      WriteNulls(nulls);
      nulls = 0;
      WriteRecord(item);
    }
    // Flushes a run that reaches the end of the array; without it the items would fall short of
    // the length written above.
    WriteNulls(nulls);
  }

  void WriteNulls(uint32_t count) {
    if (count == 0) return;
    if (count == 1) {
      out_.U8(static_cast<uint8_t>(RecordType::ObjectNull));
    } else if (count < 256) {
      out_.U8(static_cast<uint8_t>(RecordType::ObjectNullMultiple256));
      out_.U8(static_cast<uint8_t>(count));
    } else {
      out_.U8(static_cast<uint8_t>(RecordType::ObjectNullMultiple));
      out_.I32(static_cast<int32_t>(count));
    }
  }

  // A value where the member or element type leaves it open: its own record.
  void WriteRecord(const Value& value) {
    switch (value.kind) {
      case Value::Kind::Null: out_.U8(static_cast<uint8_t>(RecordType::ObjectNull)); return;
      case Value::Kind::Primitive:
        out_.U8(static_cast<uint8_t>(RecordType::MemberPrimitiveTyped));
        out_.U8(static_cast<uint8_t>(value.type));
        WriteRaw(value, value.type);
        return;
      case Value::Kind::Reference: break;
    }
    const size_t target = static_cast<size_t>(value.bits);
    if (target >= doc_.objects.size()) Inconsistent("a reference out of range");
    // Must be read before LookUp, which gives the object its id and would make it look already
    // seen.
    const bool isNew = ids_[target] == 0;
    LookUp(target);
    if (isNew) {
      // A new string is written in place and never queued; queueing it too would write it twice. A
      // new class or array is queued, and the reference below points forward to it.
      if (const auto* string = std::get_if<StringObject>(&doc_.objects[target])) return WriteString(target, *string);
      queue_.push_back(target);
    }
    out_.U8(static_cast<uint8_t>(RecordType::MemberReference));
    out_.I32(ids_[target]);
  }

  // A stock writer draws a number each time it looks an object up, seen before or not, unless it
  // is the object it looked up last; a new object gets the number drawn.
  void LookUp(size_t target) {
    // With the root at 1, looking up A, A, B, A, C draws 2 for A, nothing for the repeat, 3 for B,
    // 4 which is dropped, and 5 for C.
    if (target == lastLookedUp_) return;
    const int32_t drawn = nextId_++;
    if (ids_[target] == 0) ids_[target] = drawn;
    lastLookedUp_ = target;
  }

  // The value's own type must equal the declared one; nothing is converted, so an Int32 in a
  // Single slot throws.
  void WriteRaw(const Value& value, PrimitiveType type) {
    if (value.kind != Value::Kind::Primitive || value.type != type || !IsValuePrimitive(type))
      Inconsistent("a value that is not of its declared primitive type");
    if (type == PrimitiveType::Int32) return out_.Fixed(value.bits, 4);
    if (type == PrimitiveType::Decimal) {
      if (value.bits >= doc_.decimals.size()) Inconsistent("a Decimal without its text");
      return out_.String(doc_.decimals[value.bits]);
    }
    if (type == PrimitiveType::Char) {
      // utf8::Append does not check its input, so surrogates and values past the last code point
      // are stopped here.
      if (value.bits > 0x10FFFF || (value.bits >= 0xD800 && value.bits <= 0xDFFF)) Inconsistent("a Char that is no code point");
      std::string sequence;
      utf8::Append(sequence, static_cast<char32_t>(value.bits));
      // No length is written, because the lead byte already tells how many bytes belong to the
      // character.
      for (char c : sequence) out_.U8(static_cast<uint8_t>(c));
      return;
    }
    out_.Fixed(value.bits, FixedSize(type));
  }

  const Document& doc_;
  ByteWriter out_;
  std::vector<int32_t> ids_;  // stream id of each object, 0 until it is first met
  // Stream id of each library, 0 until its record is written.
  std::vector<int32_t> libraryIds_;
  // Indexes of objects in writing order; entries stay after they are written.
  std::vector<size_t> queue_;
  // Keyed by address, so two equal ClassInfo objects at different addresses each get their own
  // metadata.
  std::unordered_map<const ClassInfo*, int32_t> metadataIds_;
  std::pair<const ClassInfo*, int32_t> lastMetadata_{nullptr, 0};
  // Starts at 1, which leaves 0 free to mean "no id yet" in the tables above.
  int32_t nextId_ = 1;
  // No object has this index, so the first lookup always draws a number.
  size_t lastLookedUp_ = SIZE_MAX;
};

}  // namespace

std::vector<uint8_t> WriteDocument(const Document& document) {
  std::vector<uint8_t> out;
  // If Write throws, the partly filled buffer is dropped with the exception and the caller gets no
  // bytes.
  StreamWriter(document, out).Write();
  return out;
}

}  // namespace nrbf
