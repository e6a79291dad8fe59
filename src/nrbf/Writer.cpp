/*
 * Turns a document's object graph into stream bytes, breadth first from the root. Write numbers
 * the root, then works through a queue that grows as objects are written: a reference to an object
 * without an id gives it one and, unless it is a string, queues it. Objects the root does not lead
 * to are left out. The ids in ids_ both mark what has been met and go into the records, so the
 * order of lookups shapes the output. Inconsistent data ends the writing with
 * std::invalid_argument.
 */
#include "Writer.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "ByteWriter.h"
#include "RecordWriter.h"
#include "Utf8.h"

namespace nrbf {
namespace {

[[noreturn]] void Inconsistent(const std::string& problem) { throw std::invalid_argument("nrbf: " + problem); }

class StreamWriter {
 public:
  // The size is only a first guess at 24 bytes an object; ByteWriter grows when it falls short.
  StreamWriter(const Document& doc, std::vector<uint8_t>& out)
      : doc_(doc), out_(out, 256 + doc.objects.size() * 24), ids_(doc.objects.size(), 0), libraryIds_(doc.libraries.size(), 0) {}

  void Write() {
    if (doc_.root >= doc_.objects.size()) Inconsistent("the root is not an object of the document");
    // Comes before the header, which holds the root's id; as the first number drawn, that id is 1.
    LookUp(doc_.root);
    queue_.push_back(doc_.root);
    records::Header(out_, ids_[doc_.root]);
    // WriteObject may append to queue_, so the size is read again on each turn and entries are
    // reached by index, which survives a reallocation.
    for (size_t next = 0; next < queue_.size(); ++next) WriteObject(queue_[next]);
    records::End(out_);
    out_.Finish();
  }

 private:
  void EnsureLibrary(int32_t library) {
    if (library < 0) return;
    if (static_cast<size_t>(library) >= doc_.libraries.size()) Inconsistent("a library index out of range");
    int32_t& id = libraryIds_[static_cast<size_t>(library)];
    if (id != 0) return;
    id = drawer_.Draw();
    records::Library(out_, id, doc_.libraries[static_cast<size_t>(library)]);
  }

  // Needs an earlier EnsureLibrary for the same index, which checks the range and draws the id.
  int32_t LibraryId(int32_t library) const { return libraryIds_[static_cast<size_t>(library)]; }

  void WriteObject(size_t index) {
    const Object& object = doc_.objects[index];
    if (const auto* instance = std::get_if<ClassObject>(&object)) return WriteClass(index, *instance);
    if (const auto* array = std::get_if<ArrayObject>(&object)) return WriteArray(index, *array);
    records::StringObject(out_, ids_[index], std::get<StringObject>(object).text);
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
      // 0 means the metadata has not been written yet; drawn ids start at 1.
      lastMetadata_ = {info, seen == metadataIds_.end() ? 0 : seen->second};
    }
    if (lastMetadata_.second != 0) {
      records::ClassWithId(out_, ids_[index], lastMetadata_.second);
    } else {
      // Libraries the class record names go out first, since a library record begun inside
      // ClassMetadata would split that record.
      EnsureLibrary(info->library);
      if (info->typed)
        for (const MemberType& type : info->memberTypes) CheckType(type);
      records::ClassMetadata(out_, ids_[index], *info, [this](int32_t library) { return LibraryId(library); });
      // Classes are told apart by the address of their ClassInfo, not by name: two equal ClassInfo
      // objects each get their metadata written.
      metadataIds_.emplace(info, ids_[index]);
      lastMetadata_.second = ids_[index];
    }
    for (size_t i = 0; i < instance.members.size(); ++i) {
      const Value& value = instance.members[i];
      if (info->typed && info->memberTypes[i].binary == BinaryType::Primitive) {
        WriteRaw(value, info->memberTypes[i].primitive);
      } else {
        WriteRecord(value);
      }
    }
  }

  // A type the records can describe; its library goes out first.
  void CheckType(const MemberType& type) {
    EnsureLibrary(type.library);
    if ((type.binary == BinaryType::Primitive || type.binary == BinaryType::PrimitiveArray) &&
        !IsValuePrimitive(type.primitive))
      Inconsistent("a primitive type that is not a value type");
    if (type.binary == BinaryType::Class && type.library < 0)
      Inconsistent("class type " + type.className + " without a library");
  }

