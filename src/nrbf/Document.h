#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "Records.h"
#include "Value.h"

namespace nrbf {

// The declared type of a member or of an array's elements.
struct MemberType {
  BinaryType binary = BinaryType::Object;
  PrimitiveType primitive = PrimitiveType::Null;  // Primitive and PrimitiveArray
  std::string className;                          // SystemClass and Class
  int32_t library = -1;                           // Class: index into Document::libraries

  static MemberType Primitive(PrimitiveType type) { return {BinaryType::Primitive, type, {}, -1}; }
  static MemberType String() { return {BinaryType::String, PrimitiveType::Null, {}, -1}; }
  static MemberType Object() { return {}; }
  static MemberType SystemClass(std::string name) { return {BinaryType::SystemClass, PrimitiveType::Null, std::move(name), -1}; }
  static MemberType Class(std::string name, int32_t library) {
    return {BinaryType::Class, PrimitiveType::Null, std::move(name), library};
  }
};

// A class's metadata, shared by all its objects the way the stream shares it between records.
struct ClassInfo {
  std::string name;
  int32_t library = -1;  // index into Document::libraries; -1 for a system class
  std::vector<std::string> memberNames;
  bool typed = true;                    // the record carried member types
  std::vector<MemberType> memberTypes;  // one per member when typed

  bool IsSystem() const { return library < 0; }
  std::optional<size_t> MemberIndex(std::string_view member) const;

  // A class whose metadata carries its member types.
  static std::shared_ptr<ClassInfo> Typed(std::string name, int32_t library,
                                          std::vector<std::pair<std::string, MemberType>> members);
};

// Members and items live in their document's pool when the document made them.
using Values = std::pmr::vector<Value>;

struct ClassObject {
  const ClassInfo* info = nullptr;  // owned by the document's classes
  Values members;                   // in the order of info->memberNames

  // The member of that name, or null when the class has none.
  const Value* Member(std::string_view name) const;
};

// A single-dimension array; its length is items.size().
struct ArrayObject {
  MemberType element;
  Values items;
};

struct StringObject {
  std::string text;
};

using Object = std::variant<ClassObject, ArrayObject, StringObject>;

// An object graph as the stream holds it. References are indices into objects. Its objects are
// allocated from a pool of its own and freed all at once with it, so it moves but is not assigned.
struct Document {
 private:
  std::unique_ptr<std::pmr::monotonic_buffer_resource> pool_ = std::make_unique<std::pmr::monotonic_buffer_resource>();

 public:
  std::vector<std::string> libraries;
  std::vector<std::shared_ptr<const ClassInfo>> classes;
  std::pmr::vector<Object> objects{pool_.get()};
  std::vector<std::string> decimals;  // the texts of Decimal values
  size_t root = 0;

  Document() = default;
  // A pool that starts with room for about that many bytes of objects.
  explicit Document(size_t expectedBytes)
      : pool_(std::make_unique<std::pmr::monotonic_buffer_resource>(std::max<size_t>(expectedBytes, 1024))) {}
  Document(Document&&) = default;
  Document& operator=(Document&&) = delete;

  Values MakeValues() const { return Values(pool_.get()); }
  Values MakeValues(std::initializer_list<Value> values) const { return Values(values, pool_.get()); }

  template <typename T>
  size_t Add(T&& object) {
    objects.emplace_back(std::forward<T>(object));
    return objects.size() - 1;
  }
  // Keeps the class alive as long as the document; objects of it point to it.
  const ClassInfo* AddClass(std::shared_ptr<const ClassInfo> info) {
    classes.push_back(std::move(info));
    return classes.back().get();
  }
  Value AddDecimal(std::string text) {
    decimals.push_back(std::move(text));
    return Value::Primitive(PrimitiveType::Decimal, decimals.size() - 1);
  }

  // The object a value refers to, when it refers to one of that kind.
  template <typename T>
  const T* Target(const Value& value) const {
    const std::optional<size_t> index = value.AsReference();
    if (!index || *index >= objects.size()) return nullptr;
    return std::get_if<T>(&objects[*index]);
  }
};

}  // namespace nrbf
