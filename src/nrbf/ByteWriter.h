#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace nrbf {

// Appends the format's little-endian numbers and length-prefixed strings. The buffer grows ahead
// of the bytes written and is cut to size by Finish.
class ByteWriter {
 public:
  // Appends to out, making room for about expected bytes at once.
  ByteWriter(std::vector<uint8_t>& out, size_t expected) : out_(out), used_(out.size()) { Room(expected); }

  void U8(uint8_t value) { *Take(1) = value; }
  void I32(int32_t value) { Fixed(static_cast<uint32_t>(value), 4); }
  void Fixed(uint64_t value, int size) {
    uint8_t* at = Take(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
  }
  void String(std::string_view text) {
    auto length = static_cast<uint32_t>(text.size());
    while (length >= 0x80) {
      U8(static_cast<uint8_t>(length | 0x80));
      length >>= 7;
    }
    U8(static_cast<uint8_t>(length));
    uint8_t* at = Take(text.size());
    for (size_t i = 0; i < text.size(); ++i) at[i] = static_cast<uint8_t>(text[i]);
  }
  void Finish() { out_.resize(used_); }

 private:
  void Room(size_t count) {
    if (out_.size() - used_ < count) out_.resize(2 * out_.size() + count + 256);
  }
  // Room for count more bytes, written through the pointer given.
  uint8_t* Take(size_t count) {
    Room(count);
    uint8_t* at = out_.data() + used_;
    used_ += count;
    return at;
  }

  std::vector<uint8_t>& out_;
  size_t used_;
};

}  // namespace nrbf
