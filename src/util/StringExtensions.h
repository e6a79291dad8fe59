#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace xol::core {

// Small text functions. Absent text is std::nullopt (or a null pointer).
class StringExtensions {
 public:
  static constexpr std::string_view ALPHA_CHARS = "qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM";

  // True for absent text and for text that is empty once white space is trimmed from both ends.
  static bool IsNullOrEmpty(std::optional<std::string_view> s);
  static bool IsNullOrEmpty(const char* s);
  // Empty text for absent text, otherwise s.
  static std::string NullToEmpty(std::optional<std::string_view> s);
  static std::string NullToEmpty(const char* s);
  // length letters drawn uniformly from ALPHA_CHARS by a freshly seeded generator.
  static std::string RandomString(int length);
  // Masks every character but the first plainFirst and the last plainLast with '*', keeping the
  // length; both are clamped to the text's length. Counts bytes: the ids this masks are ASCII.
  static std::string Obfuscate(std::optional<std::string_view> text, int plainFirst, int plainLast);
  static std::string Obfuscate(const char* text, int plainFirst, int plainLast);
};

}  // namespace xol::core
