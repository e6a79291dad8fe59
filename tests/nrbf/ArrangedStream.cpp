/*
 * Writes an nrbf document as a byte stream in one of several record layouts, chosen by the
 * Arrangement. Write first walks the references from the root to number the objects it reaches and
 * fix their order, then emits the header, the libraries, the objects and the end record. Numbering
 * has to be complete before the first record, because a record may refer to an object that is
 * written later. Class, Array and Record share the ids, the strings already written and the
 * metadata already written, and these decide between a full record and a short reference.
 */
#include "ArrangedStream.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "StreamBuilder.h"

using nrbf::ArrayObject;
using nrbf::BinaryType;
using nrbf::ClassObject;
using nrbf::PrimitiveType;
using nrbf::Value;

namespace {

int Size(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean: return 1;
    case PrimitiveType::Int32:
    case PrimitiveType::Single: return 4;
    case PrimitiveType::Int64: return 8;
    default: throw std::invalid_argument("the arranged writer knows only a few primitive types");
  }
}

class Arranger {
 public:
  // An id of 0 marks an object as not yet numbered, so the arrangement's first id and step must
  // not produce 0.
  Arranger(const nrbf::Document& doc, const Arrangement& a) : doc_(doc), a_(a), ids_(doc.objects.size(), 0) {}

  std::vector<uint8_t> Write() {
    std::vector<size_t> order{doc_.root};
    ids_[doc_.root] = a_.firstId;
    int32_t next = a_.firstId;
    // This is a breadth-first walk over a list that grows while it is read, hence the index
    // instead of an iterator. The check for an existing id keeps shared objects single and ends
    // cycles. With firstId 1000 and idStep 7, the root gets 1000 and the next objects 1007 and
    // 1014.
    for (size_t i = 0; i < order.size(); ++i) {
      auto visit = [&](const Value& v) {
        if (v.kind != Value::Kind::Reference || ids_[v.bits] != 0) return;
        ids_[v.bits] = next += a_.idStep;
        order.push_back(v.bits);
      };
      if (const auto* c = std::get_if<ClassObject>(&doc_.objects[order[i]])) for (const Value& v : c->members) visit(v);
      if (const auto* x = std::get_if<ArrayObject>(&doc_.objects[order[i]])) for (const Value& v : x->items) visit(v);
    }
    // Reversing moves the records but leaves the ids alone, so the root keeps its first id though
    // it comes last.
    if (a_.rootLast) std::reverse(order.begin(), order.end());

    out_.Header(ids_[doc_.root]);
    for (size_t i = 0; i < doc_.libraries.size(); ++i) out_.Library(LibraryId(static_cast<int32_t>(i)), doc_.libraries[i]);
    for (size_t index : order) {
      const nrbf::Object& object = doc_.objects[index];
      if (const auto* s = std::get_if<nrbf::StringObject>(&object)) {
        // Without stringsApart a string is skipped here, because Record writes it in place at its
        // first use.
        if (a_.stringsApart) String(index, *s);
      } else if (const auto* c = std::get_if<ClassObject>(&object)) {
        Class(index, *c);
      } else {
        Array(index, std::get<ArrayObject>(object));
      }
    }
    out_.End();
    return out_.bytes;
  }

 private:
  int32_t LibraryId(int32_t library) const { return a_.libraryId + library; }

  void String(size_t index, const nrbf::StringObject& s) {
    written_[index] = true;
    out_.U8(6).I32(ids_[index]).Str(s.text);
  }

