#pragma once

#include <cstdint>
#include <string_view>

#include "ByteWriter.h"
#include "Document.h"
#include "Records.h"

// The records of a stream, byte for byte as a BinaryFormatter lays them out. The document writer
// and the saved game's streaming writer both write through these, so the two cannot drift apart.
namespace nrbf::records {

// A stock writer numbers every object it looks up, seen before or not, unless it is the one it
// looked up just before; a new object keeps the number drawn for it. Key names an object.
template <typename Key>
class IdDrawer {
 public:
  // none names no object.
  explicit IdDrawer(Key none) : last_(none) {}

  // Draws for target, whose id is 0 until it is first met; gives its id.
  int32_t LookUp(const Key& target, int32_t& id) {
    if (!(target == last_)) {
      const int32_t drawn = next_++;
      if (id == 0) id = drawn;
      last_ = target;
    }
    return id;
  }
  // Libraries draw from the same counter, but are never looked up.
  int32_t Draw() { return next_++; }

 private:
  Key last_;
  int32_t next_ = 1;
};

inline void Header(ByteWriter& out, int32_t rootId) {
  out.U8(static_cast<uint8_t>(RecordType::SerializedStreamHeader));
  out.I32(rootId);
  out.I32(-1);  // no header array
  out.I32(1);
  out.I32(0);
}

inline void End(ByteWriter& out) { out.U8(static_cast<uint8_t>(RecordType::MessageEnd)); }

inline void Library(ByteWriter& out, int32_t id, std::string_view name) {
  out.U8(static_cast<uint8_t>(RecordType::BinaryLibrary));
  out.I32(id);
  out.String(name);
}

inline void StringObject(ByteWriter& out, int32_t id, std::string_view text) {
  out.U8(static_cast<uint8_t>(RecordType::BinaryObjectString));
  out.I32(id);
  out.String(text);
}

inline void Reference(ByteWriter& out, int32_t id) {
  uint8_t* at = out.Take(5);
  at[0] = static_cast<uint8_t>(RecordType::MemberReference);
  ByteWriter::Store32(at + 1, static_cast<uint32_t>(id));
}

inline void Null(ByteWriter& out) { out.U8(static_cast<uint8_t>(RecordType::ObjectNull)); }

// A run of nulls in an array, as one record.
inline void Nulls(ByteWriter& out, uint32_t count) {
  if (count == 0) return;
  if (count == 1) {
    Null(out);
  } else if (count < 256) {
    out.U8(static_cast<uint8_t>(RecordType::ObjectNullMultiple256));
    out.U8(static_cast<uint8_t>(count));
  } else {
    out.U8(static_cast<uint8_t>(RecordType::ObjectNullMultiple));
    out.I32(static_cast<int32_t>(count));
  }
}

// A later object of a class whose metadata went out with the object metadataId.
inline void ClassWithId(ByteWriter& out, int32_t id, int32_t metadataId) {
  uint8_t* at = out.Take(9);
  at[0] = static_cast<uint8_t>(RecordType::ClassWithId);
  ByteWriter::Store32(at + 1, static_cast<uint32_t>(id));
  ByteWriter::Store32(at + 5, static_cast<uint32_t>(metadataId));
}

// The additional type information of a member or element type; libraryId gives the stream id of
// a library by its index.
template <typename LibraryId>
void TypeInfo(ByteWriter& out, const MemberType& type, LibraryId libraryId) {
  switch (type.binary) {
    case BinaryType::Primitive:
    case BinaryType::PrimitiveArray: out.U8(static_cast<uint8_t>(type.primitive)); break;
    case BinaryType::SystemClass: out.String(type.className); break;
    case BinaryType::Class:
      out.String(type.className);
      out.I32(libraryId(type.library));
      break;
    default: break;
  }
}

// The first object of a class: its record with the class's metadata, up to its member values.
template <typename LibraryId>
void ClassMetadata(ByteWriter& out, int32_t id, const ClassInfo& info, LibraryId libraryId) {
  RecordType record = RecordType::ClassWithMembers;
  if (info.IsSystem()) {
    record = info.typed ? RecordType::SystemClassWithMembersAndTypes : RecordType::SystemClassWithMembers;
  } else if (info.typed) {
    record = RecordType::ClassWithMembersAndTypes;
  }
  out.U8(static_cast<uint8_t>(record));
  out.I32(id);
  out.String(info.name);
  out.I32(static_cast<int32_t>(info.memberNames.size()));
  for (const std::string& name : info.memberNames) out.String(name);
  if (info.typed) {
    for (const MemberType& type : info.memberTypes) out.U8(static_cast<uint8_t>(type.binary));
    for (const MemberType& type : info.memberTypes) TypeInfo(out, type, libraryId);
  }
  if (!info.IsSystem()) out.I32(libraryId(info.library));
}

// The record of a single-dimension array up to its items: primitives follow raw, every other
// element as a record of its own.
template <typename LibraryId>
void ArrayStart(ByteWriter& out, int32_t id, const MemberType& element, int32_t length, LibraryId libraryId) {
  switch (element.binary) {
    case BinaryType::Primitive:
      out.U8(static_cast<uint8_t>(RecordType::ArraySinglePrimitive));
      out.I32(id);
      out.I32(length);
      TypeInfo(out, element, libraryId);
      return;
    case BinaryType::String:
    case BinaryType::Object:
      out.U8(static_cast<uint8_t>(element.binary == BinaryType::String ? RecordType::ArraySingleString
                                                                       : RecordType::ArraySingleObject));
      out.I32(id);
      out.I32(length);
      return;
    default:
      out.U8(static_cast<uint8_t>(RecordType::BinaryArray));
      out.I32(id);
      out.U8(static_cast<uint8_t>(BinaryArrayType::Single));
      out.I32(1);
      out.I32(length);
      out.U8(static_cast<uint8_t>(element.binary));
      TypeInfo(out, element, libraryId);
      return;
  }
}

}  // namespace nrbf::records
