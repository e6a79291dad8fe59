#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace nrbf {

// Appends the format's little-endian numbers and length-prefixed strings to a byte vector. The
// vector is grown ahead of the bytes and cut to them at Finish, so that a write is a store and
// one comparison.
class ByteWriter {
 public:
  // Appends to out, making room for about expected bytes at once.
  ByteWriter(std::vector<uint8_t>& out, size_t expected) : out_(out) {
    const size_t used = out_.size();
    out_.resize(used + expected + 256);
    Point(used);
  }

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

  // Room for count more bytes, written through the pointer given: a record of fixed size at once.
  uint8_t* Take(size_t count) {
    if (static_cast<size_t>(end_ - next_) < count) [[unlikely]]
      Grow(count);
    uint8_t* at = next_;
    next_ += count;
    return at;
  }
  static void Store32(uint8_t* at, uint32_t value) { Store<4>(at, value); }

  void Finish() { out_.resize(static_cast<size_t>(next_ - out_.data())); }

 private:
  template <size_t N>
  static void Store(uint8_t* at, uint64_t value) {
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(at, &value, N);
    } else {
      for (size_t i = 0; i < N; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
  }
  template <size_t N>
  void Little(uint64_t value) {
    Store<N>(Take(N), value);
  }
  void Point(size_t used) {
    next_ = out_.data() + used;
    end_ = out_.data() + out_.size();
  }
  [[gnu::noinline]] void Grow(size_t count) {
    const auto used = static_cast<size_t>(next_ - out_.data());
    out_.resize(2 * out_.size() + count + 256);
    Point(used);
  }

  std::vector<uint8_t>& out_;
  uint8_t* next_ = nullptr;  // where the next byte goes
  uint8_t* end_ = nullptr;
};

}  // namespace nrbf
