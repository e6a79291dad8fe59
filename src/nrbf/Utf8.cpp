/*
 * Converts between UTF-8 bytes and code points, keeping no state between calls. SequenceLength
 * judges a lead byte alone, and Decode uses it to check and combine one sequence. IsValid walks a
 * text by those two, while Append encodes without checking its input.
 */
#include "Utf8.h"

#include <cstring>

namespace nrbf::utf8 {

// C0 and C1 could only start overlong forms, and F5 upwards would pass 0x10FFFF, so these give 0,
// as do continuation bytes.
int SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

int32_t Decode(std::string_view sequence) {
  if (sequence.empty()) return -1;
  const auto lead = static_cast<uint8_t>(sequence[0]);
  const int length = SequenceLength(lead);
  if (length == 0 || static_cast<size_t>(length) != sequence.size()) return -1;
  if (length == 1) return lead;
  static constexpr int32_t kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
  static constexpr int32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // E2 82 AC goes 0x2, 0x82, 0x20AC: the lead gives its low bits, each further byte six more.
  int32_t code = lead & kLeadMask[length];
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(sequence[static_cast<size_t>(i)]);
    if ((next & 0xC0) != 0x80) return -1;
    code = (code << 6) | (next & 0x3F);
  }
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
  return code;
}

bool IsValid(std::string_view text) {
  size_t i = 0;
  // Names are mostly ASCII: skip runs of it eight bytes at a time.
  while (i + 8 <= text.size()) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + i, sizeof word);
    // A set high bit in any byte means non-ASCII; the loop below then finishes the text bytewise.
    if (word & 0x8080808080808080ULL) break;
    i += 8;
  }
  while (i < text.size()) {
    const auto lead = static_cast<uint8_t>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const auto length = static_cast<size_t>(SequenceLength(lead));
    if (length == 0 || length > text.size() - i || Decode(text.substr(i, length)) < 0) return false;
    i += length;
  }
  return true;
}

// Surrogates and values above 0x10FFFF are encoded as they come, so callers must rule them out
// first.
void Append(std::string& out, char32_t codePoint) {
  const auto c = static_cast<uint32_t>(codePoint);
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace nrbf::utf8
