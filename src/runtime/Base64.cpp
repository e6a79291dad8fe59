/*
 * Converts bytes to Base64 text and back with tables built at compile time. Encoding looks up two
 * characters per 12 bits; decoding ORs four preshifted values into one 24-bit group. Whole groups
 * go through a fast loop, and a short last group is handled apart in both directions. The decoder
 * refuses non-zero pad bits, so no two texts give the same bytes.
 */
#include "runtime/Base64.h"

#include <array>
#include <cstring>

namespace runtime {

namespace {
constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t NOT_IN_ALPHABET = 0xFF;

constexpr std::array<uint8_t, 256> MakeDecodeTable() {
  std::array<uint8_t, 256> table{};
  table.fill(NOT_IN_ALPHABET);
  for (size_t i = 0; i < ALPHABET.size(); ++i) table[static_cast<uint8_t>(ALPHABET[i])] = static_cast<uint8_t>(i);
  return table;
}
constexpr std::array<uint8_t, 256> DECODE = MakeDecodeTable();

// The two characters of every 12-bit value: half the lookups of one character at a time.
constexpr std::array<std::array<char, 2>, 4096> MakePairTable() {
  std::array<std::array<char, 2>, 4096> table{};
  // Value 66 is 1 in the upper six bits and 2 in the lower six, which gives "BC".
  for (size_t i = 0; i < table.size(); ++i) table[i] = {ALPHABET[i >> 6], ALPHABET[i & 0x3F]};
  return table;
}
constexpr std::array<std::array<char, 2>, 4096> PAIRS = MakePairTable();

// Each character's sextet already in its place within a group's 24 bits; a character outside
// the alphabet sets bit 24.
constexpr std::array<uint32_t, 256> MakeShiftedTable(int shift) {
  std::array<uint32_t, 256> table{};
  // The largest sextet, 63 shifted by 18, stays below bit 24, so the mark cannot be mistaken for
  // data.
  for (size_t c = 0; c < table.size(); ++c)
    table[c] = DECODE[c] == NOT_IN_ALPHABET ? uint32_t{1} << 24 : uint32_t{DECODE[c]} << shift;
  return table;
}
constexpr std::array<uint32_t, 256> AT18 = MakeShiftedTable(18), AT12 = MakeShiftedTable(12), AT6 = MakeShiftedTable(6),
                                    AT0 = MakeShiftedTable(0);

// The cast matters where char is signed: a byte of 0x80 or more would otherwise be a negative
// index.
uint8_t Sextet(char c) { return DECODE[static_cast<uint8_t>(c)]; }
}  // namespace

std::string Base64Encode(std::span<const uint8_t> bytes) {
  // Rounded up to whole groups: 4 bytes give 8 characters. Filling with "=" first means the tail
  // code writes only the data characters.
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  char* o = out.data();
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3, o += 4) {
    // The bytes 4D 61 6E make 0x4D616E; its halves 0x4D6 and 0x16E give "TW" and "Fu".
    const uint32_t n = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    std::memcpy(o, PAIRS[n >> 12].data(), 2);
    std::memcpy(o + 2, PAIRS[n & 0xFFF].data(), 2);
  }
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    // Absent bytes count as zero bits: a lone 4D gives the sextets 19 and 16, so "TQ==".
    const uint32_t n = uint32_t{bytes[i]} << 16 | (rest == 2 ? uint32_t{bytes[i + 1]} << 8 : 0);
    o[0] = ALPHABET[n >> 18];
    o[1] = ALPHABET[n >> 12 & 0x3F];
    if (rest == 2) o[2] = ALPHABET[n >> 6 & 0x3F];
  }
  return out;
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  // Past this point there are at least four characters, so the look at the last two stays in
  // range.
  if (text.empty()) return out;

  // Only the last group may be padded, with one or two "=" at its end.
  const size_t padding = text.back() != '=' ? 0 : text[text.size() - 2] == '=' ? 2 : 1;
  const size_t fullGroupsEnd = padding == 0 ? text.size() : text.size() - 4;
  // Reserves the exact final size, so the bytes pushed for a padded group do not reallocate.
  out.reserve(text.size() / 4 * 3 - padding);
  out.resize(fullGroupsEnd / 4 * 3);

  const auto* in = reinterpret_cast<const uint8_t*>(text.data());
  uint8_t* o = out.data();
  uint32_t invalid = 0;
  // Marks are gathered and tested once after the loop, which keeps it free of branches. A "="
  // inside a full group is marked too, since it is not in the alphabet.
  for (size_t i = 0; i < fullGroupsEnd; i += 4, o += 3) {
    const uint32_t n = AT18[in[i]] | AT12[in[i + 1]] | AT6[in[i + 2]] | AT0[in[i + 3]];
    invalid |= n;
    o[0] = static_cast<uint8_t>(n >> 16);
    o[1] = static_cast<uint8_t>(n >> 8);
    o[2] = static_cast<uint8_t>(n);
  }
  if (invalid >> 24) return std::nullopt;
  if (padding == 0) return out;

  const std::string_view last = text.substr(fullGroupsEnd);
  const uint8_t a = Sextet(last[0]), b = Sextet(last[1]);
  if (a == NOT_IN_ALPHABET || b == NOT_IN_ALPHABET) return std::nullopt;
  if (padding == 2) {
    // The low four bits carry no data here: "TR==" would give the same byte 4D as "TQ==", so it is
    // refused.
    if ((b & 0x0F) != 0) return std::nullopt;
    out.push_back(static_cast<uint8_t>(a << 2 | b >> 4));
    return out;
  }
  const uint8_t c = Sextet(last[2]);
  // With two data bytes the third character has two unused bits, which must be zero as well.
  if (c == NOT_IN_ALPHABET || (c & 0x03) != 0) return std::nullopt;
  out.push_back(static_cast<uint8_t>(a << 2 | b >> 4));
  out.push_back(static_cast<uint8_t>(b << 4 | c >> 2));
  return out;
}

}  // namespace runtime
