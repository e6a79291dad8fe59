#pragma once

#include <bit>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// A bounded cursor over the stream's bytes. Every read checks what remains and fails with a
// ReadError that names the byte offset and what was being read.
namespace nrbf {

struct ReadError {
  std::string message;
};

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t Offset() const { return offset_; }
  size_t Remaining() const { return bytes_.size() - offset_; }

  uint8_t U8(const char* what) {
    Need(1, what);
    return bytes_[offset_++];
  }
  int32_t I32(const char* what) { return static_cast<int32_t>(static_cast<uint32_t>(Little<4>(what))); }
  // A little-endian unsigned number of size bytes (1 to 8).
  uint64_t Fixed(int size, const char* what) {
    switch (size) {
      case 1: return U8(what);
      case 4: return Little<4>(what);
      case 8: return Little<8>(what);
      default: break;
    }
    const auto count = static_cast<size_t>(size);
    Need(count, what);
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) value |= static_cast<uint64_t>(bytes_[offset_ + i]) << (8 * i);
    offset_ += count;
    return value;
  }
  // A LengthPrefixedString: a 7-bit variable length, then that many bytes of UTF-8.
  std::string String(const char* what);
  // The same string as a view of the stream's bytes.
  std::string_view StringView(const char* what);
  std::span<const uint8_t> Bytes(size_t count, const char* what) {
    Need(count, what);
    const std::span<const uint8_t> part = bytes_.subspan(offset_, count);
    offset_ += count;
    return part;
  }
  // Steps over the next bytes when they are these.
  bool SkipIf(std::span<const uint8_t> expected) {
    if (expected.size() > Remaining() || std::memcmp(bytes_.data() + offset_, expected.data(), expected.size()) != 0)
      return false;
    offset_ += expected.size();
    return true;
  }
  // A LengthPrefixedString's bytes, left for the caller to check as UTF-8.
  std::string_view UncheckedString(const char* what);

  [[noreturn]] void Fail(const std::string& problem) const;

  // A little-endian number of four bytes at a place already checked, such as within Bytes.
  static uint32_t Load32(const uint8_t* at) {
    uint32_t value = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&value, at, sizeof value);
    } else {
      for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
    }
    return value;
  }

 private:
  // The common sizes as one load where the machine is little-endian like the format.
  template <size_t N>
  uint64_t Little(const char* what) {
    Need(N, what);
    uint64_t value = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&value, bytes_.data() + offset_, N);
    } else {
      for (size_t i = 0; i < N; ++i) value |= static_cast<uint64_t>(bytes_[offset_ + i]) << (8 * i);
    }
    offset_ += N;
    return value;
  }

  void Need(size_t count, const char* what) const {
    if (count > Remaining()) Short(what);
  }
  [[noreturn]] void Short(const char* what) const;

  std::span<const uint8_t> bytes_;
  size_t offset_ = 0;
};

}  // namespace nrbf
