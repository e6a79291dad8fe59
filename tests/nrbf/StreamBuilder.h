/*
 * Appends values and whole records to one growing byte vector; each call returns the builder, so a
 * stream is written as a chain. Neither the order of records nor their ids are checked, so
 * malformed streams can be built too.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

// Hand-made stream bytes, little-endian as the format wants them.
struct StreamBuilder {
  std::vector<uint8_t> bytes;

  StreamBuilder& U8(uint8_t value) {
    bytes.push_back(value);
    return *this;
  }
  StreamBuilder& Raw(std::initializer_list<uint8_t> values) {
    bytes.insert(bytes.end(), values);
    return *this;
  }
  // Low byte first: Fixed(0x0102, 4) appends 02 01 00 00. The size must not exceed 8, as a 64-bit
  // value cannot be shifted by 64 or more.
  StreamBuilder& Fixed(uint64_t value, int size) {
    for (int i = 0; i < size; ++i) U8(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
  }
  StreamBuilder& I32(int32_t value) { return Fixed(static_cast<uint32_t>(value), 4); }
  StreamBuilder& F32(float value) { return Fixed(std::bit_cast<uint32_t>(value), 4); }
  StreamBuilder& Text(std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  // A length-prefixed string: the byte length in 7-bit groups, low group first.
  StreamBuilder& Str(std::string_view text) {
    // A length of 200 gives C8 01. The exit test follows the write, so an empty text still gets
    // its one zero byte.
    for (auto length = static_cast<uint32_t>(text.size());; length >>= 7) {
      U8(static_cast<uint8_t>((length & 0x7F) | (length >= 0x80 ? 0x80 : 0)));
      if (length < 0x80) break;
    }
    return Text(text);
  }

  StreamBuilder& Header(int32_t root) { return U8(0).I32(root).I32(-1).I32(1).I32(0); }
  StreamBuilder& Library(int32_t id, std::string_view name) { return U8(12).I32(id).Str(name); }
  StreamBuilder& Ref(int32_t id) { return U8(9).I32(id); }
  StreamBuilder& Null() { return U8(10); }
  StreamBuilder& End() { return U8(11); }
};
