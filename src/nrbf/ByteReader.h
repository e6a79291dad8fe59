#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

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
  int32_t I32(const char* what) { return static_cast<int32_t>(static_cast<uint32_t>(Fixed(4, what))); }
  // A little-endian unsigned number of size bytes (1 to 8).
  uint64_t Fixed(int size, const char* what) {
    const auto count = static_cast<size_t>(size);
    Need(count, what);
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) value |= static_cast<uint64_t>(bytes_[offset_ + i]) << (8 * i);
    offset_ += count;
    return value;
  }
  // A LengthPrefixedString: a 7-bit variable length, then that many bytes of UTF-8.
  std::string String(const char* what);
  std::span<const uint8_t> Bytes(size_t count, const char* what);

  [[noreturn]] void Fail(const std::string& problem) const;

 private:
  void Need(size_t count, const char* what) const {
    if (count > Remaining()) Short(what);
  }
  [[noreturn]] void Short(const char* what) const;

  std::span<const uint8_t> bytes_;
  size_t offset_ = 0;
};

}  // namespace nrbf
