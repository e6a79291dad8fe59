/*
 * Helpers for text that may be missing, plus random strings and masking. The const char* overloads
 * turn a null pointer into the missing case themselves and pass other text on or copy it.
 */
#include "util/StringExtensions.h"

#include <algorithm>
#include <random>

namespace xol::core {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

bool StringExtensions::IsNullOrEmpty(std::optional<std::string_view> s) {
  // Text of whitespace alone counts as empty too, and all_of is true for zero characters.
  return !s || std::all_of(s->begin(), s->end(), IsSpace);
}

bool StringExtensions::IsNullOrEmpty(const char* s) {
  // Null is tested first because a string_view must not be built from a null pointer.
  return s == nullptr ? true : IsNullOrEmpty(std::optional<std::string_view>(s));
}

std::string StringExtensions::NullToEmpty(std::optional<std::string_view> s) { return s ? std::string(*s) : std::string(); }

std::string StringExtensions::NullToEmpty(const char* s) { return s == nullptr ? std::string() : std::string(s); }

std::string StringExtensions::RandomString(int length) {
  std::string result;
  if (length <= 0) return result;
  std::mt19937 random(std::random_device{}());
  // Both bounds are inclusive, hence the size minus one.
  std::uniform_int_distribution<size_t> pick(0, ALPHA_CHARS.size() - 1);
  result.reserve(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) result.push_back(ALPHA_CHARS[pick(random)]);
  return result;
}

std::string StringExtensions::Obfuscate(std::optional<std::string_view> text, int plainFirst, int plainLast) {
  if (!text) return {};
  std::string result(*text);
  const int n = static_cast<int>(result.size());
  const int first = std::clamp(plainFirst, 0, n);
  const int last = std::clamp(plainLast, 0, n);
  // "12345678" with 2 and 2 becomes "12****78"; when the two plain parts meet or overlap, the loop
  // does not run and the text stays as it is.
  for (int i = first; i < n - last; ++i) result[static_cast<size_t>(i)] = '*';
  return result;
}

std::string StringExtensions::Obfuscate(const char* text, int plainFirst, int plainLast) {
  return text == nullptr ? std::string() : Obfuscate(std::optional<std::string_view>(text), plainFirst, plainLast);
}

}  // namespace xol::core