  void WriteArray(size_t index, const ArrayObject& array) {
    // String and object arrays have records that carry no element type, so there is nothing to
    // check or send ahead.
    if (array.element.binary != BinaryType::String && array.element.binary != BinaryType::Object) CheckType(array.element);
    records::ArrayStart(out_, ids_[index], array.element, static_cast<int32_t>(array.items.size()),
                        [this](int32_t library) { return LibraryId(library); });
    if (array.element.binary == BinaryType::Primitive) {
      for (const Value& item : array.items) WriteRaw(item, array.element.primitive);
      return;
    }
    // Nulls are counted until another item or the end of the array: null, null, null, x becomes
    // one record for 3 nulls, then x.
    uint32_t nulls = 0;
    for (const Value& item : array.items) {
      if (item.IsNull()) {
        ++nulls;
        continue;
      }
      records::Nulls(out_, nulls);
      nulls = 0;
      WriteRecord(item);
    }
    records::Nulls(out_, nulls);
  }

  // A value where the member or element type leaves it open: its own record.
  void WriteRecord(const Value& value) {
    switch (value.kind) {
      case Value::Kind::Null: records::Null(out_); return;
      case Value::Kind::Primitive:
        out_.U8(static_cast<uint8_t>(RecordType::MemberPrimitiveTyped));
        out_.U8(static_cast<uint8_t>(value.type));
        WriteRaw(value, value.type);
        return;
      case Value::Kind::Reference: break;
    }
    const size_t target = static_cast<size_t>(value.bits);
    if (target >= doc_.objects.size()) Inconsistent("a reference out of range");
    // Read before LookUp, which sets the id.
    const bool isNew = ids_[target] == 0;
    // Known targets are looked up too, because that can use up a number: on a fresh drawer,
    // lookups of A, B, A, C give A 1, B 2 and C 4.
    LookUp(target);
    if (isNew) {
      // A string is written in place at its first meeting; other objects leave a reference here
      // and follow from the queue.
      if (const auto* string = std::get_if<StringObject>(&doc_.objects[target]))
        return records::StringObject(out_, ids_[target], string->text);
      queue_.push_back(target);
    }
    records::Reference(out_, ids_[target]);
  }

  void LookUp(size_t target) { drawer_.LookUp(target, ids_[target]); }

  void WriteRaw(const Value& value, PrimitiveType type) {
    // Raw values carry no tag of their own, so a null or a value of another type here would be
    // read back as something else.
    if (value.kind != Value::Kind::Primitive || value.type != type || !IsValuePrimitive(type))
      Inconsistent("a value that is not of its declared primitive type");
    if (type == PrimitiveType::Int32) return out_.Fixed(value.bits, 4);
    if (type == PrimitiveType::Decimal) {
      if (value.bits >= doc_.decimals.size()) Inconsistent("a Decimal without its text");
      return out_.String(doc_.decimals[value.bits]);
    }
    if (type == PrimitiveType::Char) {
      // Checked on the full 64 bits, before the cast to char32_t could cut a larger number down to
      // a valid one.
      if (value.bits > 0x10FFFF || (value.bits >= 0xD800 && value.bits <= 0xDFFF)) Inconsistent("a Char that is no code point");
      std::string sequence;
      utf8::Append(sequence, static_cast<char32_t>(value.bits));
      for (char c : sequence) out_.U8(static_cast<uint8_t>(c));
      return;
    }
    out_.Fixed(value.bits, FixedSize(type));
  }

  const Document& doc_;
  ByteWriter out_;
  std::vector<int32_t> ids_;  // stream id of each object, 0 until it is first met
  std::vector<int32_t> libraryIds_;
  // An object enters once, when it gets its id, so cycles in the graph end.
  std::vector<size_t> queue_;
  std::unordered_map<const ClassInfo*, int32_t> metadataIds_;
  // WriteClass rejects a null class before comparing, so the first object always goes to
  // metadataIds_.
  std::pair<const ClassInfo*, int32_t> lastMetadata_{nullptr, 0};
  // SIZE_MAX is no object's index, so the first lookup draws a number.
  records::IdDrawer<size_t> drawer_{SIZE_MAX};
};

}  // namespace

std::vector<uint8_t> WriteDocument(const Document& document) {
  std::vector<uint8_t> out;
  // Until Write's last step trims it, out ends in spare bytes.
  StreamWriter(document, out).Write();
  return out;
}

}  // namespace nrbf
