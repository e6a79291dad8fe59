#include "runtime/Base64.h"

#include <array>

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

uint8_t Sextet(char c) { return DECODE[static_cast<uint8_t>(c)]; }
}  // namespace

std::string Base64Encode(std::span<const uint8_t> bytes) {
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  size_t o = 0;
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t n = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    out[o++] = ALPHABET[n >> 18];
    out[o++] = ALPHABET[n >> 12 & 0x3F];
    out[o++] = ALPHABET[n >> 6 & 0x3F];
    out[o++] = ALPHABET[n & 0x3F];
  }
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    const uint32_t n = uint32_t{bytes[i]} << 16 | (rest == 2 ? uint32_t{bytes[i + 1]} << 8 : 0);
    out[o++] = ALPHABET[n >> 18];
    out[o++] = ALPHABET[n >> 12 & 0x3F];
    if (rest == 2) out[o] = ALPHABET[n >> 6 & 0x3F];
  }
  return out;
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  if (text.empty()) return out;

  // Only the last group may be padded, with one or two "=" at its end.
  const size_t padding = text.back() != '=' ? 0 : text[text.size() - 2] == '=' ? 2 : 1;
  const size_t fullGroupsEnd = padding == 0 ? text.size() : text.size() - 4;
  out.reserve(text.size() / 4 * 3 - padding);

  for (size_t i = 0; i < fullGroupsEnd; i += 4) {
    const uint8_t a = Sextet(text[i]), b = Sextet(text[i + 1]), c = Sextet(text[i + 2]), d = Sextet(text[i + 3]);
    if (((a | b | c | d) & 0xC0) != 0) return std::nullopt;  // NOT_IN_ALPHABET has the top bits set
    const uint32_t n = uint32_t{a} << 18 | uint32_t{b} << 12 | uint32_t{c} << 6 | d;
    out.push_back(static_cast<uint8_t>(n >> 16));
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(n));
  }
  if (padding == 0) return out;

  const std::string_view last = text.substr(fullGroupsEnd);
  const uint8_t a = Sextet(last[0]), b = Sextet(last[1]);
  if (a == NOT_IN_ALPHABET || b == NOT_IN_ALPHABET) return std::nullopt;
  if (padding == 2) {
    if ((b & 0x0F) != 0) return std::nullopt;
    out.push_back(static_cast<uint8_t>(a << 2 | b >> 4));
    return out;
  }
  const uint8_t c = Sextet(last[2]);
  if (c == NOT_IN_ALPHABET || (c & 0x03) != 0) return std::nullopt;
  out.push_back(static_cast<uint8_t>(a << 2 | b >> 4));
  out.push_back(static_cast<uint8_t>(b << 4 | c >> 2));
  return out;
}

}  // namespace runtime
