#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace nrbf {

// Appends the format's little-endian numbers and length-prefixed strings. The bytes go to a
// buffer of its own that grows ahead of them without being cleared first, and reach the output
// at Finish.
class ByteWriter {
 public:
  // Appends to out, making room for about expected bytes at once.
  ByteWriter(std::vector<uint8_t>& out, size_t expected) : out_(out) { Grow(expected); }

  void U8(uint8_t value) { *Take(1) = value; }
  void I32(int32_t value) { Little<4>(static_cast<uint32_t>(value)); }
  void Fixed(uint64_t value, int size) {
    switch (size) {
      case 1: return U8(static_cast<uint8_t>(value));
      case 4: return Little<4>(value);
      case 8: return Little<8>(value);
      default: break;
    }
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
    if (!text.empty()) std::memcpy(Take(text.size()), text.data(), text.size());
  }
  void Finish() { out_.insert(out_.end(), buffer_.get(), buffer_.get() + used_); }

 private:
  template <size_t N>
  void Little(uint64_t value) {
    uint8_t* at = Take(N);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(at, &value, N);
    } else {
      for (size_t i = 0; i < N; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
  }
  void Grow(size_t count) {
    const size_t capacity = 2 * capacity_ + count + 256;
    auto bigger = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    if (used_ != 0) std::memcpy(bigger.get(), buffer_.get(), used_);
    buffer_ = std::move(bigger);
    capacity_ = capacity;
  }
  // Room for count more bytes, written through the pointer given.
  uint8_t* Take(size_t count) {
    if (capacity_ - used_ < count) Grow(count);
    uint8_t* at = buffer_.get() + used_;
    used_ += count;
    return at;
  }

  std::vector<uint8_t>& out_;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t capacity_ = 0;
  size_t used_ = 0;
};

}  // namespace nrbf
