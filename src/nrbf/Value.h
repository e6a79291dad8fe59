#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "Records.h"

namespace nrbf {

// One member or array slot: nothing, a primitive held inline, or a reference to an object of the
// document by its index there.
struct Value {
  enum class Kind : uint8_t { Null, Primitive, Reference };

  Kind kind = Kind::Null;
  PrimitiveType type = PrimitiveType::Null;  // of a primitive
  // Fixed-size primitives: the value's bytes as a little-endian number. Char: its code point.
  // Decimal: the index of its text in Document::decimals. Reference: the object's index.
  uint64_t bits = 0;

  static Value Null() { return {}; }
  static Value Reference(size_t object) { return {Kind::Reference, PrimitiveType::Null, object}; }
  static Value Primitive(PrimitiveType type, uint64_t bits) { return {Kind::Primitive, type, bits}; }
  static Value Int32(int32_t value) { return Primitive(PrimitiveType::Int32, static_cast<uint32_t>(value)); }
  static Value Boolean(bool value) { return Primitive(PrimitiveType::Boolean, value ? 1 : 0); }
  static Value Single(float value) { return Primitive(PrimitiveType::Single, std::bit_cast<uint32_t>(value)); }

  bool IsNull() const { return kind == Kind::Null; }
  bool Is(PrimitiveType of) const { return kind == Kind::Primitive && type == of; }
  std::optional<int32_t> AsInt32() const {
    if (!Is(PrimitiveType::Int32)) return std::nullopt;
    return static_cast<int32_t>(static_cast<uint32_t>(bits));
  }
  std::optional<float> AsSingle() const {
    if (!Is(PrimitiveType::Single)) return std::nullopt;
    return std::bit_cast<float>(static_cast<uint32_t>(bits));
  }
  std::optional<bool> AsBoolean() const {
    if (!Is(PrimitiveType::Boolean)) return std::nullopt;
    return bits != 0;
  }
  std::optional<size_t> AsReference() const {
    if (kind != Kind::Reference) return std::nullopt;
    return static_cast<size_t>(bits);
  }
};

}  // namespace nrbf
