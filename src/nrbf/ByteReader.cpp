/*
 * Decodes length-prefixed strings at the cursor and reports failures as a thrown ReadError that
 * carries the offset. String copies what StringView has checked as UTF-8, and StringView takes its
 * bytes from UncheckedString.
 */
#include "ByteReader.h"

#include <string_view>

#include "Utf8.h"

namespace nrbf {

void ByteReader::Fail(const std::string& problem) const {
  throw ReadError{problem + " (at byte " + std::to_string(offset_) + ")"};
}

void ByteReader::Short(const char* what) const { Fail(std::string("the stream ends inside ") + what); }

std::string ByteReader::String(const char* what) { return std::string(StringView(what)); }

std::string_view ByteReader::StringView(const char* what) {
  const std::string_view result = UncheckedString(what);
  if (!utf8::IsValid(result)) {
    // Steps back over the text, so the error names its first byte, just after the length.
    offset_ -= result.size();
    Fail(std::string(what) + " is not valid UTF-8");
  }
  return result;
}

std::string_view ByteReader::UncheckedString(const char* what) {
  // Seven bits per byte, low bits first; at most five bytes, and the length fits in 31 bits.
  uint32_t length = 0;
  for (int shift = 0;; shift += 7) {
    const uint8_t part = U8(what);
    // The fifth byte supplies bits 28 to 30; this check also rejects its continuation bit, so the
    // loop ends here at the latest.
    if (shift == 28 && part > 0x07) Fail(std::string("the length of ") + what + " does not fit in 31 bits");
    // Bytes 0xAC 0x02 give 44 + (2 << 7) = 300.
    length |= static_cast<uint32_t>(part & 0x7F) << shift;
    if ((part & 0x80) == 0) break;
  }
  const std::span<const uint8_t> text = Bytes(length, what);
  return {reinterpret_cast<const char*>(text.data()), text.size()};
}

}  // namespace nrbf