  void Class(size_t index, const ClassObject& c) {
    const nrbf::ClassInfo& info = *c.info;
    // Metadata is shared by the address of the ClassInfo, not by class name. The id stored is that
    // of the object written first, so a short record always points backwards in the stream, even
    // with the root last.
    const auto first = metadata_.find(&info);
    if (a_.reuseMetadata && first != metadata_.end()) {
      out_.U8(1).I32(ids_[index]).I32(first->second);
    } else {
      metadata_.emplace(&info, ids_[index]);
      const bool system = info.IsSystem();
      out_.U8(a_.typed ? (system ? 4 : 5) : (system ? 2 : 3)).I32(ids_[index]).Str(info.name);
      out_.I32(static_cast<int32_t>(info.memberNames.size()));
      for (const std::string& name : info.memberNames) out_.Str(name);
      if (a_.typed) {
        // The format wants the kinds of all members first and their details afterwards, so the two
        // loops cannot be merged.
        for (const nrbf::MemberType& t : info.memberTypes) out_.U8(static_cast<uint8_t>(t.binary));
        for (const nrbf::MemberType& t : info.memberTypes) TypeInfo(t);
      }
      if (!system) out_.I32(LibraryId(info.library));
    }
    for (size_t i = 0; i < c.members.size(); ++i) {
      const Value& v = c.members[i];
      // A typed class has already declared the primitive's type, so the bare bytes follow.
      // Otherwise Record puts the type in front of the value.
      if (a_.typed && info.memberTypes[i].binary == BinaryType::Primitive) {
        out_.Fixed(v.bits, Size(v.type));
      } else {
        Record(v);
      }
    }
  }

  void TypeInfo(const nrbf::MemberType& t) {
    if (t.binary == BinaryType::Primitive || t.binary == BinaryType::PrimitiveArray) out_.U8(static_cast<uint8_t>(t.primitive));
    if (t.binary == BinaryType::SystemClass) out_.Str(t.className);
    if (t.binary == BinaryType::Class) out_.Str(t.className).I32(LibraryId(t.library));
  }

  void Array(size_t index, const ArrayObject& x) {
    const auto length = static_cast<int32_t>(x.items.size());
    if (a_.objectArrays) {
      out_.U8(16).I32(ids_[index]).I32(length);
    } else {
      out_.U8(7).I32(ids_[index]).U8(0).I32(1).I32(length).U8(static_cast<uint8_t>(x.element.binary));
      TypeInfo(x.element);
    }
    int32_t nulls = 0;
    // Nulls are counted and written as one record when the run ends: one null as a plain null, 2
    // to 255 with a one-byte count, 256 and more with a four-byte count. longNullRuns uses the
    // last form even for a single null.
    auto flush = [&] {
      if (nulls == 1 && !a_.longNullRuns) out_.Null();
      if (nulls > 1 && nulls < 256 && !a_.longNullRuns) out_.U8(13).U8(static_cast<uint8_t>(nulls));
      if (nulls >= 256 || (nulls > 0 && a_.longNullRuns)) out_.U8(14).I32(nulls);
      nulls = 0;
    };
    for (const Value& v : x.items) {
      if (v.IsNull()) {
        ++nulls;
      } else {
        flush();
        Record(v);
      }
    }
    // A run that reaches the end of the array has no later item to flush it.
    flush();
  }

  void Record(const Value& v) {
    if (v.IsNull()) {
      out_.Null();
    } else if (v.kind == Value::Kind::Primitive) {
      out_.U8(8).U8(static_cast<uint8_t>(v.type)).Fixed(v.bits, Size(v.type));
    } else if (const auto* s = std::get_if<nrbf::StringObject>(&doc_.objects[v.bits]); s && !a_.stringsApart && !written_[v.bits]) {
      String(v.bits, *s);
    } else {
      out_.Ref(ids_[v.bits]);
    }
  }

  // Both references must outlive the Arranger, which here lives for a single call.
  const nrbf::Document& doc_;
  const Arrangement& a_;
  std::vector<int32_t> ids_;
  std::map<size_t, bool> written_;
  std::map<const nrbf::ClassInfo*, int32_t> metadata_;
  StreamBuilder out_;
};

}  // namespace

std::vector<uint8_t> WriteArranged(const nrbf::Document& doc, const Arrangement& arrangement) {
  return Arranger(doc, arrangement).Write();
}
